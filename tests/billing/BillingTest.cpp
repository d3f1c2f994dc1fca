// Day cash sale billing on both databases: a sale billed into its invoice with its lines, ranges,
// payments and statuses, moved to the billed cash sales and cleaned from the day tables; sales
// that do not exist or cannot be billed refused with nothing written; a failure half-way leaving
// the database as it was; the billing inside the sale recording printing only after its commit;
// and the same sale billed from two tills at once giving one invoice.
#include "billing/Billing.h"
#include "core/Messages.h"
#include "payments/SaleHeads.h"
#include "printing/ReportTemplates.h"
#include "support/TestContext.h"

#include <QDir>
#include <QThread>
#include <QtConcurrent>

#include <algorithm>

namespace {

const QDate kSaleDay(2024, 12, 30);
const QDate kToday(2024, 12, 31); // the test clock's date

// What the billing writes, reads or clears.
const char* const kTables[] = {
    "Invoice_Head",    "Invoice_Det",     "Invoice_SN",     "SalesTax_Det",   "InvoicePayment",
    "DayCshSale_Head", "DayCshSale_Det",  "DayCshSale_SN",  "CashSales_Head", "CashSales_Det",
    "CashSales_SN",    "Tmp_Invoice_Det", "Tmp_Invoice_SN", "Transactions",   "MoveSequence"};

class BillingTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        ctx().values().DecimalDigits = 2;
        ctx().values().Variance = 0;
        const QString reports = QDir(tc().folder()).filePath("Reports");
        ReportTemplates::install(reports);
        ctx().values().ReportFolder = reports;
        ctx().reportOutput().mode = ReportOutput::Mode::Pdf;
        ctx().reportOutput().documentsFolder = documents();
    }
    QString documents() { return QDir(tc().folder()).filePath("Documents"); }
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
        for (const QVariantList& r : db().rows(sql, binds)) {
            QStringList fields;
            for (const QVariant& v : r)
                fields << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            out << fields.join('|');
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    // Every table the billing touches.
    QStringList snapshot() {
        QStringList all;
        for (const char* table : kTables) {
            all << QStringLiteral("== %1").arg(table);
            all << rowsOf(QStringLiteral("SELECT * FROM %1").arg(table));
        }
        return all;
    }

    void daySale(int ref, const QString& paid, const QString& delivered, double net,
                 double paidAmount, const QString& billed = "NO", const QString& valid = "CLOSED") {
        db().exec("INSERT INTO DayCshSale_Head (SaleDate, SaleRef, ContNo, ClientCode, UserLogin, "
                  "PayModCode, GrossAmount, TaxAmount, DiscAmount, NetAmount, PaidAmount, "
                  "Valid_Status, Paid, Delivered, Billed, Note) VALUES (?, ?, 'CT1', 'C1', 'QZK', "
                  "'CSH', ?, ?, ?, ?, ?, ?, ?, ?, ?, 'at the counter')",
                  {kSaleDay, ref, net + 10, net / 10, 10, net, paidAmount, valid, paid, delivered,
                   billed});
        // The operation's log row, which goes with its temporary rows.
        db().exec("INSERT INTO Transactions (TransID, UserLogin, MvmtCode) VALUES (?, 'QZK', "
                  "'SALE')",
                  {ref});
    }
    // A line with every column filled, so that a column lost on the way shows.
    void dayLine(int ref, const QString& product, double price, int quantity,
                 const QString& firstSerial) {
        db().exec("INSERT INTO DayCshSale_Det (SaleDate, SaleRef, ProductCode, UnitPrice, "
                  "ProdStatus, Quantity, FstSerialNo, GrossAmount, TaxGroup, TaxAmount, DiscCode, "
                  "DiscMode, Discount, DiscAmount, NetAmount, BillCode) VALUES (?, ?, ?, ?, "
                  "'SOLD', ?, ?, ?, 'TVA', ?, 'D5', 'Rate', 5, ?, ?, 'B1')",
                  {kSaleDay, ref, product, price, quantity, firstSerial, price * quantity,
                   price * quantity / 10, price * quantity / 20, price * quantity * 1.05});
    }
    void dayRange(int ref, const QString& product, double price, int first, int last) {
        db().exec("INSERT INTO DayCshSale_SN (SaleDate, SaleRef, ProductCode, UnitPrice, "
                  "SNRangeCode, ProdStatus, FstItemNo, FstSerialNo, Quantity, LastItemNo, "
                  "LastSerialNo) VALUES (?, ?, ?, ?, 1, 'SOLD', ?, ?, ?, ?, ?)",
                  {kSaleDay, ref, product, price, first, QString::number(8000 + first),
                   last - first + 1, last, QString::number(8000 + last)});
    }
    void payment(int ref, int receipt, double paid) {
        db().exec("INSERT INTO InvoicePayment (InvoiceNo, SaleRef, ReceiptNo, PaidAmount, "
                  "InvoiceType) VALUES (-1, ?, ?, ?, 'CS')",
                  {ref, receipt, paid});
    }
    // A paid day cash sale of two lines, one of them serial-numbered.
    void paidSale(int ref) {
        daySale(ref, "YES", "NO", 315, 315);
        dayLine(ref, "SIM", 100, 2, "8001");
        dayLine(ref, "HS", 50, 2, "");
        dayRange(ref, "SIM", 100, 1, 2);
        payment(ref, 900 + ref, 315);
    }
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

    static inline const QString kLineColumns = QStringLiteral(
        "ProductCode, UnitPrice, ProdStatus, Quantity, FstSerialNo, GrossAmount, TaxGroup, "
        "TaxAmount, DiscCode, DiscMode, Discount, DiscAmount, NetAmount, BillCode");
    static inline const QString kRangeColumns =
        QStringLiteral("ProductCode, UnitPrice, SNRangeCode, ProdStatus, FstItemNo, FstSerialNo, "
                       "Quantity, LastItemNo, LastSerialNo");
};

