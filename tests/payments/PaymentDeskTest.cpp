// The paydesk payment of a customer on account, on both databases: the account shown for a
// contract, a payment spread over the open invoices oldest first with statuses following, the
// refusals told to the cashier, and a payment whose spreading fails leaving nothing behind.
#include "payments/PaymentDesk.h"
#include "core/Messages.h"
#include "support/TestContext.h"

#include <QDir>
#include <QtConcurrent>

namespace {

// Today is 31/12/2024. Contract K1 has the customers C1 and C2; C1 owes three invoices, entered
// in an order unlike their due dates; C2 and contract K2 owe others that C1's payment must not
// reach. The cashier QZK works at paydesk PDK01.
class PaymentDeskTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        db().exec("INSERT INTO ContractCateg (Code) VALUES ('RETAIL')");
        db().exec("INSERT INTO Contract (ContNo, ContCateg, Description) VALUES "
                  "('K1', 'RETAIL', 'Jean Mbarga'), ('K2', 'RETAIL', 'Awa Ndiaye')");
        db().exec("INSERT INTO Client (Code, ContNo) VALUES ('C2', 'K1'), ('C1', 'K1'), "
                  "('C1', 'K2')");
        db().exec("INSERT INTO PayMode (PayModeCode) VALUES ('CH'), ('MM')");
        db().exec("INSERT INTO Paydesk (PaydeskCode, BranchCode) VALUES ('PDK01', 'DEF')");
        db().exec("INSERT INTO PaydeskUser (PaydeskCode, UserLogin) VALUES ('PDK01', 'QZK')");
        ctx().values().CurrentPaydesk = "PDK01";
        ctx().values().BaseCurr = "XAF";
        invoice(12, "K1", "C1", QDate(2024, 11, 30), 50, 10);
        invoice(13, "K1", "C1", QDate(2025, 1, 15), 40, 0); // not due yet
        invoice(11, "K1", "C1", QDate(2024, 10, 31), 30, 0);
        invoice(14, "K1", "C2", QDate(2024, 9, 30), 500, 0);
        invoice(15, "K2", "C1", QDate(2024, 9, 30), 700, 0);
    }
    void invoice(int no, const char* cont, const char* client, const QDate& due, double net,
                 double paid, const char* type = "IS") {
        db().exec("INSERT INTO Invoice_Head (InvoiceNo, SaleRef, InvoiceType, AcctType, ContNo, "
                  "ClientCode, InvoiceDate, NetAmount, PaidAmount, Valid_Status, Paymt_Status, "
                  "DueDate) VALUES (?, ?, ?, 'AR', ?, ?, ?, ?, ?, 'CLOSED', 'OPEN', ?)",
                  {no, 1000 + no, type, cont, client, QDate(2024, 9, 1), net, paid, due});
    }
    int count(const QString& sql, const QVariantList& binds = {}) {
        return db().scalar(sql, binds).toInt();
    }
    QString paidAndStatus(int no) {
        auto q = db().query("SELECT PaidAmount, Paymt_Status FROM Invoice_Head WHERE InvoiceNo = ?",
                            {no});
        return q.next() ? QString::number(q.value(0).toDouble()) + " " + q.value(1).toString()
                        : QString("none");
    }
    static QList<int> numbers(const PaymentDesk& desk) {
        QList<int> out;
        for (const auto& d : desk.dueDocuments())
            out << d.InvoiceNo;
        return out;
    }
};

