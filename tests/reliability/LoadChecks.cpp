/*
 * Checks the books left by a many-till load against what each till reported, and returns one
 * readable line per broken rule. violations runs the checks in turn. checkSales first fills a
 * per-sale map of what the books hold, and checkPayments then reuses that map; the other checks
 * read the database alone. Every check writes through one Report, which writes at most eight lines
 * per rule and then a count of the rest. outcomeLine and openLine write the tab-separated lines of
 * a till's outcome file, and readOutcomes reads them back, keeping sales that were opened but
 * never ended as in doubt.
 */
#include "LoadChecks.h"

#include "data/Db.h"

#include <QFile>
#include <QHash>
#include <QMap>
#include <QSqlRecord>
#include <QTextStream>

#include <cmath>
#include <tuple>

namespace LoadChecks {
namespace {

using Outcome = TillDriver::Outcome;
using Result = TillDriver::Result;

// Amounts are compared to within half a cent, so stored rounding is not reported. For example,
// 10.00 against 10.004 is equal, while 10.00 against 10.01 differs.
bool differ(double a, double b) {
    return std::abs(a - b) > 0.005;
}

// Reads every row into memory, so callers can loop over a plain vector while issuing further
// queries on the same Db.
QVector<QVariantList> rowsOf(Db& db, const QString& sql, const QVariantList& binds = {}) {
    QSqlQuery q = db.query(sql, binds);
    QVector<QVariantList> rows;
    // The column count is read once, before iterating, and each row keeps its columns in SELECT
    // order, so callers index them with at(0), at(1) and so on.
    const int columns = q.record().count();
    while (q.next()) {
        QVariantList row;
        for (int c = 0; c < columns; ++c)
            row << q.value(c);
        rows << row;
    }
    // Releases the query's result set before the rows are handed back.
    q.finish();
    return rows;
}

// The rules broken, a few of each kind written out.
class Report {
public:
    // Holds a reference to the caller's list, which must outlive the Report, because the
    // destructor still writes into it.
    explicit Report(QStringList& out)
        : m_out(out) {}
    // Appends one summary line per rule that overflowed, in rule-name order because m_more is a
    // QMap. A rule broken 11 times ends with "rule: 3 more". violations scopes the Report in a
    // block so these lines land before the list is returned.
    ~Report() {
        for (auto it = m_more.constBegin(); it != m_more.constEnd(); ++it)
            m_out << QStringLiteral("%1: %2 more").arg(it.key()).arg(it.value());
    }
    // The post-increment lets the first eight calls of a rule through, while its count runs from 0
    // to 7. From the ninth call on, the call is only counted.
    void add(const QString& rule, const QString& what) {
        if (m_count[rule]++ < 8)
            m_out << QStringLiteral("%1: %2").arg(rule, what);
        else
            ++m_more[rule];
    }

private:
    QStringList& m_out;
    // Counts every call per rule, including the calls written out.
    QHash<QString, int> m_count;
    // Counts only the calls that were not written out, per rule.
    QMap<QString, int> m_more;
};

// The sales the books hold: an unbilled day cash sale, a billed cash sale or an indirect sale's
// invoice, each under its sale reference.
const QString kPresentSales = QStringLiteral(
    "SELECT SaleRef, NetAmount, PaidAmount, 'CSH', InvoiceNo FROM DayCshSale_Head WHERE "
    "COALESCE(Billed, 'NO') <> 'YES' UNION ALL SELECT SaleRef, NetAmount, PaidAmount, 'CSB', "
    "InvoiceNo FROM CashSales_Head UNION ALL SELECT SaleRef, NetAmount, PaidAmount, 'INV', "
    "InvoiceNo FROM Invoice_Head WHERE InvoiceType = 'IS'");

// The item ranges those sales sold, once each.
const QString kSoldRanges = QStringLiteral(
    "WITH r AS (SELECT s.SaleRef, s.ProductCode, s.FstItemNo, s.LastItemNo FROM DayCshSale_SN s "
    "JOIN DayCshSale_Head h ON h.SaleRef = s.SaleRef WHERE COALESCE(h.Billed, 'NO') <> 'YES' "
    "UNION ALL SELECT SaleRef, ProductCode, FstItemNo, LastItemNo FROM CashSales_SN "
    "UNION ALL SELECT s.SaleRef, s.ProductCode, s.FstItemNo, s.LastItemNo FROM Invoice_SN s "
    "WHERE EXISTS (SELECT 1 FROM Invoice_Head h WHERE h.SaleRef = s.SaleRef AND h.InvoiceType = "
    "'IS')) ");

// What the books hold for one sale reference, built from the rows of kPresentSales.
struct Present {
    // How many kPresentSales rows share this reference. Any value other than 1 breaks a rule.
    int count = 0;
    double net = 0;
    double paid = 0;
    QString kind;
    // -1 when the row's InvoiceNo is NULL.
    int invoice = -1;
};

// Fills present for checkPayments as well as checking it. Each reported outcome is then matched
// against the books, and every recorded sale against the outcomes and inDoubt.
void checkSales(Db& db, Report& report, const QVector<Outcome>& outcomes, const QSet<int>& inDoubt,
                QHash<int, Present>& present) {
    // A reference found in more than one source is counted once per source. Its amounts, kind and
    // invoice are those of the last row read.
    for (const QVariantList& r : rowsOf(db, kPresentSales)) {
        Present& p = present[r.at(0).toInt()];
        ++p.count;
        p.net = r.at(1).toDouble();
        p.paid = r.at(2).toDouble();
        p.kind = r.at(3).toString();
        p.invoice = r.at(4).isNull() ? -1 : r.at(4).toInt();
    }
    for (auto it = present.constBegin(); it != present.constEnd(); ++it) {
        if (it->count > 1)
            report.add(QStringLiteral("sale recorded twice"),
                       QStringLiteral("sale %1 is recorded %2 times").arg(it.key()).arg(it->count));
    }
    // Anything a sale that was not recorded could have left.
    QSet<int> traces;
    // These tables are read without the Billed or InvoiceType filters of kPresentSales, so any row
    // at all under a reference counts as a trace.
    for (const QString& sql : {QStringLiteral("SELECT SaleRef FROM DayCshSale_Head"),
                               QStringLiteral("SELECT SaleRef FROM Invoice_Head"),
                               QStringLiteral("SELECT SaleRef FROM InvoicePayment"),
                               QStringLiteral("SELECT SaleRef FROM DayCshSale_Det"),
                               QStringLiteral("SELECT SaleRef FROM Invoice_Det")}) {
        for (const QVariantList& r : rowsOf(db, sql))
            traces.insert(r.at(0).toInt());
    }
    // Keyed by receipt. If a receipt allocates to several sales, insert keeps only the last row
    // read for it.
    QHash<int, QPair<int, double>> allocations; // receipt: sale, amount
    for (const QVariantList& r :
         rowsOf(db, QStringLiteral("SELECT ReceiptNo, SaleRef, PaidAmount FROM InvoicePayment")))
        allocations.insert(r.at(0).toInt(), {r.at(1).toInt(), r.at(2).toDouble()});

    // Counts each number across all outcomes.
    QHash<int, int> transIds, invoices, receipts;
    QSet<int> saved;
    for (const Outcome& o : outcomes) {
        // Comparing the pre-increment result with 2 reports a number once, at its second use. A
        // third use adds no further line.
        if (o.TransID > 0 && ++transIds[o.TransID] == 2)
            report.add(QStringLiteral("TransID given twice"),
                       QStringLiteral("TransID %1 was given to two orders").arg(o.TransID));
        // An outcome that was not saved must have left no trace: its TransID is looked up among
        // the sale references of every trace table.
        if (!o.saved()) {
            if (o.TransID > 0 && traces.contains(o.TransID))
                report.add(QStringLiteral("failed sale recorded"),
                           QStringLiteral("sale %1, reported %2, left rows in the sale tables")
                               .arg(o.TransID)
                               .arg(TillDriver::resultName(o.result)));
            continue;
        }
        saved.insert(o.saleRef);
        if (o.invoiceNo > 0 && ++invoices[o.invoiceNo] == 2)
            report.add(QStringLiteral("invoice number given twice"),
                       QStringLiteral("invoice %1 was reported by two sales").arg(o.invoiceNo));
        if (o.receiptNo > 0 && ++receipts[o.receiptNo] == 2)
            report.add(QStringLiteral("receipt number given twice"),
                       QStringLiteral("receipt %1 was reported by two sales").arg(o.receiptNo));
        // A sale that is absent yields a default Present with count 0, so it is reported as
        // recorded 0 times.
        const Present p = present.value(o.saleRef);
        if (p.count != 1) {
            report.add(QStringLiteral("saved sale not recorded once"),
                       QStringLiteral("sale %1 reported saved is recorded %2 times")
                           .arg(o.saleRef)
                           .arg(p.count));
            // The amount, invoice and receipt checks are skipped, because with zero or several
            // rows there is no single recorded sale to compare.
            continue;
        }
        if (differ(p.net, o.net))
            report.add(QStringLiteral("saved sale's amount"),
                       QStringLiteral("sale %1: %2 reported, %3 recorded")
                           .arg(o.saleRef)
                           .arg(o.net)
                           .arg(p.net));
        if (o.invoiceNo > 0 && p.invoice != o.invoiceNo)
            report.add(QStringLiteral("saved sale's invoice"),
                       QStringLiteral("sale %1: invoice %2 reported, %3 recorded")
                           .arg(o.saleRef)
                           .arg(o.invoiceNo)
                           .arg(p.invoice));
        // When the receipt is missing from allocations, value() gives a pair whose sale is 0, so
        // the receipt is reported as not paying this sale.
        if (o.receiptNo <= 0)
            report.add(QStringLiteral("saved sale without its receipt"),
                       QStringLiteral("sale %1 reported saved without a receipt").arg(o.saleRef));
        else if (allocations.value(o.receiptNo).first != o.saleRef)
            report.add(QStringLiteral("saved sale's receipt"),
                       QStringLiteral("receipt %1 reported by sale %2 does not pay it")
                           .arg(o.receiptNo)
                           .arg(o.saleRef));
    }
    // Runs over every recorded sale, whether or not a till reported it.
    for (auto it = present.constBegin(); it != present.constEnd(); ++it) {
        // The load's customers pay every sale in full at the paydesk.
        if (differ(it->paid, it->net))
            report.add(QStringLiteral("sale recorded without the payment taken"),
                       QStringLiteral("sale %1 shows %2 paid of %3")
                           .arg(it.key())
                           .arg(it->paid)
                           .arg(it->net));
        // A sale whose till died mid-sale is in inDoubt, and may or may not be recorded, so it is
        // not reported here.
        if (!saved.contains(it.key()) && !inDoubt.contains(it.key()))
            report.add(
                QStringLiteral("sale recorded unreported"),
                QStringLiteral("sale %1 is recorded but no till reported it saved").arg(it.key()));
    }
}

// Each query returns one identifying column, and each row it yields is one violation of that rule.
// Together the first three rules tie billed day sales to CashSales_Head, and each cash sale to its
// 'CS' invoice and back. The fourth rule allows one cash sale per invoice number.
void checkBilling(Db& db, Report& report) {
    const std::pair<const char*, const char*> rules[] = {
        {"billed day cash sale without its billed copy",
         "SELECT h.SaleRef FROM DayCshSale_Head h WHERE h.Billed = 'YES' AND NOT EXISTS (SELECT 1 "
         "FROM CashSales_Head c WHERE c.SaleRef = h.SaleRef)"},
        {"billed cash sale without its invoice",
         "SELECT c.SaleRef FROM CashSales_Head c WHERE NOT EXISTS (SELECT 1 FROM Invoice_Head i "
         "WHERE i.InvoiceNo = c.InvoiceNo AND i.SaleRef = c.SaleRef AND i.InvoiceType = 'CS')"},
        {"cash sale invoice without its sale",
         "SELECT i.InvoiceNo FROM Invoice_Head i WHERE i.InvoiceType = 'CS' AND NOT EXISTS "
         "(SELECT 1 FROM CashSales_Head c WHERE c.InvoiceNo = i.InvoiceNo)"},
        {"invoice billing two cash sales",
         "SELECT InvoiceNo FROM CashSales_Head GROUP BY InvoiceNo HAVING COUNT(*) > 1"},
    };
    for (const auto& [rule, sql] : rules) {
        for (const QVariantList& r : rowsOf(db, QString::fromLatin1(sql)))
            report.add(QString::fromLatin1(rule), r.at(0).toString());
    }
}

// Runs the same structural checks over the three head/lines/ranges families of tables, then checks
// every range table's own quantities.
void checkLines(Db& db, Report& report) {
    const struct {
        const char* head;
        const char* lines;
        const char* ranges;
        // A WHERE condition on the head alias h. "1 = 1" keeps every head. For invoices, only the
        // 'IS' and 'CS' types are checked.
        const char* which;
    } families[] = {
        {"DayCshSale_Head", "DayCshSale_Det", "DayCshSale_SN", "1 = 1"},
        {"CashSales_Head", "CashSales_Det", "CashSales_SN", "1 = 1"},
        {"Invoice_Head", "Invoice_Det", "Invoice_SN", "h.InvoiceType IN ('IS', 'CS')"},
    };
    for (const auto& f : families) {
        const QString head = QString::fromLatin1(f.head);
        const QString lines = QString::fromLatin1(f.lines);
        const QString ranges = QString::fromLatin1(f.ranges);
        const QString which = QString::fromLatin1(f.which);
        // arg(head, lines, which) fills %1, %2 and %3 in turn, wherever they stand in the text.
        for (const QVariantList& r :
             rowsOf(db, QStringLiteral("SELECT h.SaleRef FROM %1 h WHERE %3 AND NOT EXISTS "
                                       "(SELECT 1 FROM %2 d WHERE d.SaleRef = h.SaleRef)")
                            .arg(head, lines, which)))
            report.add(QStringLiteral("head without lines"),
                       QStringLiteral("%1 %2").arg(head, r.at(0).toString()));
        // Both the lines table and the ranges table must point at an existing head. DISTINCT gives
        // one line per orphaned sale, not one per row.
        for (const QString& part : {lines, ranges}) {
            for (const QVariantList& r :
                 rowsOf(db, QStringLiteral("SELECT DISTINCT d.SaleRef FROM %1 d WHERE NOT EXISTS "
                                           "(SELECT 1 FROM %2 h WHERE h.SaleRef = d.SaleRef)")
                                .arg(part, head)))
                report.add(QStringLiteral("lines without head"),
                           QStringLiteral("%1 %2").arg(part, r.at(0).toString()));
        }
        for (const QVariantList& r : rowsOf(
                 db, QStringLiteral("SELECT h.SaleRef, h.NetAmount, (SELECT SUM(d.NetAmount) FROM "
                                    "%2 d WHERE d.SaleRef = h.SaleRef) FROM %1 h WHERE %3")
                         .arg(head, lines, which))) {
            // A NULL sum means the head has no lines. The head-without-lines rule above already
            // reports that case, so it is skipped here.
            if (!r.at(2).isNull() && differ(r.at(1).toDouble(), r.at(2).toDouble()))
                report.add(
                    QStringLiteral("head amount not its lines'"),
                    QStringLiteral("%1 %2: %3, lines %4")
                        .arg(head, r.at(0).toString(), r.at(1).toString(), r.at(2).toString()));
        }
        // A serial-numbered line holds as many items as its ranges.
        for (const QVariantList& r : rowsOf(
                 db, QStringLiteral("SELECT d.SaleRef, d.ProductCode, SUM(d.Quantity), (SELECT "
                                    "COALESCE(SUM(s.Quantity), 0) FROM %2 s WHERE s.SaleRef = "
                                    "d.SaleRef AND s.ProductCode = d.ProductCode) FROM %1 d JOIN "
                                    "Products p ON p.ProdCode = d.ProductCode AND p.Serialized = "
                                    "'Y' GROUP BY d.SaleRef, d.ProductCode")
                         .arg(lines, ranges))) {
            // COALESCE turns missing ranges into 0, so a serialized line with no ranges is
            // reported. For example, lines selling 3 of a product whose ranges hold 2 and 2 report
            // "3 sold, 4 in ranges".
            if (r.at(2).toLongLong() != r.at(3).toLongLong())
                report.add(QStringLiteral("line quantity not its ranges'"),
                           QStringLiteral("%1 %2 %3: %4 sold, %5 in ranges")
                               .arg(lines, r.at(0).toString(), r.at(1).toString(),
                                    r.at(2).toString(), r.at(3).toString()));
        }
    }
    // A range must hold exactly the item numbers from its first to its last. For example, items
    // 100 to 104 must have Quantity 5. Rows with a NULL Quantity are not checked. Tmp_Invoice_SN
    // covers the ranges of open sales.
    for (const char* table : {"DayCshSale_SN", "CashSales_SN", "Invoice_SN", "Tmp_Invoice_SN"}) {
        for (const QVariantList& r :
             rowsOf(db, QStringLiteral("SELECT FstItemNo, LastItemNo FROM %1 WHERE Quantity IS "
                                       "NOT NULL AND Quantity <> LastItemNo - FstItemNo + 1")
                            .arg(QLatin1String(table))))
            report.add(QStringLiteral("range not a run of items"),
                       QStringLiteral("%1 %2-%3")
                           .arg(QLatin1String(table), r.at(0).toString(), r.at(1).toString()));
    }
}

// Checks item statuses against the ranges that hold them: sold items against present sales,
// SELECTED items against open sales. At Stage::CleanedUp it also checks that nothing temporary is
// left.
void checkItems(Db& db, Report& report, Stage stage) {
    // kSoldRanges ends with an open WITH clause, so each query here appends the SELECT that uses
    // r. An item inside two ranges is counted once per range.
    for (const QVariantList& r : rowsOf(
             db, kSoldRanges + QStringLiteral("SELECT i.ItemNo, COUNT(*) FROM r JOIN Stock_SN i ON "
                                              "i.ItemNo BETWEEN r.FstItemNo AND r.LastItemNo "
                                              "GROUP BY i.ItemNo HAVING COUNT(*) > 1")))
        report.add(QStringLiteral("item sold twice"),
                   QStringLiteral("item %1 is in %2 sales' ranges")
                       .arg(r.at(0).toString(), r.at(1).toString()));
    // Each item inside a present sale's range must be SOLD and of that range's product.
    for (const QVariantList& r :
         rowsOf(db, kSoldRanges + QStringLiteral("SELECT r.SaleRef, i.ItemNo, i.Status, i.ProdCode "
                                                 "FROM r JOIN Stock_SN i ON i.ItemNo BETWEEN "
                                                 "r.FstItemNo AND r.LastItemNo WHERE i.Status <> "
                                                 "'SOLD' OR i.ProdCode <> r.ProductCode")))
        report.add(QStringLiteral("sold range holding another item"),
                   QStringLiteral("sale %1 item %2 is %3 %4")
                       .arg(r.at(0).toString(), r.at(1).toString(), r.at(2).toString(),
                            r.at(3).toString()));
    // With the two rules above, equal counts mean every item SOLD is in a sale's range.
    const QVariantList counts = db.row(
        kSoldRanges + QStringLiteral("SELECT (SELECT COUNT(*) FROM Stock_SN WHERE Status = "
                                     "'SOLD'), (SELECT COALESCE(SUM(LastItemNo - FstItemNo + 1), "
                                     "0) FROM r), (SELECT COALESCE(SUM(LastItemNo - FstItemNo + "
                                     "1), 0) FROM TMP_MOVEDSN WHERE Status = 'SOLD')"));
    // The three columns are: items marked SOLD, the total size of present sales' ranges, and the
    // total size of SOLD ranges queued in TMP_MOVEDSN.
    const qint64 sold = counts.value(0).toLongLong();
    if (sold != counts.value(1).toLongLong())
        report.add(QStringLiteral("item sold without a sale line"),
                   QStringLiteral("%1 items SOLD, %2 in sales' ranges")
                       .arg(sold)
                       .arg(counts.value(1).toLongLong()));
    // Every SOLD item must also be queued, and the total sizes must match. The next query adds
    // that no item falls in two queued ranges.
    if (sold != counts.value(2).toLongLong())
        report.add(QStringLiteral("sold items not queued once"),
                   QStringLiteral("%1 items SOLD, %2 queued for the operator")
                       .arg(sold)
                       .arg(counts.value(2).toLongLong()));
    for (const QVariantList& r :
         rowsOf(db, QStringLiteral("SELECT i.ItemNo FROM TMP_MOVEDSN q JOIN Stock_SN i ON i.ItemNo "
                                   "BETWEEN q.FstItemNo AND q.LastItemNo GROUP BY i.ItemNo "
                                   "HAVING COUNT(*) > 1")))
        report.add(QStringLiteral("sold items not queued once"),
                   QStringLiteral("item %1 queued twice").arg(r.at(0).toString()));

    // Reserved items belong to an open sale, and an open sale's items are reserved.
    for (const QVariantList& r :
         rowsOf(db, QStringLiteral("SELECT i.ItemNo FROM Stock_SN i WHERE i.Status = 'SELECTED' "
                                   "AND NOT EXISTS (SELECT 1 FROM Tmp_Invoice_SN t JOIN Open_Sales "
                                   "o ON o.TransID = t.TransID WHERE i.ItemNo BETWEEN t.FstItemNo "
                                   "AND t.LastItemNo AND t.ProductCode = i.ProdCode)")))
        report.add(QStringLiteral("item SELECTED without an open sale"), r.at(0).toString());
    // Every temporary range is checked here, whether or not its TransID still has an Open_Sales
    // row. Each item it holds must be SELECTED and of the range's product.
    for (const QVariantList& r : rowsOf(
             db, QStringLiteral("SELECT t.TransID, i.ItemNo, i.Status FROM Tmp_Invoice_SN t JOIN "
                                "Stock_SN i ON i.ItemNo BETWEEN t.FstItemNo AND t.LastItemNo WHERE "
                                "i.Status <> 'SELECTED' OR i.ProdCode <> t.ProductCode")))
        report.add(QStringLiteral("open sale's item not reserved"),
                   QStringLiteral("sale %1 item %2 is %3")
                       .arg(r.at(0).toString(), r.at(1).toString(), r.at(2).toString()));
    for (const QVariantList& r :
         rowsOf(db, QStringLiteral("SELECT i.ItemNo FROM Tmp_Invoice_SN t JOIN Stock_SN i ON "
                                   "i.ItemNo BETWEEN t.FstItemNo AND t.LastItemNo GROUP BY "
                                   "i.ItemNo HAVING COUNT(*) > 1")))
        report.add(QStringLiteral("item reserved twice"), r.at(0).toString());

    // At TillsEnded, killed tills may still hold open sales and reservations, so these counts are
    // only required to be zero after the clean-up.
    if (stage == Stage::CleanedUp) {
        const std::pair<const char*, const char*> left[] = {
            {"items SELECTED", "SELECT COUNT(*) FROM Stock_SN WHERE Status = 'SELECTED'"},
            {"open sales", "SELECT COUNT(*) FROM Open_Sales"},
            {"temporary lines", "SELECT COUNT(*) FROM Tmp_Invoice_Det"},
            {"temporary ranges", "SELECT COUNT(*) FROM Tmp_Invoice_SN"},
            {"temporary taxes", "SELECT COUNT(*) FROM Tmp_OperTax_Det"},
            {"temporary transfer counts", "SELECT COUNT(*) FROM Tmp_CashSales_Transfer"},
        };
        for (const auto& [what, sql] : left) {
            const int n = db.scalar(QString::fromLatin1(sql)).toInt();
            if (n != 0)
                report.add(QStringLiteral("left after the clean-up"),
                           QStringLiteral("%1 %2").arg(n).arg(QLatin1String(what)));
        }
    }
}

// Checks that the Stock table's counts match the items in Stock_SN for each product, warehouse and
// bin, and that each stock transfer's counters match the states of its items.
void checkStock(Db& db, Report& report) {
    using Place = std::tuple<QString, QString, QString>;
    // Keyed by product, warehouse and bin, giving all items and the items SOLD.
    QMap<Place, QPair<qint64, qint64>> items; // all, sold
    for (const QVariantList& r :
         rowsOf(db, QStringLiteral("SELECT ProdCode, WH_Code, Bin_Code, COUNT(*), SUM(CASE WHEN "
                                   "Status = 'SOLD' THEN 1 ELSE 0 END) FROM Stock_SN GROUP BY "
                                   "ProdCode, WH_Code, Bin_Code")))
        items[{r.at(0).toString(), r.at(1).toString(), r.at(2).toString()}] = {
            r.at(3).toLongLong(), r.at(4).toLongLong()};
    QMap<Place, QPair<qint64, qint64>> stock; // available, sold
    for (const QVariantList& r : rowsOf(
             db,
             QStringLiteral("SELECT ProdCode, WH_Code, Bin_Code, Status, Quantity FROM Stock"))) {
        const Place place{r.at(0).toString(), r.at(1).toString(), r.at(2).toString()};
        const QString status = r.at(3).toString();
        // Only AVAILABLE and SOLD rows are kept. A row with any other status must hold 0.
        if (status == QLatin1String("AVAILABLE"))
            stock[place].first = r.at(4).toLongLong();
        else if (status == QLatin1String("SOLD"))
            stock[place].second = r.at(4).toLongLong();
        else if (r.at(4).toLongLong() != 0)
            report.add(QStringLiteral("stock quantity not conserved"),
                       QStringLiteral("%1 %2 %3 holds %4 %5")
                           .arg(std::get<0>(place), std::get<1>(place), std::get<2>(place),
                                r.at(4).toString(), status));
    }
    // Only places that have items are visited. A place missing from Stock counts as 0 AVAILABLE
    // and 0 SOLD.
    for (auto it = items.constBegin(); it != items.constEnd(); ++it) {
        const auto [all, sold] = it.value();
        const auto [available, soldStock] = stock.value(it.key());
        // SELECTED items still count as AVAILABLE in Stock. For example, 100 items with 3 SOLD and
        // 2 SELECTED need Stock rows of 97 AVAILABLE and 3 SOLD.
        if (available != all - sold || soldStock != sold)
            report.add(QStringLiteral("stock quantity not conserved"),
                       QStringLiteral("%1 %2 %3: %4 items of which %5 sold; stock %6 AVAILABLE, "
                                      "%7 SOLD")
                           .arg(std::get<0>(it.key()), std::get<1>(it.key()), std::get<2>(it.key()))
                           .arg(all)
                           .arg(sold)
                           .arg(available)
                           .arg(soldStock));
    }
    // What a stock transfer shows as selected and declared is what became of its items.
    for (const QVariantList& r : rowsOf(
             db,
             QStringLiteral(
                 "SELECT d.OperNo, d.ProductCode, d.Quantity, COALESCE(d.QtySelected, 0), "
                 "COALESCE(d.QtyDeclared, 0), COALESCE(d.QtyReturned, 0), (SELECT COUNT(*) FROM "
                 "Stock_Move_SN s JOIN Stock_SN i ON i.ItemNo BETWEEN s.FstItemNo AND s.LastItemNo "
                 "WHERE s.OperNo = d.OperNo AND s.ProductCode = d.ProductCode AND i.Status = "
                 "'SELECTED'), (SELECT COUNT(*) FROM Stock_Move_SN s JOIN Stock_SN i ON i.ItemNo "
                 "BETWEEN s.FstItemNo AND s.LastItemNo WHERE s.OperNo = d.OperNo AND "
                 "s.ProductCode = d.ProductCode AND i.Status = 'SOLD') FROM Stock_Move_Det d"))) {
        // Columns 6 and 7 count the items in the transfer's ranges that are SELECTED and SOLD. For
        // example, quantity 40 with 2 selected, 5 declared and 0 returned needs exactly 2 SELECTED
        // and 5 SOLD items, and 2 + 5 + 0 must not exceed 40.
        const qint64 quantity = r.at(2).toLongLong(), selected = r.at(3).toLongLong(),
                     declared = r.at(4).toLongLong(), returned = r.at(5).toLongLong();
        if (selected != r.at(6).toLongLong() || declared != r.at(7).toLongLong() ||
            selected + declared + returned > quantity)
            report.add(QStringLiteral("stock transfer quantities"),
                       QStringLiteral("transfer %1 %2: %3 selected, %4 declared of %5; its items: "
                                      "%6 SELECTED, %7 SOLD")
                           .arg(r.at(0).toString(), r.at(1).toString())
                           .arg(selected)
                           .arg(declared)
                           .arg(quantity)
                           .arg(r.at(6).toLongLong())
                           .arg(r.at(7).toLongLong()));
    }
}

// Ties payments, their allocations in InvoicePayment, recorded sales and invoices to one another
// by amount. present must already have been filled by checkSales.
void checkPayments(Db& db, Report& report, const QHash<int, Present>& present) {
    for (const QVariantList& r : rowsOf(
             db, QStringLiteral("SELECT p.ReceiptNo, p.PaidAmount, (SELECT SUM(a.PaidAmount) FROM "
                                "InvoicePayment a WHERE a.ReceiptNo = p.ReceiptNo) FROM Payments "
                                "p"))) {
        // A NULL sum means the receipt has no allocations at all.
        if (r.at(2).isNull())
            report.add(QStringLiteral("payment without its sale"),
                       QStringLiteral("receipt %1 pays nothing").arg(r.at(0).toString()));
        else if (differ(r.at(1).toDouble(), r.at(2).toDouble()))
            report.add(QStringLiteral("payment not its allocations"),
                       QStringLiteral("receipt %1 of %2 allocates %3")
                           .arg(r.at(0).toString(), r.at(1).toString(), r.at(2).toString()));
    }
    // The total allocated to each sale, summed across all receipts.
    QHash<int, double> paidTo;
    for (const QVariantList& r :
         rowsOf(db, QStringLiteral("SELECT a.ReceiptNo, a.SaleRef, a.PaidAmount, (SELECT COUNT(*) "
                                   "FROM Payments p WHERE p.ReceiptNo = a.ReceiptNo) FROM "
                                   "InvoicePayment a"))) {
        const int sale = r.at(1).toInt();
        paidTo[sale] += r.at(2).toDouble();
        // Catches an allocation whose receipt has no Payments row, and one whose receipt has
        // several.
        if (r.at(3).toInt() != 1)
            report.add(QStringLiteral("allocation without its payment"),
                       QStringLiteral("receipt %1 to sale %2").arg(r.at(0).toString()).arg(sale));
        // present holds only the sales of kPresentSales, so an allocation to any other reference
        // is reported here.
        if (!present.contains(sale))
            report.add(QStringLiteral("payment without its sale"),
                       QStringLiteral("receipt %1 pays sale %2, which is not recorded")
                           .arg(r.at(0).toString())
                           .arg(sale));
    }
    for (auto it = present.constBegin(); it != present.constEnd(); ++it) {
        // A sale with no allocations compares its paid amount with 0.
        if (differ(it->paid, paidTo.value(it.key())))
            report.add(QStringLiteral("sale's paid amount not its allocations"),
                       QStringLiteral("sale %1 shows %2 paid, allocations %3")
                           .arg(it.key())
                           .arg(it->paid)
                           .arg(paidTo.value(it.key())));
    }
    for (const QVariantList& r :
         rowsOf(db, QStringLiteral("SELECT h.InvoiceNo, h.PaidAmount, (SELECT COALESCE(SUM("
                                   "a.PaidAmount), 0) FROM InvoicePayment a WHERE a.InvoiceNo = "
                                   "h.InvoiceNo) FROM Invoice_Head h WHERE h.InvoiceType IN ('IS', "
                                   "'CS')"))) {
        // Invoices are matched on InvoiceNo, not SaleRef, and an invoice with no allocations
        // counts as 0 paid.
        if (differ(r.at(1).toDouble(), r.at(2).toDouble()))
            report.add(QStringLiteral("invoice's paid amount not its allocations"),
                       QStringLiteral("invoice %1 shows %2 paid, allocations %3")
                           .arg(r.at(0).toString(), r.at(1).toString(), r.at(2).toString()));
    }
}

} // namespace

// The first text the cashier was told has its tabs and newlines turned into spaces, so the record
// stays one line of exactly eight fields. An empty told list gives an empty last field.
QString outcomeLine(const TillDriver::Outcome& o) {
    QString first = o.told.value(0);
    first.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    // An empty sale type is written as "-". The net amount is written with two decimals, so 12.5
    // becomes 12.50.
    return QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\t%7\t%8")
        .arg(o.TransID)
        .arg(QLatin1String(TillDriver::resultName(o.result)))
        .arg(o.saleRef)
        .arg(o.invoiceNo)
        .arg(o.receiptNo)
        .arg(o.saleType.isEmpty() ? QStringLiteral("-") : o.saleType)
        .arg(o.net, 0, 'f', 2)
        .arg(first);
}

// The two-field line that readOutcomes takes as a sale started.
QString openLine(int TransID) {
    return QStringLiteral("%1\topen").arg(TransID);
}

// Lines are read in order. An "open" line puts its TransID in doubt, and a later full line for the
// same TransID takes it out again, so a sale left in doubt is one that opened but never ended. An
// empty file still returns true.
bool readOutcomes(const QString& path, QVector<TillDriver::Outcome>& outcomes, QSet<int>& inDoubt) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        const QStringList f = line.split(QLatin1Char('\t'));
        if (f.size() == 2 && f[1] == QLatin1String("open")) {
            inDoubt.insert(f[0].toInt());
            continue;
        }
        // Lines with fewer than eight fields are skipped, so they neither add an outcome nor clear
        // their sale from inDoubt.
        if (f.size() < 8)
            continue; // cut short by a kill
        TillDriver::Outcome o;
        o.TransID = f[0].toInt();
        // Any result text other than "saved" or "refused" reads as Failed. Numeric fields that
        // cannot be read become 0.
        o.result = f[1] == QLatin1String("saved")     ? Result::Saved
                   : f[1] == QLatin1String("refused") ? Result::Refused
                                                      : Result::Failed;
        o.saleRef = f[2].toInt();
        o.invoiceNo = f[3].toInt();
        o.receiptNo = f[4].toInt();
        o.saleType = f[5];
        o.net = f[6].toDouble();
        if (!f[7].isEmpty())
            o.told << f[7];
        inDoubt.remove(o.TransID);
        outcomes << o;
    }
    return true;
}

// checkSales must run before checkPayments, because it fills present. The block ends the Report's
// life, so its overflow counts are in out before out is returned.
QStringList violations(Db& db, const QVector<TillDriver::Outcome>& outcomes, Stage stage,
                       const QSet<int>& inDoubt) {
    QStringList out;
    {
        Report report(out);
        QHash<int, Present> present;
        checkSales(db, report, outcomes, inDoubt, present);
        checkBilling(db, report);
        checkLines(db, report);
        checkItems(db, report, stage);
        checkStock(db, report);
        checkPayments(db, report, present);
    }
    return out;
}

} // namespace LoadChecks