// A paid day cash sale becomes an invoice of its amounts, lines and ranges, its payments and head
// carry the invoice number, it moves to the billed cash sales and leaves the day tables with the
// abandoned sales, while another till's unbilled sale stays. The invoice is printed.
TEST_P(BillingTest, BillsADayCashSaleIntoItsInvoice) {
    paidSale(71);
    const QStringList lines = dayLines(71);
    const QStringList ranges = dayRanges(71);
    ASSERT_EQ(lines.size(), 2);
    // A line left under the sale's TransID is not billed with the sale's own.
    db().exec("INSERT INTO Tmp_Invoice_Det (TransID, ProductCode, UnitPrice, Quantity) VALUES "
              "(71, 'SIM', 100, 2)");
    daySale(72, "NO", "NO", 50, 0); // abandoned
    dayLine(72, "SIM", 50, 1, "8003");
    dayRange(72, "SIM", 50, 3, 3);
    daySale(73, "NO", "YES", 80, 0); // delivered, not billed: stays
    dayLine(73, "HS", 80, 1, "");
    db().exec("INSERT INTO Invoice_Head (InvoiceNo, SaleRef, InvoiceType) VALUES (40, 5, 'IS')");

    bool ok = true;
    int invoiceNo = -1;
    ASSERT_TRUE(Billing(ctx()).BilledCashSale(71, invoiceNo, ok));
    EXPECT_TRUE(ok);
    EXPECT_EQ(invoiceNo, 41);

    const QVariantList head =
        db().row("SELECT SaleRef, InvoiceType, AcctType, ContNo, ClientCode, GrossAmount, "
                 "TaxAmount, DiscAmount, NetAmount, PaidAmount, Valid_Status, Paymt_Status, "
                 "Reserved, Note, InvoiceDate, DueDate, UserLogin FROM Invoice_Head "
                 "WHERE InvoiceNo = 41");
    ASSERT_EQ(head.size(), 17);
    EXPECT_EQ(head.at(0).toInt(), 71);
    EXPECT_EQ(head.at(1).toString(), "CS");
    EXPECT_EQ(head.at(2).toString(), "AR");
    EXPECT_EQ(head.at(3).toString(), "CT1");
    EXPECT_EQ(head.at(4).toString(), "C1");
    EXPECT_DOUBLE_EQ(head.at(5).toDouble(), 325);
    EXPECT_DOUBLE_EQ(head.at(6).toDouble(), 31.5);
    EXPECT_DOUBLE_EQ(head.at(7).toDouble(), 10);
    EXPECT_DOUBLE_EQ(head.at(8).toDouble(), 315);
    EXPECT_DOUBLE_EQ(head.at(9).toDouble(), 315);
    EXPECT_EQ(head.at(10).toString(), "CLOSED");
    EXPECT_EQ(head.at(11).toString(), "CLOSED"); // fully paid
    EXPECT_EQ(head.at(12).toString(), "N");
    EXPECT_EQ(head.at(13).toString(), "Day Cash Sales Declaration");
    EXPECT_EQ(Db::toDate(head.at(14)), kToday);
    EXPECT_EQ(Db::toDate(head.at(15)), kToday);
    EXPECT_EQ(head.at(16).toString(), "QZK");

    // Every column of every line and range, in the invoice and in the billed cash sale.
    EXPECT_EQ(linesOf("Invoice_Det", 71), lines);
    EXPECT_EQ(rangesOf("Invoice_SN", 71), ranges);
    EXPECT_EQ(linesOf("CashSales_Det", 71), lines);
    EXPECT_EQ(rangesOf("CashSales_SN", 71), ranges);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SalesTax_Det"), 0);

    EXPECT_EQ(rowsOf("SELECT InvoiceNo, ReceiptNo FROM InvoicePayment WHERE SaleRef = 71"),
              QStringList{"41|971"});
    EXPECT_EQ(rowsOf("SELECT SaleRef, InvoiceNo, ContNo, ClientCode, PayModCode, NetAmount, "
                     "PaidAmount, Valid_Status, Paid, Delivered, Billed, Note FROM "
                     "CashSales_Head"),
              QStringList{"71|41|CT1|C1|CSH|315|315|CLOSED|YES|NO|YES|at the counter"});
    EXPECT_EQ(Db::toDate(value("SELECT SaleDate FROM CashSales_Head")), kSaleDay);

    // The billed and the abandoned sale are gone from the day tables; the delivered one stays.
    EXPECT_EQ(rowsOf("SELECT SaleRef FROM DayCshSale_Head"), QStringList{"73"});
    EXPECT_EQ(rowsOf("SELECT DISTINCT SaleRef FROM DayCshSale_Det"), QStringList{"73"});
    EXPECT_EQ(count("SELECT COUNT(*) FROM DayCshSale_SN"), 0);
    // The sale's temporary rows and log row are gone, another operation's log row stays.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Tmp_Invoice_Det") +
                  count("SELECT COUNT(*) FROM Tmp_Invoice_SN"),
              0);
    EXPECT_EQ(rowsOf("SELECT TransID FROM Transactions"), QStringList({"72", "73"}));

    EXPECT_EQ(printed(), 1);
    EXPECT_TRUE(tc().prompt().shown().isEmpty());
    EXPECT_TRUE(tc().logLines().isEmpty()) << tc().logLines().join('\n').toStdString();
}

