// The heads of sales and invoices on both databases: numbers that never repeat between tills,
// the head written with the details of its type or not at all, paid amounts and statuses at the
// variance, the account type of deposits, and the clean-up of day cash sales with the stock of
// the abandoned ones given back.
#include "payments/SaleHeads.h"
#include "support/TestContext.h"

#include <QtConcurrent>

#include <set>

namespace {

// Default sale date for every day sale, line and range the helpers write; the abandoned-sale tests
// move one sale a day earlier with addDays(-1), so more than one date is present when the clean-up
// runs.
const QDate kDay(2024, 12, 31);

// Each helper writes rows straight into the tables or reads them back, so a test can set up heads,
// lines and stock without going through SaleHeads; only the calls under test use it.
class SaleHeadsTest : public DbTest {
protected:
    // Built afresh on the shared context at every call, so each call sees the ctx().values() in
    // force at that moment, such as a Variance changed inside a loop.
    SaleHeads heads() { return SaleHeads(ctx()); }
    QVariant value(const QString& sql, const QVariantList& binds = {}) {
        return db().scalar(sql, binds);
    }
    // Used both for COUNT(*) and for plain column values; a query that finds no row gives a null
    // QVariant, which toInt turns into 0.
    int count(const QString& sql, const QVariantList& binds = {}) {
        return value(sql, binds).toInt();
    }
    // Only the last log line is looked at, so it must be called right after the call whose failure
    // it checks; an empty log reads as false.
    bool lastLogHas(const QString& location) {
        const QStringList lines = tc().logLines();
        return !lines.isEmpty() && lines.last().contains(location);
    }
    // SaleRef is set to 1000 + no, so an invoice head never shares a ref with the small refs the
    // tests give day sales; status and account type default to an open receivable.
    void invoice(int no, const QString& type, double net, double paid,
                 const QString& status = "OPEN", const QString& acct = "AR") {
        db().exec("INSERT INTO Invoice_Head (InvoiceNo, SaleRef, InvoiceType, AcctType, "
                  "NetAmount, PaidAmount, Paymt_Status) VALUES (?, ?, ?, ?, ?, ?, ?)",
                  {no, 1000 + no, type, acct, net, paid, status});
    }
    // The paid, delivered and billed flags are the YES/NO texts the heads store; both amounts
    // default to 0.
    void daySale(int ref, const QString& paid, const QString& delivered, const QString& billed,
                 double net = 0, double paidAmount = 0, const QDate& date = kDay) {
        db().exec("INSERT INTO DayCshSale_Head (SaleDate, SaleRef, NetAmount, PaidAmount, Paid, "
                  "Delivered, Billed) VALUES (?, ?, ?, ?, ?, ?, ?)",
                  {date, ref, net, paidAmount, paid, delivered, billed});
    }
    // The product is a QVariant so a test can write a line with a null product code.
    void dayLine(int ref, const QVariant& product, double price, int quantity) {
        db().exec("INSERT INTO DayCshSale_Det (SaleDate, SaleRef, ProductCode, UnitPrice, "
                  "Quantity) VALUES (?, ?, ?, ?, ?)",
                  {kDay, ref, product, price, quantity});
    }
    // Quantity is derived from the range, e.g. items 1 to 3 give 3; the range code is always 1.
    void dayRange(int ref, const QString& product, double price, int first, int last) {
        db().exec("INSERT INTO DayCshSale_SN (SaleDate, SaleRef, ProductCode, UnitPrice, "
                  "SNRangeCode, FstItemNo, LastItemNo, Quantity) VALUES (?, ?, ?, ?, 1, ?, ?, ?)",
                  {kDay, ref, product, price, first, last, last - first + 1});
    }
    // One Stock_SN row per item number, all of product SIM, with the last column the text of 8000
    // + i, so item 4 gets "8004".
    void items(int first, int last, const QString& status, const QString& wh = "W1",
               const QString& bin = "B1") {
        for (int i = first; i <= last; ++i)
            db().exec("INSERT INTO Stock_SN VALUES (?, 'SIM', ?, ?, ?, ?)",
                      {i, wh, bin, status, QString::number(8000 + i)});
    }
    // Reads the Quantity of one product, warehouse, bin and status; when no such row exists it
    // reads 0.
    int stock(const QString& product, const QString& status, const QString& wh = "W1",
              const QString& bin = "B1") {
        return count("SELECT Quantity FROM Stock WHERE ProdCode = ? AND WH_Code = ? AND "
                     "Bin_Code = ? AND Status = ?",
                     {product, wh, bin, status});
    }
    // First letter of each status in item order, so SOLD, SOLD, AVAILABLE gives "SSA"; an item
    // number with no row is skipped and shortens the string.
    QString itemStatuses(int first, int last) {
        auto q = db().query("SELECT Status FROM Stock_SN WHERE ItemNo BETWEEN ? AND ? "
                            "ORDER BY ItemNo",
                            {first, last});
        QStringList s;
        while (q.next())
            s << q.value(0).toString().left(1);
        return s.join("");
    }
    // Sorted refs of the day sale heads still present, in a form that compares directly with a
    // QList literal.
    QList<int> daySales() {
        auto q = db().query("SELECT SaleRef FROM DayCshSale_Head ORDER BY SaleRef");
        QList<int> refs;
        while (q.next())
            refs << q.value(0).toInt();
        return refs;
    }
    // Lines plus serial ranges kept for a ref, whatever their sale date.
    int dayRows(int ref) {
        return count("SELECT COUNT(*) FROM DayCshSale_Det WHERE SaleRef = ?", {ref}) +
               count("SELECT COUNT(*) FROM DayCshSale_SN WHERE SaleRef = ?", {ref});
    }
};

// Numbers come from counters drawn in one statement: an empty table starts at 1, numbers written
// without the counter are passed over, and tills drawing at the same moment never share one.
TEST_P(SaleHeadsTest, NumbersNeverRepeatBetweenTills) {
    // Both tables start empty here, so each first draw gives 1.
    EXPECT_EQ(heads().GetInvoiceNo(), 1);
    EXPECT_EQ(heads().GetReceiptNo(), 1);
    // Rows written without drawing from the counter; the next draw must pass over them, 40 giving
    // 41 and 7 giving 8.
    db().exec("INSERT INTO Invoice_Head (InvoiceNo) VALUES (40)");
    db().exec("INSERT INTO Payments (ReceiptNo) VALUES (7)");
    EXPECT_EQ(heads().GetInvoiceNo(), 41);
    EXPECT_EQ(heads().GetReceiptNo(), 8);

    // Three tills each drawing 80 of each kind make 240 invoice and 240 receipt numbers that must
    // all differ.
    constexpr int kPerTill = 80;
    // Each thread builds its SaleHeads on a Detached context made from tc() instead of on the
    // fixture's ctx().
    auto till = [this]() {
        TestContext::Detached t(tc());
        SaleHeads h(t.ctx());
        std::vector<int> invoices;
        std::vector<int> receipts;
        for (int i = 0; i < kPerTill; ++i) {
            invoices.push_back(h.GetInvoiceNo());
            receipts.push_back(h.GetReceiptNo());
        }
        return std::make_pair(invoices, receipts);
    };
    // All three tills run at once; result() below blocks until each one ends.
    auto a = QtConcurrent::run(till);
    auto b = QtConcurrent::run(till);
    auto c = QtConcurrent::run(till);
    std::set<int> invoices;
    std::set<int> receipts;
    // insert reports false in second when the number is already in the set, which is how a number
    // drawn twice is caught.
    for (auto* f : {&a, &b, &c}) {
        const auto [i, r] = f->result();
        for (int no : i)
            EXPECT_TRUE(invoices.insert(no).second) << "invoice number drawn twice: " << no;
        for (int no : r)
            EXPECT_TRUE(receipts.insert(no).second) << "receipt number drawn twice: " << no;
    }
    // Every number drawn once, none lost, none below what the tables held.
    EXPECT_EQ(invoices.size(), 3u * kPerTill);
    // After 41 the draws continue at 42, and 240 of them end at 41 + 240 = 281; receipts likewise
    // run from 9 to 8 + 240 = 248, so no gap was left.
    EXPECT_EQ(*invoices.begin(), 42);
    EXPECT_EQ(*invoices.rbegin(), 41 + 3 * kPerTill);
    EXPECT_EQ(*receipts.begin(), 9);
    EXPECT_EQ(*receipts.rbegin(), 8 + 3 * kPerTill);
    EXPECT_TRUE(tc().logLines().isEmpty());

    // Without the counter table a draw fails: -1 is returned and a line logged rather than a
    // number taken from the heads.
    db().exec("DROP TABLE MoveSequence");
    EXPECT_EQ(heads().GetInvoiceNo(), -1);
    EXPECT_TRUE(lastLogHas("Uutils.GetInvoiceNo 0 1.0 Standard"));
    EXPECT_EQ(heads().GetReceiptNo(), -1);
    EXPECT_TRUE(lastLogHas("Uutils.GetReceiptNo 0 1.0 Standard"));
}

// The head of each sale type, with the detail rows only the types that keep them.
TEST_P(SaleHeadsTest, SaveNewInvoiceWritesTheHeadWithTheDetailsOfItsType) {
    // A known user and clock give the head a known UserLogin and an InvoiceTime of 14:05:09.
    ctx().values().CurrentUserLogin = "AGT7";
    tc().clock().set(QDateTime(kDay, QTime(14, 5, 9)));
    // One row per sale type: the type passed in, the reserved flag, the invoice type expected
    // back, the payment status expected and the detail tables expected to receive a row.
    const struct {
        const char* type;
        bool reserved;
        const char* invoiceType;
        const char* paymentStatus; // null: a day cash sale
        const char* lines;         // null: no details kept
        const char* ranges;
    } cases[] = {
        {"CSH", false, "CS", nullptr, "DayCshSale_Det", "DayCshSale_SN"},
        {"INV", false, "IS", "OPEN", "Invoice_Det", "Invoice_SN"},
        {"DCS", false, "CS", "OPEN", "Invoice_Det", "Invoice_SN"},
        {"AT", false, "AT", "OPEN", "Invoice_Det", "Invoice_SN"},
        {"PF", true, "PF", "OPEN", nullptr, nullptr},
        {"DP", false, "DP", "OPEN", nullptr, nullptr},
        {"CF", false, "CF", "CLOSED", nullptr, nullptr},
        {"RF", false, "RF", "CLOSED", nullptr, nullptr},
        {"CN", false, "", "OPEN", nullptr, nullptr}, // a credit note has no invoice type
    };
    // ref is raised before use, so the first case writes sale 501 and invoice 101 (ref - 400).
    int ref = 500;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        ++ref;
        // Temporary rows keyed by TransID equal to the sale ref: one line, one range covering
        // items 1 and 2, and one tax line.
        db().exec("INSERT INTO Tmp_Invoice_Det (TransID, ProductCode, UnitPrice, Quantity) "
                  "VALUES (?, 'SIM', 10, 2)",
                  {ref});
        db().exec("INSERT INTO Tmp_Invoice_SN (TransID, ProductCode, UnitPrice, SNRangeCode, "
                  "FstItemNo, LastItemNo, Quantity) VALUES (?, 'SIM', 10, 1, 1, 2, 2)",
                  {ref});
        db().exec("INSERT INTO Tmp_OperTax_Det (TransID, ProductCode, TaxCode, TaxAmount) VALUES "
                  "(?, 'SIM', 'VAT', 2)",
                  {ref});
        // ok starts true and invoiceType starts as "?", so the checks below prove both were
        // written.
        bool ok = true;
        QString invoiceType = "?";
        const int invoiceNo = ref - 400;
        // The apostrophes in the note, client and contract values make sure text reaching the
        // database keeps its exact value through quoting.
        ASSERT_TRUE(heads().SaveNewInvoice(ref, invoiceNo, c.type, ok, invoiceType, c.reserved,
                                           "01", "AR", "YES", "l'avance", 0, 22, 1, 2, 21, "CLOSED",
                                           "MM", kDay, "0611", "C'1", "CT'1"));
        EXPECT_TRUE(ok);
        EXPECT_EQ(invoiceType, c.invoiceType);
        // A day cash sale is written to DayCshSale_Head only; no invoice head appears.
        if (!c.paymentStatus) {
            auto q = db().query("SELECT SaleDate, ContNo, ClientCode, UserLogin, PayModCode, "
                                "GrossAmount, NetAmount, PaidAmount, Valid_Status, Paid, "
                                "Delivered, Billed, Note FROM DayCshSale_Head WHERE SaleRef = ?",
                                {ref});
            ASSERT_TRUE(q.next());
            // The date goes through Db::toDate before comparing with kDay; the other columns are
            // compared as text, so amounts show as "21" and "22".
            EXPECT_EQ(Db::toDate(q.value(0)), kDay);
            QStringList row;
            for (int i = 1; i <= 12; ++i)
                row << q.value(i).toString();
            // Paid stays NO and PaidAmount 0 at save, while Delivered takes the YES passed in.
            EXPECT_EQ(row, QStringList({"CT'1", "C'1", "AGT7", "MM", "21", "22", "0", "CLOSED",
                                        "NO", "YES", "NO", "l'avance"}));
            EXPECT_EQ(count("SELECT COUNT(*) FROM Invoice_Head"), 0);
        } else {
            // Every other type gets an invoice head found by its number, with Reserved stored as
            // "Y" or "N" and InvoiceTime taken from the clock.
            auto q = db().query("SELECT SaleRef, AcctType, ContNo, ClientCode, ServNumber, "
                                "InvoiceType, Assign_Lvl, UserLogin, InvoiceTime, NetAmount, "
                                "Reserved, Valid_Status, Paymt_Status, Note, InvoiceDate, "
                                "DueDate FROM Invoice_Head WHERE InvoiceNo = ?",
                                {invoiceNo});
            ASSERT_TRUE(q.next());
            QStringList row;
            for (int i = 0; i <= 13; ++i)
                row << q.value(i).toString();
            EXPECT_EQ(row,
                      QStringList({QString::number(ref), "AR", "CT'1", "C'1", "0611", c.invoiceType,
                                   "01", "AGT7", "14:05:09", "22", c.reserved ? "Y" : "N", "CLOSED",
                                   c.paymentStatus, "l'avance"}));
            EXPECT_EQ(Db::toDate(q.value(14)), kDay);
            EXPECT_EQ(Db::toDate(q.value(15)), kDay);
        }
        // All four detail tables are checked for every type: exactly one row where the case names
        // the table, none anywhere else, the two-item range counting as one row.
        for (const char* table : {"DayCshSale_Det", "DayCshSale_SN", "Invoice_Det", "Invoice_SN"}) {
            const bool kept =
                (c.lines && QString(table) == c.lines) || (c.ranges && QString(table) == c.ranges);
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE SaleRef = ?").arg(table),
                            {ref}),
                      kept ? 1 : 0)
                << table;
        }
    }
    // The caller's flag is cleared on failure, never set.
    bool ok = false;
    // The DP save succeeds yet ok, passed in false, stays false.
    QString invoiceType;
    EXPECT_TRUE(heads().SaveNewInvoice(900, 900, "DP", ok, invoiceType, false, "", "AR", "NO", "",
                                       0, 5, 0, 0, 5, "CLOSED", "CSH", kDay, "", "C1", "CT1"));
    EXPECT_FALSE(ok);
    // No successful save in this test may have logged anything.
    EXPECT_TRUE(tc().logLines().isEmpty());
}

