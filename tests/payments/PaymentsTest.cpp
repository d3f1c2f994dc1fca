// Payments on both databases: the payment with its receipt number and collection-fee document,
// the refusals, the distribution of an amount over a customer's open documents oldest first with
// statuses following, an apply phase that fails whole, a document selected twice counted once, and
// receipt numbers that never repeat between tills.
#include "payments/Payments.h"
#include "core/Messages.h"
#include "data/Numbering.h"
#include "support/TestContext.h"

#include <QDir>
#include <QtConcurrent>

#include <set>

namespace {

const QDate kDay(2024, 12, 31);
constexpr int kTrans = 501;

class PaymentsTest : public DbTest {
protected:
    Payments payments() { return Payments(ctx()); }
    QVariant value(const QString& sql, const QVariantList& binds = {}) {
        return db().scalar(sql, binds);
    }
    int count(const QString& sql, const QVariantList& binds = {}) {
        return value(sql, binds).toInt();
    }
    double paidOf(int invoiceNo) {
        return value("SELECT PaidAmount FROM Invoice_Head WHERE InvoiceNo = ?", {invoiceNo})
            .toDouble();
    }
    QString statusOf(int invoiceNo) {
        return value("SELECT Paymt_Status FROM Invoice_Head WHERE InvoiceNo = ?", {invoiceNo})
            .toString();
    }
    bool logHas(const QString& text) {
        for (const QString& line : tc().logLines()) {
            if (line.contains(text))
                return true;
        }
        return false;
    }
    void cashier(const QString& login = "QZK") {
        db().exec("INSERT INTO Paydesk (PaydeskCode, BranchCode) VALUES ('PDK01', 'DEF')");
        db().exec("INSERT INTO PaydeskUser (PaydeskCode, UserLogin) VALUES ('PDK01', ?)", {login});
    }
    void invoice(int no, const QDate& due, double net, double paid, const QString& client = "C1",
                 const QString& status = "OPEN", const QString& type = "IS") {
        db().exec("INSERT INTO Invoice_Head (InvoiceNo, SaleRef, InvoiceType, AcctType, ContNo, "
                  "ClientCode, NetAmount, PaidAmount, Paymt_Status, DueDate) VALUES (?, ?, ?, "
                  "'AR', 'K1', ?, ?, ?, ?, ?)",
                  {no, 1000 + no, type, client, net, paid, status, due});
    }
    bool save(int& receipt, double amount, double fees = 0, const QString& type = "PM",
              Payments* p = nullptr) {
        Payments own(ctx());
        return (p ? *p : own)
            .SavePayment("K1", "C1", "", receipt, 0, fees, amount, amount, "PDK01", "note", "DOC-1",
                         "XAF", "MM", kDay, type);
    }
    // Fills the distribution of kTrans with the open invoices of customer C1 of contract K1.
    double fill(double amount, bool& ok, const QString& type = "PM", const QString& level = "01") {
        double total = -1;
        payments().FillPaymentDistribTable(kTrans, level, "K1", ok, total, "", "AR", type, "INV",
                                           "MM", "", "C1", amount);
        return total;
    }
    int apply(int receipt) {
        return payments().SavePaymentAllocation(kTrans, receipt, 0, "MM", kDay, "C1", "K1", "PM");
    }
};

TEST_P(PaymentsTest, PaymentIsWrittenWithItsReceiptAndFeeDocument) {
    cashier();
    int receipt = -5;
    ASSERT_TRUE(save(receipt, 100, 2.5));
    EXPECT_GT(receipt, 0);
    auto q = db().query("SELECT ContNo, ClientCode, Cashier, PdkBranch, PdkCode, PaymType, "
                        "PaidAmount, PayDate FROM Payments WHERE ReceiptNo = ?",
                        {receipt});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "K1");
    EXPECT_EQ(q.value(1).toString(), "C1");
    EXPECT_EQ(q.value(2).toString(), "QZK");
    EXPECT_EQ(q.value(3).toString(), "DEF");
    EXPECT_EQ(q.value(4).toString(), "PDK01");
    EXPECT_EQ(q.value(5).toString(), "PM");
    EXPECT_DOUBLE_EQ(q.value(6).toDouble(), 100);
    EXPECT_EQ(Db::toDate(q.value(7)), kDay);

