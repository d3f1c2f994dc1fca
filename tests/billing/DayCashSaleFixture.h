// The day cash sales of the billing tests: a few heads, lines, ranges and payments written
// straight into the day tables, the invoice printed to PDF in the test's folder, and snapshots
// of every table a billing touches.
#pragma once

#include "printing/ReportTemplates.h"
#include "support/TestContext.h"

#include <QDir>

#include <algorithm>

const QDate kSaleDay(2024, 12, 30);
const QDate kToday(2024, 12, 31); // the test clock's date

// What the billing writes, reads or clears.
const char* const kTables[] = {
    "Invoice_Head",    "Invoice_Det",     "Invoice_SN",     "SalesTax_Det",   "InvoicePayment",
    "DayCshSale_Head", "DayCshSale_Det",  "DayCshSale_SN",  "CashSales_Head", "CashSales_Det",
    "CashSales_SN",    "Tmp_Invoice_Det", "Tmp_Invoice_SN", "Transactions",   "MoveSequence"};

class DayCashSaleTest : public DbTest {
protected:
    // Skipped tests return right after the base setup, before any setting is touched. The settings
    // below go into the shared context, so every billing run in the test rounds to two decimals,
    // allows no variance and prints PDFs into the Documents folder.
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        ctx().values().DecimalDigits = 2;
        ctx().values().Variance = 0;
        // The templates are installed into the test's own folder before ReportFolder points at it,
        // so printing finds them there.
        const QString reports = QDir(tc().folder()).filePath("Reports");
        ReportTemplates::install(reports);
        ctx().values().ReportFolder = reports;
        ctx().reportOutput().mode = ReportOutput::Mode::Pdf;
        ctx().reportOutput().documentsFolder = documents();
    }
    QString documents() { return QDir(tc().folder()).filePath("Documents"); }
    // Counts only the .pdf files directly inside Documents. A folder that does not exist gives an
    // empty list, so the count is zero.
    int printed() { return int(QDir(documents()).entryList({"*.pdf"}, QDir::Files).size()); }
    QVariant value(const QString& sql, const QVariantList& binds = {}) {
        return db().scalar(sql, binds);
    }
    int count(const QString& sql, const QVariantList& binds = {}) {
        return value(sql, binds).toInt();
    }
    // The rows of a select as texts, sorted: tables compared whatever their row order.
    QStringList rowsOf(const QString& sql, const QVariantList& binds = {}) {
        QStringList out;
        // Each row becomes one text, with its fields joined by '|'. Nulls are written as "<null>"
        // so that they differ from empty strings.
        for (const QVariantList& r : db().rows(sql, binds)) {
            QStringList fields;
            for (const QVariant& v : r)
                fields << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            out << fields.join('|');
        }
        // Sorting makes two selects of the same rows compare equal, whatever order the database
        // returns them in.
        std::sort(out.begin(), out.end());
        return out;
    }
    // Every table the billing touches.
    QStringList snapshot() {
        QStringList all;
        for (const char* table : kTables) {
            all << QStringLiteral("== %1").arg(table);
            // Each table's sorted rows follow a "== name" header line, so a row that moves from
            // one table to another changes the snapshot.
            all << rowsOf(QStringLiteral("SELECT * FROM %1").arg(table));
        }
        return all;
    }

    // Writes a head for client C1, user QZK and pay mode CSH, with the amounts derived from net:
    // gross is net + 10, tax is net / 10 and discount is 10. For example, net 315 gives gross 325
    // and tax 31.5. The defaults make a closed, unbilled sale on kSaleDay under contract CT1.
    void daySale(int ref, const QString& paid, const QString& delivered, double net,
                 double paidAmount, const QString& billed = "NO", const QString& valid = "CLOSED",
                 const QDate& day = kSaleDay, const QString& contract = "CT1") {
        db().exec("INSERT INTO DayCshSale_Head (SaleDate, SaleRef, ContNo, ClientCode, UserLogin, "
                  "PayModCode, GrossAmount, TaxAmount, DiscAmount, NetAmount, PaidAmount, "
                  "Valid_Status, Paid, Delivered, Billed, Note) VALUES (?, ?, ?, 'C1', 'QZK', "
                  "'CSH', ?, ?, ?, ?, ?, ?, ?, ?, ?, 'at the counter')",
                  {day, ref, contract, net + 10, net / 10, 10, net, paidAmount, valid, paid,
                   delivered, billed});
        // The operation's log row, which goes with its temporary rows.
        db().exec("INSERT INTO Transactions (TransID, UserLogin, MvmtCode) VALUES (?, 'QZK', "
                  "'SALE')",
                  {ref});
    }
    // A line with every column filled, so that a column lost on the way shows.
    void dayLine(int ref, const QString& product, double price, int quantity,
                 const QString& firstSerial) {
        // The amounts follow from price and quantity. For price 100 and quantity 2, gross is 200,
        // tax 20, discount amount 10 and net 210.
        db().exec("INSERT INTO DayCshSale_Det (SaleDate, SaleRef, ProductCode, UnitPrice, "
                  "ProdStatus, Quantity, FstSerialNo, GrossAmount, TaxGroup, TaxAmount, DiscCode, "
                  "DiscMode, Discount, DiscAmount, NetAmount, BillCode) VALUES (?, ?, ?, ?, "
                  "'SOLD', ?, ?, ?, 'TVA', ?, 'D5', 'Rate', 5, ?, ?, 'B1')",
                  {kSaleDay, ref, product, price, quantity, firstSerial, price * quantity,
                   price * quantity / 10, price * quantity / 20, price * quantity * 1.05});
    }
    void dayRange(int ref, const QString& product, double price, int first, int last) {
        // The serial texts are 8000 plus the item numbers, and the quantity counts both ends.
        // First 1 and last 2 give "8001" and "8002" with quantity 2.
        db().exec("INSERT INTO DayCshSale_SN (SaleDate, SaleRef, ProductCode, UnitPrice, "
                  "SNRangeCode, ProdStatus, FstItemNo, FstSerialNo, Quantity, LastItemNo, "
                  "LastSerialNo) VALUES (?, ?, ?, ?, 1, 'SOLD', ?, ?, ?, ?, ?)",
                  {kSaleDay, ref, product, price, first, QString::number(8000 + first),
                   last - first + 1, last, QString::number(8000 + last)});
    }
    void payment(int ref, int receipt, double paid) {
        // The payment is keyed to the sale by SaleRef and receipt number, with InvoiceNo -1 and
        // type CS.
        db().exec("INSERT INTO InvoicePayment (InvoiceNo, SaleRef, ReceiptNo, PaidAmount, "
                  "InvoiceType) VALUES (-1, ?, ?, ?, 'CS')",
                  {ref, receipt, paid});
    }
    // A paid day cash sale of two lines, one of them serial-numbered.
    void paidSale(int ref) {
        // The line nets add up to the head: SIM gives 100 × 2 × 1.05 = 210 and HS gives 50 × 2 ×
        // 1.05 = 105, for 315 in all. The payment of 315 makes the sale fully paid. The SIM line's
        // first serial "8001" matches the range written for items 1 to 2.
        daySale(ref, "YES", "NO", 315, 315);
        dayLine(ref, "SIM", 100, 2, "8001");
        dayLine(ref, "HS", 50, 2, "");
        dayRange(ref, "SIM", 100, 1, 2);
        payment(ref, 900 + ref, 315);
    }
    // Selects SaleRef plus the shared column list, so these rows can be compared with linesOf on
    // another table for the same SaleRef.
    QStringList dayLines(int ref) {
        return rowsOf(QStringLiteral("SELECT SaleRef, %1 FROM DayCshSale_Det WHERE SaleRef = ?")
                          .arg(kLineColumns),
                      {ref});
    }
    QStringList dayRanges(int ref) {
        return rowsOf(QStringLiteral("SELECT SaleRef, %1 FROM DayCshSale_SN WHERE SaleRef = ?")
                          .arg(kRangeColumns),
                      {ref});
    }
    // The table name is pasted into the SQL text, while SaleRef is bound as a parameter.
    QStringList linesOf(const QString& table, int ref) {
        return rowsOf(
            QStringLiteral("SELECT SaleRef, %1 FROM %2 WHERE SaleRef = ?").arg(kLineColumns, table),
            {ref});
    }
    QStringList rangesOf(const QString& table, int ref) {
        return rowsOf(QStringLiteral("SELECT SaleRef, %1 FROM %2 WHERE SaleRef = ?")
                          .arg(kRangeColumns, table),
                      {ref});
    }

    // SaleDate is left out of both column lists, so rows compare equal whatever date each table
    // holds.
    static inline const QString kLineColumns = QStringLiteral(
        "ProductCode, UnitPrice, ProdStatus, Quantity, FstSerialNo, GrossAmount, TaxGroup, "
        "TaxAmount, DiscCode, DiscMode, Discount, DiscAmount, NetAmount, BillCode");
    static inline const QString kRangeColumns =
        QStringLiteral("ProductCode, UnitPrice, SNRangeCode, ProdStatus, FstItemNo, FstSerialNo, "
                       "Quantity, LastItemNo, LastSerialNo");
};