// The invoice's payment status and the sale's Paid flag follow the balance; a sale that does not
// exist, is already billed, still open, or neither paid nor delivered is refused with nothing
// written, OK and the invoice number left as they were.
TEST_P(BillingTest, BillsOnlyWhatCanBeBilled) {
    const struct {
        const char* name;
        bool exists;
        const char* paid;
        const char* delivered;
        double paidAmount; // of a net of 100
        const char* billed;
        const char* valid;
        bool bills;
        const char* paymentStatus; // of the invoice
        const char* paidFlag;      // of the billed cash sale
    } cases[] = {
        {"paid in full", true, "YES", "NO", 100, "NO", "CLOSED", true, "CLOSED", "YES"},
        {"delivered, partly paid", true, "NO", "YES", 40, "NO", "CLOSED", true, "OPEN", "NO"},
        {"delivered, flag says paid", true, "YES", "YES", 40, "NO", "PENDING", true, "OPEN", "NO"},
        {"not there", false, "", "", 0, "", "", false, "", ""},
        {"neither paid nor delivered", true, "NO", "NO", 0, "NO", "CLOSED", false, "", ""},
        {"still open", true, "YES", "YES", 100, "NO", "OPEN", false, "", ""},
        {"already billed", true, "YES", "YES", 100, "YES", "CLOSED", false, "", ""},
    };
    int ref = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++ref;
        if (c.exists) {
            daySale(ref, c.paid, c.delivered, 100, c.paidAmount, c.billed, c.valid);
            dayLine(ref, "HS", 100, 1, "");
        }
        payment(ref, 900 + ref, c.paidAmount);
        tc().prompt().clear();
        const QStringList before = snapshot();
        const int printedBefore = printed();

        bool ok = true;
        int invoiceNo = -1;
        EXPECT_EQ(Billing(ctx()).BilledCashSale(ref, invoiceNo, ok), c.bills);
        EXPECT_TRUE(ok);
        if (!c.bills) {
            EXPECT_EQ(invoiceNo, -1);
            EXPECT_EQ(tc().prompt().shown(), QStringList{Msg::text(Msg::SaleBillingFailed)});
            EXPECT_EQ(snapshot(), before);
            EXPECT_EQ(printed(), printedBefore);
            continue;
        }
        EXPECT_GT(invoiceNo, 0);
        EXPECT_TRUE(tc().prompt().shown().isEmpty());
        EXPECT_EQ(value("SELECT Paymt_Status FROM Invoice_Head WHERE InvoiceNo = ?", {invoiceNo})
                      .toString(),
                  c.paymentStatus);
        EXPECT_EQ(value("SELECT Paid FROM CashSales_Head WHERE SaleRef = ?", {ref}).toString(),
                  c.paidFlag);
        EXPECT_EQ(count("SELECT COUNT(*) FROM DayCshSale_Head WHERE SaleRef = ?", {ref}), 0);
        EXPECT_EQ(printed(), printedBefore + 1);
    }
    EXPECT_TRUE(tc().logLines().isEmpty()) << tc().logLines().join('\n').toStdString();

    // What a sale that is not there reads as can never pass for a billable one.
    Billing billing(ctx());
    Billing::SaleInfos infos;
    infos.Paid = "YES";
    infos.NetAmount = 5;
    EXPECT_FALSE(billing.GetSaleInfos(999, infos));
    EXPECT_TRUE(infos.Paid.isEmpty());
    EXPECT_EQ(infos.NetAmount, 0);
    EXPECT_FALSE(
        billing.SaleCanbeBilled(infos.Billed, infos.Valid_Status, infos.Paid, infos.Delivered));
}