    // The fee: a closed "CF" receivable invoice paid by this receipt, dated the payment's day.
    auto f = db().query("SELECT h.InvoiceType, h.Paymt_Status, h.AcctType, h.NetAmount, "
                        "h.Note, h.DueDate, p.PaidAmount, p.InvoiceType, p.SaleRef, h.SaleRef "
                        "FROM Invoice_Head h, InvoicePayment p WHERE p.InvoiceNo = h.InvoiceNo "
                        "AND p.ReceiptNo = ?",
                        {receipt});
    ASSERT_TRUE(f.next());
    EXPECT_EQ(f.value(0).toString(), "CF");
    EXPECT_EQ(f.value(1).toString(), "CLOSED");
    EXPECT_EQ(f.value(2).toString(), "AR");
    EXPECT_DOUBLE_EQ(f.value(3).toDouble(), 2.5);
    EXPECT_EQ(f.value(4).toString(), "Collection Fees"); // a stored note, never translated
    EXPECT_EQ(Db::toDate(f.value(5)), kDay);
    EXPECT_DOUBLE_EQ(f.value(6).toDouble(), 2.5);
    EXPECT_EQ(f.value(7).toString(), "CF");
    EXPECT_EQ(f.value(8).toInt(), f.value(9).toInt());
    EXPECT_GT(f.value(8).toInt(), 0);
    EXPECT_FALSE(f.next());

    // A reverse payment records no fee, and takes a new number.
    int reverse = -5;
    ASSERT_TRUE(save(reverse, -40, 2.5, "RV"));
    EXPECT_GT(reverse, receipt);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Invoice_Head"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Payments"), 2);
    EXPECT_TRUE(tc().logLines().isEmpty());
}

// Nothing is written for a user attached to no paydesk (who is told) nor for an amount of 0 (in
// silence); the caller's receipt number stays as it was.
TEST_P(PaymentsTest, RefusedCashierAndZeroAmountWriteNothing) {
    struct Case {
        const char* name;
        bool cashier;
        double amount;
        bool told;
    };
    const Case cases[] = {
        {"not a cashier", false, 100, true},
        {"zero amount", true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().exec("DELETE FROM PaydeskUser");
        db().exec("DELETE FROM Paydesk");
        if (c.cashier)
            cashier();
        tc().prompt().clear();
        int receipt = 77;
        EXPECT_FALSE(save(receipt, c.amount, 5));
        EXPECT_EQ(receipt, 77);
        EXPECT_EQ(count("SELECT COUNT(*) FROM Payments"), 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM Invoice_Head"), 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM InvoicePayment"), 0);
        EXPECT_EQ(tc().prompt().shown(),
                  c.told ? QStringList{Msg::text(Msg::UserNotAllowToCollect)} : QStringList{});
    }
}