// A head whose details cannot be copied, a second head for the same sale or an invoice without
// a number leaves nothing behind.
TEST_P(SaleHeadsTest, AFailedSaveLeavesNothing) {
    // Sale 61 has one temporary line and no range.
    db().exec("INSERT INTO Tmp_Invoice_Det (TransID, ProductCode, UnitPrice, Quantity) VALUES "
              "(61, 'SIM', 10, 1)");
    // Every call checks that the returned value and ok agree.
    auto save = [&](int ref, int invoiceNo, const char* type) {
        bool ok = true;
        QString invoiceType;
        const bool saved =
            heads().SaveNewInvoice(ref, invoiceNo, type, ok, invoiceType, false, "", "AR", "NO", "",
                                   0, 10, 0, 0, 10, "CLOSED", "CSH", kDay, "", "C1", "CT1");
        EXPECT_EQ(saved, ok) << type;
        return saved;
    };
    // A day cash sale needs no invoice number, so -1 is accepted.
    EXPECT_TRUE(save(61, -1, "CSH"));
    // A second head for sale 61 is refused and logged, and the line count stays 1, so its lines
    // were not copied a second time.
    EXPECT_FALSE(save(61, -1, "CSH")); // the same day cash sale again
    EXPECT_TRUE(lastLogHas("UUtils.SaveNewInvoice 0 1.0 Standard"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM DayCshSale_Det WHERE SaleRef = 61"), 1);

    EXPECT_FALSE(save(61, -1, "INV")); // an invoice needs its number
    // An unknown type makes no head at all, so the count below stays 0.
    EXPECT_FALSE(save(61, 5, "XX"));   // no head for an unknown sale type
    EXPECT_EQ(count("SELECT COUNT(*) FROM Invoice_Head"), 0);

    // The ranges cannot be copied: neither the head nor the lines copied before stay.
    db().exec("DROP TABLE Invoice_SN");
    // The range copy fails after the head and lines were written; both are gone afterwards.
    EXPECT_FALSE(save(61, 5, "INV"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM Invoice_Head"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Invoice_Det"), 0);
    const QStringList log = tc().logLines();
    ASSERT_GE(log.size(), 2);
    // The log shows the details transfer failing first and the save failing after it.
    EXPECT_TRUE(log.at(log.size() - 2).contains("UUtils.TransferSaleDetails 1 1.0 Standard"));
    EXPECT_TRUE(log.last().contains("UUtils.SaveNewInvoice 0 1.0 Standard"));
}

// A payment raises the head's paid amount; the status then follows the balance: settled when it
// does not exceed the variance either way, exactly at the variance included.
TEST_P(SaleHeadsTest, StatusFollowsTheBalanceAtTheVariance) {
    // Settled when the balance net - paid lies within the variance either way: 1.10 - 1.00 = 0.10
    // settles at a variance of 0.10, 1.10 - 0.99 = 0.11 does not; 100 - 101 = -1 is open at 0.50
    // and settled at 1.00.
    const struct {
        const char* what;
        const char* type;
        bool billed;
        double variance;
        double net;
        double paid;
        bool settled;
    } cases[] = {
        {"invoice at the variance", "INV", false, 0.10, 1.10, 1.00, true},
        {"invoice just beyond it", "INV", false, 0.10, 1.10, 0.99, false},
        {"invoice overpaid within it", "INV", false, 0.10, 1.00, 1.10, true},
        {"invoice overpaid by one", "INV", false, 0.50, 100, 101, false},
        {"invoice overpaid by one, variance one", "INV", false, 1.00, 100, 101, true},
        {"invoice paid exactly, no variance", "INV", false, 0, 19.99, 19.99, true},
        {"day cash sale at the variance", "CSH", false, 0.10, 50, 49.90, true},
        {"day cash sale short", "CSH", false, 0.10, 50, 40, false},
        {"billed cash sale paid", "CSH", true, 0.10, 50, 50, true},
        {"billed cash sale short", "CSH", true, 0.10, 50, 20, false},
        {"deposit paid", "DP", false, 0.10, 100, 100, true},
        {"deposit short", "DP", false, 0.10, 100, 60, false},
    };
    int no = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ++no;
        // Set on the shared values before heads() is called, so each case uses its own variance.
        ctx().values().Variance = c.variance;
        const int ref = 100 + no;
        // Each head starts with the status it should lose.
        const QString before = c.settled ? "NO" : "YES";
        const QString beforeStatus = c.settled ? "OPEN" : "CLOSED";
        // Three setups: an invoice head alone, an unbilled day sale alone, or a billed day sale
        // with one line, its invoice head of type CS and its copy in CashSales_Head.
        if (QString(c.type) != "CSH") {
            invoice(no, c.type, c.net, 0, beforeStatus);
        } else if (!c.billed) {
            daySale(ref, before, "NO", "NO", c.net);
        } else {
            invoice(no, "CS", c.net, 0, beforeStatus);
            daySale(ref, before, "NO", "YES", c.net);
            dayLine(ref, "SIM", 10, 1);
            db().exec("INSERT INTO CashSales_Head (SaleRef, InvoiceNo, NetAmount, PaidAmount, "
                      "Paid) VALUES (?, ?, ?, 0, ?)",
                      {ref, no, c.net, before});
        }
        // The payment is written before the status is worked out, so the status reads the balance
        // that includes it.
        ASSERT_TRUE(heads().UpdateSalePayment(no, ref, c.type, c.billed, c.paid));
        ASSERT_TRUE(heads().UpdateSaleStatus(c.type, no, ref, c.billed));
        const QString paid = c.settled ? "YES" : "NO";
        const QString status = c.settled ? "CLOSED" : "OPEN";
        if (QString(c.type) != "CSH") {
            EXPECT_DOUBLE_EQ(
                value("SELECT PaidAmount FROM Invoice_Head WHERE InvoiceNo = ?", {no}).toDouble(),
                c.paid);
            EXPECT_EQ(
                value("SELECT Paymt_Status FROM Invoice_Head WHERE InvoiceNo = ?", {no}).toString(),
                status);
        } else if (!c.billed) {
            EXPECT_DOUBLE_EQ(
                value("SELECT PaidAmount FROM DayCshSale_Head WHERE SaleRef = ?", {ref}).toDouble(),
                c.paid);
            EXPECT_EQ(value("SELECT Paid FROM DayCshSale_Head WHERE SaleRef = ?", {ref}).toString(),
                      paid);
        } else {
            // The billed cash sale and the invoice that billed it are paid together.
            EXPECT_DOUBLE_EQ(
                value("SELECT PaidAmount FROM CashSales_Head WHERE SaleRef = ?", {ref}).toDouble(),
                c.paid);
            EXPECT_DOUBLE_EQ(
                value("SELECT PaidAmount FROM Invoice_Head WHERE InvoiceNo = ?", {no}).toDouble(),
                c.paid);
            EXPECT_EQ(value("SELECT Paid FROM CashSales_Head WHERE SaleRef = ?", {ref}).toString(),
                      paid);
            EXPECT_EQ(
                value("SELECT Paymt_Status FROM Invoice_Head WHERE InvoiceNo = ?", {no}).toString(),
                status);
            // The billed day cash sale, copied, is cleared with its lines.
            EXPECT_EQ(count("SELECT COUNT(*) FROM DayCshSale_Head WHERE SaleRef = ?", {ref}), 0);
            EXPECT_EQ(dayRows(ref), 0);
        }
        // A settled deposit turns payable, one still owed stays receivable.
        if (QString(c.type) == "DP") {
            EXPECT_EQ(
                value("SELECT AcctType FROM Invoice_Head WHERE InvoiceNo = ?", {no}).toString(),
                c.settled ? "AP" : "AR");
        }
    }
    // None of the cases may log a failure.
    EXPECT_TRUE(tc().logLines().isEmpty());
}

// Paid amounts change in place, so payments taken at the same moment by two tills all count; a
// payment never goes to a head that is not there, nor half to a billed cash sale.
TEST_P(SaleHeadsTest, PaymentsAddInPlaceAndOnlyToHeadsThatExist) {
    // Invoice 1 is owed 100 with nothing paid yet.
    invoice(1, "IS", 100, 0);
    constexpr int kPerTill = 40;
    // Two tills of 40 payments of 1.25 add 80 x 1.25 = 100; the total only comes out right if no
    // till's update overwrites another's.
    auto till = [this]() {
        TestContext::Detached t(tc());
        SaleHeads h(t.ctx());
        int done = 0;
        for (int i = 0; i < kPerTill; ++i)
            done += h.UpdateSalePayment(1, 0, "INV", false, 1.25) ? 1 : 0;
        return done;
    };
    auto a = QtConcurrent::run(till);
    auto b = QtConcurrent::run(till);
    EXPECT_EQ(a.result() + b.result(), 2 * kPerTill);
    EXPECT_DOUBLE_EQ(value("SELECT PaidAmount FROM Invoice_Head WHERE InvoiceNo = 1").toDouble(),
                     2 * kPerTill * 1.25);

    // 100 + 30 - 10 = 120.
    EXPECT_TRUE(heads().UpdateInvoicePaidAmount(1, "ADD", 30));
    EXPECT_TRUE(heads().UpdateInvoicePaidAmount(1, "REMOVE", 10));
    EXPECT_DOUBLE_EQ(value("SELECT PaidAmount FROM Invoice_Head WHERE InvoiceNo = 1").toDouble(),
                     120);
    // Invoice 2 does not exist, so the update fails and logs.
    EXPECT_FALSE(heads().UpdateInvoicePaidAmount(2, "ADD", 30));
    EXPECT_TRUE(lastLogHas("UUtils.UpdateInvoicePaidAmount 0 1.0 Standard"));

    // Without billing the payment goes to the day cash sale found by ref 77, which is missing.
    EXPECT_FALSE(heads().UpdateSalePayment(-1, 77, "CSH", false, 5)); // no day cash sale 77
    EXPECT_TRUE(lastLogHas("UUtils.UpdateSalePayment 0 1.0 Standard"));
    // A billed cash sale whose invoice is missing keeps its paid amount.
    db().exec("INSERT INTO CashSales_Head (SaleRef, InvoiceNo, NetAmount, PaidAmount) VALUES "
              "(78, 9, 50, 0)");
    // Invoice 9 is missing, so the call fails and the billed cash sale keeps 0; the two heads are
    // paid together or not at all.
    EXPECT_FALSE(heads().UpdateSalePayment(9, 78, "CSH", true, 5));
    EXPECT_DOUBLE_EQ(value("SELECT PaidAmount FROM CashSales_Head WHERE SaleRef = 78").toDouble(),
                     0);
}

// The balance reads the head of its type; a balance that cannot be read changes no status (a
// failure is not a balance of -1).
TEST_P(SaleHeadsTest, ABalanceThatCannotBeReadChangesNoStatus) {
    // Invoice 3 owes 80 - 30 = 50; day sale 3 owes 50 - 49.75 = 0.25.
    invoice(3, "IS", 80, 30);
    daySale(3, "YES", "NO", "NO", 50, 49.75);
    // The table name matches whatever its case; for INV the last argument picks the invoice, for
    // CSH the ref picks the day sale and the last argument plays no part.
    EXPECT_DOUBLE_EQ(heads().GetSaleBalance("INVOICE_HEAD", "INV", 3, 3), 50);
    EXPECT_DOUBLE_EQ(heads().GetSaleBalance("DayCshSale_Head", "CSH", 3, 99), 0.25);
    // A missing invoice reads as a balance of 0, not as a failure.
    EXPECT_DOUBLE_EQ(heads().GetSaleBalance("INVOICE_HEAD", "INV", 3, 4), 0); // no such invoice
    // A table name outside those the heads accept gives -1 and a log line.
    EXPECT_DOUBLE_EQ(heads().GetSaleBalance("Client; DROP TABLE Client", "INV", 3, 3), -1);
    EXPECT_TRUE(lastLogHas("UUtils.GetSaleBalance 0 1.0 Standard"));

    ctx().values().Variance = 0.5;
    // With the amount column renamed the balance cannot be read; a balance of -1 at a variance of
    // 0.5 would exceed the variance and make the sale unpaid, so Paid staying YES proves the
    // failure changes nothing.
    db().exec("ALTER TABLE DayCshSale_Head RENAME COLUMN NetAmount TO NetAmt");
    EXPECT_DOUBLE_EQ(heads().GetSaleBalance("DAYCSHSALE_HEAD", "CSH", 3, -1), -1);
    EXPECT_FALSE(heads().UpdateSaleStatus("CSH", -1, 3, false));
    EXPECT_TRUE(lastLogHas("UUtils.UpdateSaleStatus 0 1.0 Standard"));
    EXPECT_EQ(value("SELECT Paid FROM DayCshSale_Head WHERE SaleRef = 3").toString(), "YES");
    // A missing invoice fails the status update, and invoice 3 keeps its status.
    EXPECT_FALSE(heads().UpdateSaleStatus("INV", 4, 0, false)); // no such invoice
    EXPECT_EQ(value("SELECT Paymt_Status FROM Invoice_Head WHERE InvoiceNo = 3").toString(),
              "OPEN");
}

// A deposit still owed is receivable, a settled one payable.
TEST_P(SaleHeadsTest, DepositAccountTypeFollowsItsBalance) {
    // Deposits of 100: 99.95 paid leaves 0.05, equal to the variance, so payable; 99.94 leaves
    // 0.06, receivable; 120 at a variance of 20 is -20, payable; 120.01 is -20.01, receivable.
    // Each case starts with the opposite type so a change is proven.
    const struct {
        double paid;
        double variance;
        const char* before;
        const char* after;
    } cases[] = {
        {0, 0.05, "AP", "AR"},     {50, 0.05, "AP", "AR"}, {99.95, 0.05, "AR", "AP"},
        {99.94, 0.05, "AP", "AR"}, {100, 0, "AR", "AP"},   {120, 20, "AR", "AP"},
        {120.01, 20, "AP", "AR"},
    };
    int no = 0;
    for (const auto& c : cases) {
        ++no;
        ctx().values().Variance = c.variance;
        invoice(no, "DP", 100, c.paid, "OPEN", c.before);
        EXPECT_TRUE(heads().UpdateDPInvACCTType(no));
        EXPECT_EQ(value("SELECT AcctType FROM Invoice_Head WHERE InvoiceNo = ?", {no}).toString(),
                  c.after)
            << c.paid << " paid, variance " << c.variance;
    }
    // SetAcctTypeTo writes the given type without looking at the balance.
    EXPECT_TRUE(heads().SetAcctTypeTo(1, "AP"));
    EXPECT_EQ(value("SELECT AcctType FROM Invoice_Head WHERE InvoiceNo = 1").toString(), "AP");
    EXPECT_FALSE(heads().SetAcctTypeTo(99, "AP"));
    EXPECT_TRUE(lastLogHas("UUtils.SetAcctTypeTo 0 1.0 Standard"));
    EXPECT_FALSE(heads().UpdateDPInvACCTType(99));
    EXPECT_TRUE(lastLogHas("UUtils.UpdateDPInvACCTType 0 1.0 Standard"));
}

// Delivered and the payment status reach the head of the sale, billed or not.
TEST_P(SaleHeadsTest, DeliveredAndStatusFlagsReachTheirHead) {
    // Sale 5 is unbilled; sale 6 is billed, with its copy in CashSales_Head and invoice 2 of type
    // CS.
    daySale(5, "NO", "NO", "NO");
    daySale(6, "NO", "NO", "YES");
    db().exec("INSERT INTO CashSales_Head (SaleRef, InvoiceNo, Delivered) VALUES (6, 2, 'NO')");
    invoice(2, "CS", 10, 0);
    // The billed flag picks the head: false writes DayCshSale_Head, true writes CashSales_Head.
    EXPECT_TRUE(heads().UpdateDeliveredSale(5, false));
    EXPECT_TRUE(heads().UpdateDeliveredSale(6, true));
    EXPECT_EQ(value("SELECT Delivered FROM DayCshSale_Head WHERE SaleRef = 5").toString(), "YES");
    EXPECT_EQ(value("SELECT Delivered FROM CashSales_Head WHERE SaleRef = 6").toString(), "YES");
    // No sale 7 exists, so nothing is written and a line is logged.
    EXPECT_FALSE(heads().UpdateDeliveredSale(7, false));
    EXPECT_TRUE(lastLogHas("UUtils.UpdateDeliveredSale 0 1.0 Standard"));

    // true closes invoice 2; false reopens it below.
    EXPECT_TRUE(heads().CloseSale(2, true));
    EXPECT_EQ(value("SELECT Paymt_Status FROM Invoice_Head WHERE InvoiceNo = 2").toString(),
              "CLOSED");
    EXPECT_TRUE(heads().UpdateInvoiceStatus(2, false));
    EXPECT_EQ(value("SELECT Paymt_Status FROM Invoice_Head WHERE InvoiceNo = 2").toString(),
              "OPEN");
    // Invoice 8 does not exist, so closing it fails and logs.
    EXPECT_FALSE(heads().CloseSale(8, true));
    EXPECT_TRUE(lastLogHas("UUtils.CloseSale 0 1.0 Standard"));

    // For an unbilled day sale the -1 invoice number plays no part; the last argument true writes
    // YES.
    EXPECT_TRUE(heads().UpdatePaidSale(-1, 5, false, true));
    EXPECT_EQ(value("SELECT Paid FROM DayCshSale_Head WHERE SaleRef = 5").toString(), "YES");
    EXPECT_FALSE(heads().UpdatePaidSale(-1, 7, false, true));
    EXPECT_TRUE(lastLogHas("UUtils.UpdatePaidSale 0 1.0 Standard"));
}

// Billed day cash sales go once their copy among the billed cash sales exists; their items stay
// sold, with the billed sale.
TEST_P(SaleHeadsTest, ClosedDaySalesGoOnlyOnceCopied) {
    // Each sale's range is the single item ref - 10, so sales 11, 12 and 13 hold items 1, 2 and 3;
    // item 4 belongs to no sale.
    items(1, 4, "SOLD");
    const struct {
        int ref;
        const char* billed;
        bool copied;
    } sales[] = {{11, "YES", true}, {12, "YES", false}, {13, "NO", false}};
    for (const auto& s : sales) {
        daySale(s.ref, "YES", "YES", s.billed);
        dayLine(s.ref, "SIM", 10, 1);
        dayRange(s.ref, "SIM", 10, s.ref - 10, s.ref - 10);
        if (s.copied)
            db().exec("INSERT INTO CashSales_Head (SaleRef, InvoiceNo) VALUES (?, 1)", {s.ref});
    }
    // Sale 11 goes with its line and range, yet item 1 stays sold, as every other item does.
    EXPECT_TRUE(heads().DeleteDayCashSaleClosedSales());
    EXPECT_EQ(daySales(), QList<int>({12, 13}));
    EXPECT_EQ(dayRows(11), 0);
    EXPECT_EQ(dayRows(12), 2);
    EXPECT_EQ(dayRows(13), 2);
    EXPECT_EQ(itemStatuses(1, 4), "SSSS");
}

// Abandoned day cash sales (neither billed, paid nor delivered) go, and their items and
// quantities go back to stock: no item stays sold without a sale.
TEST_P(SaleHeadsTest, AbandonedDaySalesGiveTheirStockBack) {
    // SIM cards are serialized and tracked item by item; headsets are counted only.
    db().exec("INSERT INTO Products (ProdCode, Serialized) VALUES ('SIM', 'Y'), ('HS', 'N')");
    // Items 1 to 6 are sold and 7 to 10 available, matching the SIM counts of 6 sold and 4
    // available in W1/B1.
    items(1, 6, "SOLD");
    items(7, 10, "AVAILABLE");
    db().exec("INSERT INTO Stock VALUES ('SIM', 'W1', 'B1', 'AVAILABLE', 4), "
              "('SIM', 'W1', 'B1', 'SOLD', 6), ('HS', 'W1', 'B1', 'AVAILABLE', 10), "
              "('HS', 'W1', 'B1', 'SOLD', 5)");
    // Sale 11 is dated a day earlier and is still abandoned.
    daySale(11, "NO", "NO", "NO", 0, 0, kDay.addDays(-1)); // three SIM cards and two headsets
    dayLine(11, "SIM", 10, 3);
    dayLine(11, "HS", 5, 2);
    dayRange(11, "SIM", 10, 1, 3);
    daySale(12, "YES", "NO", "NO"); // paid
    dayLine(12, "SIM", 10, 2);
    dayRange(12, "SIM", 10, 4, 5);
    daySale(13, "NO", "YES", "NO"); // delivered
    dayLine(13, "SIM", 10, 1);
    dayRange(13, "SIM", 10, 6, 6);
    daySale(14, "NO", "NO", "NO"); // three headsets: their one place holding them sold
    dayLine(14, "HS", 5, 3);

    // Sales 11 and 14 go; paid 12 and delivered 13 stay. SIM gets 3 back: 4 + 3 = 7 available, 6 -
    // 3 = 3 sold; headsets get 2 + 3 = 5 back: 10 + 5 = 15 available, 5 - 5 = 0 sold.
    EXPECT_TRUE(heads().DeleteAbandonedCashSales());
    EXPECT_EQ(daySales(), QList<int>({12, 13}));
    EXPECT_EQ(dayRows(11) + dayRows(14), 0);
    EXPECT_EQ(itemStatuses(1, 10), "AAASSSAAAA");
    EXPECT_EQ(stock("SIM", "AVAILABLE"), 7);
    EXPECT_EQ(stock("SIM", "SOLD"), 3);
    EXPECT_EQ(stock("HS", "AVAILABLE"), 15);
    EXPECT_EQ(stock("HS", "SOLD"), 0);
    // Every item still sold lies in a range of a remaining sale, here items 4 to 6 of sales 12 and
    // 13.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Stock_SN s WHERE s.Status = 'SOLD' AND NOT EXISTS "
                    "(SELECT 1 FROM DayCshSale_SN r WHERE s.ItemNo BETWEEN r.FstItemNo AND "
                    "r.LastItemNo)"),
              0);
    // The first clean-up logs nothing.
    EXPECT_TRUE(tc().logLines().isEmpty());

    // Headsets sold from two places and no serial item to tell which: the sale stays, said so.
    db().exec("UPDATE Stock SET Quantity = 4 WHERE ProdCode = 'HS' AND Status = 'SOLD'");
    db().exec("INSERT INTO Stock VALUES ('HS', 'W2', 'B9', 'SOLD', 4)");
    daySale(15, "NO", "NO", "NO");
    dayLine(15, "HS", 5, 2);
    // The clean-up still returns true, keeping sale 15 with its line and moving neither place's
    // quantity.
    EXPECT_TRUE(heads().DeleteAbandonedCashSales());
    EXPECT_EQ(daySales(), QList<int>({12, 13, 15}));
    EXPECT_EQ(dayRows(15), 1);
    EXPECT_EQ(stock("HS", "SOLD"), 4);
    EXPECT_EQ(stock("HS", "SOLD", "W2", "B9"), 4);
    // The kept-sale message and the location of the clean-up both appear in its last log line.
    EXPECT_TRUE(lastLogHas("Day cash sale 15 is kept"));
    EXPECT_TRUE(lastLogHas(".DeleteAbandonedCashSales 0 1.0 Standard"));
}