// A failure at any step undoes the whole billing: the invoice and its number, the statuses, the
// payments' links, the billed flag, the copy, the temporary rows and the clean-up of the other
// sales. Nothing is printed and OK is cleared; once the fault is gone the sale bills.
TEST_P(BillingTest, AFailureHalfWayLeavesTheDatabaseAsItWas) {
    paidSale(81);
    daySale(82, "NO", "NO", 20, 0); // abandoned: the clean-up would delete it
    db().exec("INSERT INTO Tmp_Invoice_Det (TransID, ProductCode, UnitPrice, Quantity) VALUES "
              "(81, 'SIM', 100, 2)");
    const struct {
        const char* step;
        const char* table;      // the table taken away to make that step fail
        const char* loggedPart; // the part that logs its own failure first
    } cases[] = {
        {"the invoice ranges", "Invoice_SN", "UUtils.SaveNewInvoice"},
        {"the copy of the ranges", "CashSales_SN", "UUtils.TransferBilledCshSale"},
        {"the log row", "Transactions", ".DeleteSaleTempTablesRecords"},
    };
    const QStringList before = snapshot();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        db().exec(QStringLiteral("ALTER TABLE %1 RENAME TO Gone").arg(c.table));
        bool ok = true;
        int invoiceNo = -1;
        const bool billed = Billing(ctx()).BilledCashSale(81, invoiceNo, ok);
        db().exec(QStringLiteral("ALTER TABLE Gone RENAME TO %1").arg(c.table));
        EXPECT_FALSE(billed);
        EXPECT_FALSE(ok);
        EXPECT_EQ(invoiceNo, -1);
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(printed(), 0);
        const QStringList log = tc().logLines();
        ASSERT_GE(log.size(), 2);
        EXPECT_TRUE(log.at(log.size() - 2).contains(c.loggedPart)) << log.join('\n').toStdString();
        EXPECT_TRUE(log.last().contains("UUtils.BilledCashSale 0 1.0 Standard"));
    }
    EXPECT_TRUE(tc().prompt().shown().isEmpty());

    bool ok = true;
    int invoiceNo = -1;
    EXPECT_TRUE(Billing(ctx()).BilledCashSale(81, invoiceNo, ok));
    EXPECT_EQ(invoiceNo, 1);
    EXPECT_EQ(linesOf("Invoice_Det", 81).size(), 2);
    EXPECT_EQ(rowsOf("SELECT SaleRef FROM DayCshSale_Head"), QStringList());
}