// Open invoices are taken oldest due date first whatever order they were written in; the last
// one reached is paid in part, what is left stays with the caller, and the statuses follow the
// paid amounts. Closed invoices and other customers' ones are not touched.
TEST_P(PaymentsTest, DistributionPaysOldestFirstAndStatusesFollow) {
    struct Case {
        double amount;
        double assigned[3]; // invoices 1, 2, 3 (due January, February, March)
        double total;
        const char* status[3];
    };
    const Case cases[] = {
        {100, {30, 50, 20}, 100, {"CLOSED", "CLOSED", "OPEN"}},
        {200, {30, 50, 40}, 120, {"CLOSED", "CLOSED", "CLOSED"}},
        {25, {25, 0, 0}, 25, {"OPEN", "OPEN", "OPEN"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        db().exec("DELETE FROM Invoice_Head");
        db().exec("DELETE FROM InvoicePayment");
        invoice(3, QDate(2024, 3, 1), 40, 0);
        invoice(1, QDate(2024, 1, 15), 50, 20); // owes 30
        invoice(2, QDate(2024, 2, 1), 50, 0);
        invoice(4, QDate(2023, 1, 1), 70, 0, "C2");            // another customer
        invoice(5, QDate(2023, 1, 1), 70, 70, "C1", "CLOSED"); // settled

        bool ok = true;
        EXPECT_DOUBLE_EQ(fill(c.amount, ok), c.total);
        EXPECT_TRUE(ok);
        auto q = db().query("SELECT InvoiceNo, AssignedAmt, InvBalance, DueDate FROM "
                            "TmpPaymentAlloc WHERE TransID = ? ORDER BY InvoiceNo",
                            {kTrans});
        const double owed[3] = {30, 50, 40};
        for (int i = 0; i < 3; ++i) {
            if (c.assigned[i] == 0)
                continue;
            ASSERT_TRUE(q.next());
            EXPECT_EQ(q.value(0).toInt(), i + 1);
            EXPECT_DOUBLE_EQ(q.value(1).toDouble(), c.assigned[i]);
            EXPECT_DOUBLE_EQ(q.value(2).toDouble(), owed[i] - c.assigned[i]);
        }
        EXPECT_FALSE(q.next());

        EXPECT_TRUE(payments().SetPaymentUpdate(kTrans, 900, c.total, c.amount - c.total, "MM",
                                                kDay, "C1", "K1", "PM"));
        EXPECT_TRUE(payments().UpdatePaymentInvStatus(kTrans));
        const double paidBefore[3] = {20, 0, 0};
        for (int i = 0; i < 3; ++i) {
            EXPECT_DOUBLE_EQ(paidOf(i + 1), paidBefore[i] + c.assigned[i]) << "invoice " << i + 1;
            EXPECT_EQ(statusOf(i + 1), c.status[i]) << "invoice " << i + 1;
        }
        EXPECT_DOUBLE_EQ(paidOf(4), 0);
        EXPECT_DOUBLE_EQ(
            value("SELECT SUM(PaidAmount) FROM InvoicePayment WHERE ReceiptNo = 900").toDouble(),
            c.total);
        EXPECT_TRUE(Numbering(ctx()).DeletePaymentTempTablesRecords(kTrans));
    }
    EXPECT_TRUE(tc().logLines().isEmpty());
}

// Day cash sales are distributed by their sale reference and paid on their own head; deposits
// are not distributed, and payment types other than sale and reverse payments apply nothing.
TEST_P(PaymentsTest, DayCashSalesDepositsAndOtherTypes) {
    db().exec("INSERT INTO DayCshSale_Head (SaleDate, SaleRef, ContNo, ClientCode, NetAmount, "
              "PaidAmount, Paid, Billed) VALUES (?, 61, 'K1', 'C1', 80, 0, 'NO', 'NO')",
              {kDay});
    bool ok = true;
    double total = 0;
    payments().FillPaymentDistribTable(kTrans, "01", "K1", ok, total, "", "AR", "PM", "CSH", "MM",
                                       "", "C1", 100);
    EXPECT_TRUE(ok);
    EXPECT_DOUBLE_EQ(total, 80);
    auto q = db().query("SELECT SaleRef, InvoiceNo, InvoiceType, DueDate FROM TmpPaymentAlloc");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 61);
    EXPECT_EQ(q.value(1).toInt(), -1);
    EXPECT_EQ(q.value(2).toString(), "CS");
    EXPECT_EQ(q.value(3).toString(), "2024/12/31");

    // Another type applies nothing and says done.
    EXPECT_EQ(payments().SavePaymentAllocation(kTrans, 5, 80, "MM", kDay, "C1", "K1", "AC"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM InvoicePayment"), 0);
    EXPECT_EQ(apply(5), 1);
    EXPECT_TRUE(payments().UpdatePaymentInvStatus(kTrans));
    EXPECT_DOUBLE_EQ(value("SELECT PaidAmount FROM DayCshSale_Head WHERE SaleRef = 61").toDouble(),
                     80);
    EXPECT_EQ(value("SELECT Paid FROM DayCshSale_Head WHERE SaleRef = 61").toString(), "YES");

    // A deposit clears the distribution and gives nothing.
    invoice(1, kDay, 50, 0);
    EXPECT_DOUBLE_EQ(fill(50, ok, "DP"), 0);
    EXPECT_TRUE(ok);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TmpPaymentAlloc"), 0);
    EXPECT_TRUE(tc().logLines().isEmpty());
}

// A failure in the middle of the apply phase leaves no document paid and no InvoicePayment row,
// whichever row fails; a fill that fails leaves the earlier distribution and clears OK.
TEST_P(PaymentsTest, AllocationFailingHalfWayLeavesNothing) {
    invoice(1, QDate(2024, 1, 1), 50, 0);
    invoice(2, QDate(2024, 2, 1), 50, 0);
    bool ok = true;
    EXPECT_DOUBLE_EQ(fill(100, ok), 100);
    // The second document vanishes between the two phases.
    db().exec("DELETE FROM Invoice_Head WHERE InvoiceNo = 2");
    EXPECT_EQ(apply(7), 0);
    EXPECT_FALSE(payments().SetPaymentUpdate(kTrans, 7, 100, 0, "MM", kDay, "C1", "K1", "PM"));
    EXPECT_DOUBLE_EQ(paidOf(1), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM InvoicePayment"), 0);
    EXPECT_TRUE(logHas("UUtils.SavePaymentAllocation"));
    // The status pass is all or nothing too.
    EXPECT_FALSE(payments().UpdatePaymentInvStatus(kTrans));
    EXPECT_EQ(statusOf(1), "OPEN");

    // Inside a caller's transaction the failed phase undoes only itself.
    db().transaction([&] {
        db().exec("INSERT INTO Payments (ReceiptNo) VALUES (8)");
        EXPECT_EQ(apply(8), 0);
    });
    EXPECT_EQ(count("SELECT COUNT(*) FROM Payments WHERE ReceiptNo = 8"), 1);
    EXPECT_DOUBLE_EQ(paidOf(1), 0);

    // An unknown payment level: nothing read, the distribution as it was, OK cleared.
    ok = true;
    EXPECT_DOUBLE_EQ(fill(100, ok, "PM", "07"), 0);
    EXPECT_FALSE(ok);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TmpPaymentAlloc WHERE TransID = ?", {kTrans}), 2);
    EXPECT_TRUE(logHas("UUtils.FillPaymentDistribTable"));
}

// A whole run is one transaction: done, it leaves the documents paid and no distribution row;
// failing at its second document (a billed cash sale's invoice whose cash sale is gone), it leaves
// nothing paid, no InvoicePayment row and the distribution as it was.
TEST_P(PaymentsTest, AllocationRunIsAllOrNothing) {
    invoice(1, QDate(2024, 1, 1), 50, 0);
    invoice(2, QDate(2024, 2, 1), 50, 0);
    double total = -1;
    EXPECT_TRUE(payments().allocatePayment(kTrans, 11, "01", "K1", "C1", "", "", "AR", "PM", "INV",
                                           "MM", kDay, 70, total));
    EXPECT_DOUBLE_EQ(total, 70);
    EXPECT_DOUBLE_EQ(paidOf(1), 50);
    EXPECT_DOUBLE_EQ(paidOf(2), 20);
    EXPECT_EQ(statusOf(1), "CLOSED");
    EXPECT_EQ(statusOf(2), "OPEN");
    EXPECT_EQ(count("SELECT COUNT(*) FROM InvoicePayment WHERE ReceiptNo = 11"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TmpPaymentAlloc"), 0);

    db().exec("DELETE FROM Invoice_Head");
    db().exec("DELETE FROM InvoicePayment");
    invoice(1, QDate(2024, 1, 1), 50, 0);
    invoice(2, QDate(2024, 2, 1), 50, 0, "C1", "OPEN", "CS"); // no CashSales_Head row
    bool ok = true;
    EXPECT_DOUBLE_EQ(fill(10, ok), 10); // an earlier distribution of the operation
    total = -1;
    EXPECT_FALSE(payments().allocatePayment(kTrans, 12, "01", "K1", "C1", "", "", "AR", "PM", "INV",
                                            "MM", kDay, 100, total));
    EXPECT_DOUBLE_EQ(total, 0);
    EXPECT_DOUBLE_EQ(paidOf(1), 0);
    EXPECT_DOUBLE_EQ(paidOf(2), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM InvoicePayment"), 0);
    EXPECT_DOUBLE_EQ(
        value("SELECT SUM(AssignedAmt) FROM TmpPaymentAlloc WHERE TransID = ?", {kTrans})
            .toDouble(),
        10);
    EXPECT_TRUE(logHas("UUtils.allocatePayment"));
}

// A document taken twice into one distribution is refused and told; its first row stands and it
// is paid once. The refusal leaves a caller's transaction usable.
TEST_P(PaymentsTest, DuplicateAllocationRowIsNotCounted) {
    invoice(1, QDate(2024, 1, 1), 50, 0);
    EXPECT_TRUE(
        payments().AddPaymentToDistribTable(kTrans, 1001, 1, "2024/01/01", 30, 0, 50, "IS"));
    db().transaction([&] {
        EXPECT_FALSE(
            payments().AddPaymentToDistribTable(kTrans, 1001, 1, "2024/01/01", 25, 0, 50, "IS"));
        // Another operation's row goes in after the refusal, in the same transaction.
        EXPECT_TRUE(
            payments().AddPaymentToDistribTable(kTrans + 1, 1001, 1, "2024/01/01", 5, 0, 50, "IS"));
    });
    EXPECT_EQ(tc().prompt().shown(), QStringList{Msg::text(Msg::InvoiceAlreadySelected)});
    EXPECT_TRUE(logHas("UUtils.AddPaymentToDistribTable"));
    EXPECT_DOUBLE_EQ(
        value("SELECT SUM(AssignedAmt) FROM TmpPaymentAlloc WHERE TransID = ?", {kTrans})
            .toDouble(),
        30);
    EXPECT_DOUBLE_EQ(
        value("SELECT InvBalance FROM TmpPaymentAlloc WHERE TransID = ?", {kTrans}).toDouble(), 20);
    EXPECT_EQ(apply(3), 1);
    EXPECT_DOUBLE_EQ(paidOf(1), 30);
    EXPECT_EQ(count("SELECT COUNT(*) FROM InvoicePayment WHERE ReceiptNo = 3"), 1);

    // Deleting the payment's invoice takes its InvoicePayment rows with it.
    EXPECT_TRUE(payments().DeletePaymentInvoice(1));
    EXPECT_EQ(count("SELECT COUNT(*) FROM Invoice_Head"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM InvoicePayment"), 0);
}

// Two tills saving payments with fees at the same moment never share a receipt or an invoice
// number, and every payment is written once.
TEST_P(PaymentsTest, ReceiptNumbersFromTwoTillsNeverRepeat) {
    cashier();
    constexpr int kPerTill = 30;
    auto till = [this](const QString& file) {
        TestContext::Detached t(tc(), QDir(tc().folder()).filePath(file));
        Payments p(t.ctx());
        std::vector<int> receipts;
        for (int i = 0; i < kPerTill; ++i) {
            int receipt = -1;
            if (p.SavePayment("K1", "C1", "", receipt, 0, 1.5, 10, 10, "PDK01", "", "", "XAF", "MM",
                              kDay, "PM"))
                receipts.push_back(receipt);
        }
        return receipts;
    };
    auto a = QtConcurrent::run(till, QStringLiteral("till-a.ini"));
    auto b = QtConcurrent::run(till, QStringLiteral("till-b.ini"));
    std::set<int> receipts;
    for (auto* f : {&a, &b}) {
        const std::vector<int> r = f->result();
        EXPECT_EQ(r.size(), size_t(kPerTill));
        for (int no : r)
            EXPECT_TRUE(receipts.insert(no).second) << "receipt number drawn twice: " << no;
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM Payments"), 2 * kPerTill);
    EXPECT_EQ(count("SELECT COUNT(DISTINCT InvoiceNo) FROM Invoice_Head WHERE InvoiceType = 'CF'"),
              2 * kPerTill);
    EXPECT_EQ(count("SELECT COUNT(DISTINCT ReceiptNo) FROM InvoicePayment"), 2 * kPerTill);
}

TEST_P(PaymentsTest, PaymentLevelFollowsTheNarrowestCodeGiven) {
    struct Case {
        const char* client;
        const char* service;
        const char* level;
    };
    const Case cases[] = {
        {"C1", "0700", "02"}, {"", "0700", "02"}, {"C1", "", "01"}, {"", "", "00"}};
    for (const Case& c : cases) {
        QString level = "xx";
        payments().getPaymentLevel("K1", c.client, c.service, level);
        EXPECT_EQ(level, c.level) << c.client << "/" << c.service;
    }
}

MERCANTO_BACKENDS(PaymentsTest);

} // namespace