// A sale that cannot be given back stops the whole clean-up: no sale goes and no stock moves,
// the one given back before it included.
TEST_P(SaleHeadsTest, AbandonedCleanUpIsAllOrNothing) {
    // Three SIM items are sold: sale 21 holds items 1 and 2, sale 22 item 3.
    db().exec("INSERT INTO Products (ProdCode, Serialized) VALUES ('SIM', 'Y')");
    items(1, 3, "SOLD");
    db().exec("INSERT INTO Stock VALUES ('SIM', 'W1', 'B1', 'SOLD', 3)");
    // Sale 21 is dated a day earlier than sale 22.
    daySale(21, "NO", "NO", "NO", 0, 0, kDay.addDays(-1));
    dayLine(21, "SIM", 10, 2);
    dayRange(21, "SIM", 10, 1, 2);
    daySale(22, "NO", "NO", "NO");
    dayLine(22, "SIM", 10, 1);
    dayRange(22, "SIM", 10, 3, 3);
    // A null product code leaves this line of sale 22 unable to be given back.
    dayLine(22, QVariant(QMetaType(QMetaType::QString)), 4, 1); // a line whose product is lost

    // The whole call fails and logs; sale 21 keeps its two rows and sale 22 its three.
    EXPECT_FALSE(heads().DeleteAbandonedCashSales());
    EXPECT_TRUE(lastLogHas(".DeleteAbandonedCashSales 0 1.0 Standard"));
    EXPECT_EQ(daySales(), QList<int>({21, 22}));
    EXPECT_EQ(dayRows(21), 2);
    EXPECT_EQ(dayRows(22), 3);
    EXPECT_EQ(itemStatuses(1, 3), "SSS");
    // The stock counts are untouched; no available SIM row exists, so that read gives 0.
    EXPECT_EQ(stock("SIM", "SOLD"), 3);
    EXPECT_EQ(stock("SIM", "AVAILABLE"), 0);
}

MERCANTO_BACKENDS(SaleHeadsTest);

} // namespace