TEST_P(PaymentDeskTest, ContractShowsTheAccountOfItsFirstCustomer) {
    PaymentDesk desk(ctx());
    ASSERT_TRUE(desk.setContract(" K1 "));
    EXPECT_EQ(desk.contract(), "K1");
    EXPECT_EQ(desk.clients(), QStringList({"C1", "C2"}));
    EXPECT_EQ(desk.client(), "C1");
    EXPECT_EQ(desk.level(), "01");
    ASSERT_TRUE(desk.figures().has_value());
    const auto& f = *desk.figures();
    EXPECT_DOUBLE_EQ(f.BilledDue, 120);
    EXPECT_DOUBLE_EQ(f.BilledPaid, 10);
    EXPECT_DOUBLE_EQ(f.BilledBalance, 110);
    EXPECT_DOUBLE_EQ(f.PastDue, 70); // invoice 13 is due in January
    EXPECT_DOUBLE_EQ(f.TotalBalance, 110);
    EXPECT_EQ(numbers(desk), QList<int>({11, 12, 13}));
    EXPECT_DOUBLE_EQ(desk.dueDocuments()[1].Balance, 40);

    // The whole contract, then the other customer.
    desk.setClient("");
    EXPECT_EQ(desk.level(), "00");
    EXPECT_EQ(numbers(desk), QList<int>({14, 11, 12, 13}));
    desk.setClient("C2");
    EXPECT_EQ(numbers(desk), QList<int>({14}));
    EXPECT_DOUBLE_EQ(desk.figures()->TotalBalance, 500);
    EXPECT_TRUE(tc().prompt().shown().isEmpty());
}