// Ticked "Billed" on the sale screen: the sale is recorded and billed in the recording's
// transaction, from the lines the screen left in the temporary tables. Nothing is printed before
// that transaction commits, and a recording rolled back takes its billing with it.
TEST_P(BillingTest, BilledWithinTheSaleRecording) {
    auto record = [&](int ref) {
        db().exec("INSERT INTO Tmp_Invoice_Det (TransID, ProductCode, UnitPrice, ProdStatus, "
                  "Quantity, FstSerialNo, GrossAmount, TaxGroup, TaxAmount, DiscCode, DiscMode, "
                  "Discount, DiscAmount, NetAmount, BillCode) VALUES (?, 'SIM', 100, 'SOLD', 1, "
                  "'8001', 100, 'TVA', 10, 'D5', 'Rate', 5, 5, 105, 'B1')",
                  {ref});
        db().exec("INSERT INTO Tmp_Invoice_SN (TransID, ProductCode, UnitPrice, SNRangeCode, "
                  "ProdStatus, FstItemNo, FstSerialNo, Quantity, LastItemNo, LastSerialNo) "
                  "VALUES (?, 'SIM', 100, 1, 'SOLD', 1, '8001', 1, 1, '8001')",
                  {ref});
        bool ok = true;
        QString invoiceType;
        SaleHeads(ctx()).SaveNewInvoice(ref, -1, "CSH", ok, invoiceType, false, "", "AR", "YES", "",
                                        0, 105, 5, 10, 110, "CLOSED", "CSH", kToday, "", "C1",
                                        "CT1");
        if (!ok)
            throw Failure("the sale was not recorded");
    };

    int invoiceNo = -1;
    db().transaction([&] {
        record(91);
        bool ok = true;
        ASSERT_TRUE(Billing(ctx()).BilledCashSale(91, invoiceNo, ok));
        EXPECT_TRUE(ok);
        EXPECT_EQ(printed(), 0);
    });
    EXPECT_EQ(invoiceNo, 1);
    EXPECT_EQ(printed(), 0);
    Billing(ctx()).PrintBilledInvoice(invoiceNo);
    EXPECT_EQ(printed(), 1);
    const QStringList recorded = linesOf("CashSales_Det", 91);
    ASSERT_EQ(recorded.size(), 1);
    EXPECT_TRUE(recorded.first().startsWith("91|SIM|100|SOLD|1|8001|100|TVA|10|D5|Rate|5|5|105|B1"))
        << recorded.first().toStdString();
    EXPECT_EQ(linesOf("Invoice_Det", 91), recorded);
    EXPECT_EQ(rangesOf("Invoice_SN", 91).size(), 1);
    EXPECT_EQ(value("SELECT Delivered FROM CashSales_Head WHERE SaleRef = 91").toString(), "YES");
    EXPECT_EQ(count("SELECT COUNT(*) FROM Tmp_Invoice_Det"), 0);

    const QStringList before = snapshot();
    try {
        db().transaction([&] {
            record(92);
            bool ok = true;
            int no = -1;
            EXPECT_TRUE(Billing(ctx()).BilledCashSale(92, no, ok));
            throw Failure("the recording failed after the billing");
        });
    } catch (const Failure&) {
    }
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(tc().logLines().isEmpty()) << tc().logLines().join('\n').toStdString();
}