// 60 pays invoice 11 (30) and 30 of invoice 12 (which owed 40), oldest first: 11 is settled,
// 12 stays open, 13 is not reached; the account is read again afterwards.
TEST_P(PaymentDeskTest, PaymentIsSpreadOldestFirst) {
    PaymentDesk desk(ctx());
    ASSERT_TRUE(desk.setContract("K1"));
    desk.setPayMode("CH");
    desk.setAmount(60);
    desk.setNote("counter");
    ASSERT_TRUE(desk.pay()) << tc().logLines().join('\n').toStdString();
    const int receipt = desk.receiptNo();
    EXPECT_GT(receipt, 0);
    EXPECT_DOUBLE_EQ(desk.allocated(), 60);
    EXPECT_DOUBLE_EQ(desk.unallocated(), 0);
    EXPECT_EQ(paidAndStatus(11), "30 CLOSED");
    EXPECT_EQ(paidAndStatus(12), "40 OPEN");
    EXPECT_EQ(paidAndStatus(13), "0 OPEN");
    EXPECT_EQ(paidAndStatus(14), "0 OPEN");
    EXPECT_EQ(paidAndStatus(15), "0 OPEN");

    auto p = db().query("SELECT ContNo, ClientCode, PaymodCode, PaymType, PaidAmount, PdkCode, "
                        "Cashier, Note FROM Payments WHERE ReceiptNo = ?",
                        {receipt});
    ASSERT_TRUE(p.next());
    EXPECT_EQ(p.value(0).toString() + p.value(1).toString() + p.value(2).toString() +
                  p.value(3).toString(),
              "K1C1CHPM");
    EXPECT_DOUBLE_EQ(p.value(4).toDouble(), 60);
    EXPECT_EQ(p.value(5).toString() + " " + p.value(6).toString() + " " + p.value(7).toString(),
              "PDK01 QZK counter");
    EXPECT_EQ(count("SELECT COUNT(*) FROM Payments"), 1);
    auto ip = db().query(
        "SELECT InvoiceNo, PaidAmount FROM InvoicePayment WHERE ReceiptNo = ? ORDER BY InvoiceNo",
        {receipt});
    QStringList paid;
    while (ip.next())
        paid << ip.value(0).toString() + "=" + QString::number(ip.value(1).toDouble());
    EXPECT_EQ(paid, QStringList({"11=30", "12=30"}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM TmpPaymentAlloc"), 0);

    EXPECT_EQ(numbers(desk), QList<int>({12, 13}));
    EXPECT_DOUBLE_EQ(desk.figures()->BilledBalance, 50);

    ASSERT_EQ(desk.lastDistribution().size(), 2u);
    EXPECT_EQ(desk.lastDistribution()[1].before.InvoiceNo, 12);
    EXPECT_DOUBLE_EQ(desk.lastDistribution()[1].before.Balance, 40);
    EXPECT_DOUBLE_EQ(desk.lastDistribution()[1].amount, 30);
    EXPECT_EQ(desk.advanceNo(), 0);
    EXPECT_TRUE(tc().prompt().shown().isEmpty());

    // The next payment takes the next receipt number and goes on where the last one stopped;
    // what exceeds the invoices is kept as an open advance of that receipt (unreserved), which
    // the account shows as money held for the customer.
    desk.setAmount(100);
    ASSERT_TRUE(desk.pay());
    EXPECT_GT(desk.receiptNo(), receipt);
    EXPECT_DOUBLE_EQ(desk.allocated(), 50);
    EXPECT_DOUBLE_EQ(desk.unallocated(), 50);
    EXPECT_EQ(paidAndStatus(12), "50 CLOSED");
    EXPECT_EQ(paidAndStatus(13), "40 CLOSED");
    const int advance = desk.advanceNo();
    ASSERT_GT(advance, 15);
    auto a = db().query("SELECT InvoiceType, NetAmount, Reserved, Paymt_Status, ContNo, ClientCode "
                        "FROM Invoice_Head WHERE InvoiceNo = ?",
                        {advance});
    ASSERT_TRUE(a.next());
    EXPECT_EQ(QStringList({a.value(0).toString(), QString::number(a.value(1).toDouble()),
                           a.value(2).toString(), a.value(3).toString(), a.value(4).toString(),
                           a.value(5).toString()}),
              QStringList({"AC", "-50", "N", "OPEN", "K1", "C1"}));
    EXPECT_DOUBLE_EQ(db().scalar("SELECT PaidAmount FROM InvoicePayment WHERE InvoiceNo = ? AND "
                                 "ReceiptNo = ?",
                                 {advance, desk.receiptNo()})
                         .toDouble(),
                     50);
    EXPECT_TRUE(desk.dueDocuments().empty());
    EXPECT_DOUBLE_EQ(desk.figures()->TotalBalance, -50);
    EXPECT_EQ(tc().prompt().shown(), QStringList{Msg::text(Msg::AdvanceKept).arg("50").arg(advance)});
}

// Amounts as typed: figures in the workstation's format, rounded to the shop's decimals; what
// is not an amount above 0 is told and pays nothing. A rest under half a unit of the last
// decimal makes no advance.
TEST_P(PaymentDeskTest, TypedAmountsAndTinyRests) {
    ctx().values().DecimalDigits = 2;
    const struct {
        const char* typed;
        bool accepted;
        double amount;
    } cases[] = {{"70.004", true, 70},  {"1,000.5", true, 1000.5}, {"", true, 0},
                 {"-5", false, 0},      {"abc", false, 0},         {"1e400", false, 0},
                 {"0", false, 0}};
    PaymentDesk desk(ctx());
    ASSERT_TRUE(desk.setContract("K1"));
    desk.setPayMode("CH");
    for (const auto& c : cases) {
        tc().prompt().clear();
        EXPECT_EQ(desk.setAmountText(c.typed), c.accepted) << c.typed;
        EXPECT_DOUBLE_EQ(desk.amount(), c.amount) << c.typed;
        EXPECT_EQ(tc().prompt().shown().size(), c.accepted ? 0 : 1) << c.typed;
    }
    tc().prompt().clear();
    ASSERT_TRUE(desk.setAmountText("70.004")); // what C1 owes, and 0.004
    ASSERT_TRUE(desk.pay());
    EXPECT_DOUBLE_EQ(desk.allocated(), 70);
    EXPECT_EQ(desk.advanceNo(), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Invoice_Head WHERE InvoiceType = 'AC'"), 0);
    EXPECT_TRUE(tc().prompt().shown().isEmpty());
}

// Two tills take payments on the same account at once: the invoices are never given more than
// they owe, and together the payments and their advances hold every unit paid.
TEST_P(PaymentDeskTest, TwoTillsPayingOneAccountNeverOverpayAnInvoice) {
    constexpr int kPerTill = 6;
    auto till = [this](const QString& file) {
        TestContext::Detached t(tc(), QDir(tc().folder()).filePath(file));
        t.ctx().values().CurrentPaydesk = "PDK01";
        t.ctx().values().BaseCurr = "XAF";
        int paid = 0;
        for (int i = 0; i < kPerTill; ++i) {
            PaymentDesk desk(t.ctx());
            desk.setContract("K1");
            desk.setPayMode("CH");
            desk.setAmount(25);
            paid += desk.pay() ? 1 : 0;
        }
        return paid;
    };
    auto a = QtConcurrent::run(till, QStringLiteral("till-a.ini"));
    auto b = QtConcurrent::run(till, QStringLiteral("till-b.ini"));
    EXPECT_EQ(a.result() + b.result(), 2 * kPerTill);
    for (int no : {11, 12, 13})
        EXPECT_EQ(paidAndStatus(no), no == 11 ? "30 CLOSED" : no == 12 ? "50 CLOSED" : "40 CLOSED");
    // 300 paid: 110 to the invoices, 190 held as advances.
    EXPECT_DOUBLE_EQ(
        db().scalar("SELECT SUM(PaidAmount) FROM InvoicePayment WHERE InvoiceType <> 'AC'")
            .toDouble(),
        110);
    EXPECT_DOUBLE_EQ(
        db().scalar("SELECT -SUM(NetAmount) FROM Invoice_Head WHERE InvoiceType = 'AC'").toDouble(),
        190);
    EXPECT_DOUBLE_EQ(db().scalar("SELECT SUM(PaidAmount) FROM Payments").toDouble(), 300);
}

// Each refusal is told to the cashier and writes nothing.
TEST_P(PaymentDeskTest, RefusalsAreToldAndWriteNothing) {
    const struct {
        const char* name;
        const char* contract;
        double amount;
        bool cashier;
        Msg::Id told;
    } cases[] = {
        {"unknown contract", "K9", 60, true, Msg::UnknowContractCode},
        {"no amount", "K1", 0, true, Msg::MandatoryFieldMissing},
        {"negative amount", "K1", -60, true, Msg::MandatoryFieldMissing},
        {"not a cashier", "K1", 60, false, Msg::UserNotAllowToCollect},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.cashier)
            db().exec("DELETE FROM PaydeskUser");
        tc().prompt().clear();
        PaymentDesk desk(ctx());
        const bool known = desk.setContract(c.contract);
        EXPECT_EQ(known, QString(c.contract) == "K1");
        if (!known) {
            EXPECT_FALSE(desk.figures().has_value());
            EXPECT_TRUE(desk.dueDocuments().empty());
        }
        desk.setPayMode("CH");
        desk.setAmount(c.amount);
        EXPECT_FALSE(desk.pay());
        EXPECT_TRUE(tc().prompt().shown().contains(Msg::text(c.told)))
            << tc().prompt().shown().join('|').toStdString();
        EXPECT_EQ(desk.receiptNo(), 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM Payments"), 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM InvoicePayment"), 0);
        EXPECT_EQ(paidAndStatus(11), "0 OPEN");
    }
}

// The oldest open document is a billed cash sale without its sale head: raising its paid amount
// fails. The payment row written before is undone with the rest, and the cashier is told.
TEST_P(PaymentDeskTest, FailedSpreadingLeavesNoPayment) {
    invoice(10, "K1", "C1", QDate(2024, 8, 31), 20, 0, "CS");
    PaymentDesk desk(ctx());
    ASSERT_TRUE(desk.setContract("K1"));
    ASSERT_EQ(numbers(desk).value(0), 10);
    desk.setPayMode("CH");
    desk.setAmount(60);
    EXPECT_FALSE(desk.pay());
    EXPECT_EQ(desk.receiptNo(), 0);
    EXPECT_EQ(tc().prompt().shown(), QStringList{Msg::text(Msg::PaymentSaveFailed)});
    EXPECT_EQ(count("SELECT COUNT(*) FROM Payments"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM InvoicePayment"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TmpPaymentAlloc"), 0);
    for (int no : {10, 11, 12})
        EXPECT_EQ(paidAndStatus(no), no == 12 ? "10 OPEN" : "0 OPEN") << no;
    bool logged = false;
    for (const QString& line : tc().logLines())
        logged = logged || line.contains("TMainForm.BtnPaySaveClick");
    EXPECT_TRUE(logged);
}

MERCANTO_BACKENDS(PaymentDeskTest);

} // namespace