// The same sale billed from two tills at once gives one invoice with the sale's lines once: the
// second till waits for the first to commit, then finds the sale billed and is refused.
TEST_P(BillingTest, TwoTillsBillingTheSameSaleGiveOneInvoice) {
    // The other tills bill inside a transaction of their own, as the sale recording does, so
    // that no invoice is printed off the main thread.
    auto billOn = [](AppContext& till, int ref) {
        bool ok = true;
        int no = -1;
        const bool billed =
            till.db().transaction([&] { return Billing(till).BilledCashSale(ref, no, ok); });
        EXPECT_TRUE(ok) << ref;
        return billed;
    };

    // One till bills and holds its transaction open while another tries.
    paidSale(61);
    std::atomic<bool> committed{false};
    std::atomic<bool> otherBilled{true};
    std::atomic<bool> otherWaited{false};
    QFuture<void> other;
    db().transaction([&] {
        bool ok = true;
        int no = -1;
        EXPECT_TRUE(Billing(ctx()).BilledCashSale(61, no, ok));
        other = QtConcurrent::run([&]() {
            TestContext::Detached t(tc());
            otherBilled = billOn(t.ctx(), 61);
            otherWaited = committed.load();
        });
        QThread::msleep(500);
        committed = true;
    });
    other.waitForFinished();
    EXPECT_FALSE(otherBilled);
    EXPECT_TRUE(otherWaited) << "the other till went on before the first committed";

    // Tills racing on the same sales.
    constexpr int kSales = 6;
    for (int ref = 62; ref < 62 + kSales; ++ref)
        paidSale(ref);
    auto till = [&]() {
        TestContext::Detached t(tc());
        int billed = 0;
        for (int ref = 62; ref < 62 + kSales; ++ref)
            billed += billOn(t.ctx(), ref) ? 1 : 0;
        return billed;
    };
    auto a = QtConcurrent::run(till);
    auto b = QtConcurrent::run(till);
    EXPECT_EQ(a.result() + b.result(), kSales);

    EXPECT_EQ(count("SELECT COUNT(*) FROM Invoice_Head"), 1 + kSales);
    EXPECT_EQ(count("SELECT COUNT(DISTINCT SaleRef) FROM Invoice_Head"), 1 + kSales);
    EXPECT_EQ(count("SELECT COUNT(*) FROM CashSales_Head"), 1 + kSales);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Invoice_Det"), 2 * (1 + kSales));
    EXPECT_EQ(count("SELECT COUNT(*) FROM CashSales_SN"), 1 + kSales);
    EXPECT_EQ(count("SELECT COUNT(*) FROM DayCshSale_Head"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM InvoicePayment p WHERE NOT EXISTS (SELECT 1 FROM "
                    "Invoice_Head i WHERE i.InvoiceNo = p.InvoiceNo AND i.SaleRef = p.SaleRef)"),
              0);
    EXPECT_TRUE(tc().logLines().isEmpty()) << tc().logLines().join('\n').toStdString();
}

MERCANTO_BACKENDS(BillingTest);

} // namespace
