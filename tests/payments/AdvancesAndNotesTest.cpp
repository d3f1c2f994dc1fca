// Advances, deposits and notes on both databases: advances spent on the open invoices oldest
// first, in a defined order, and shrunk or deleted; an advance without a payment link skipped; a
// failure half-way leaving everything as it was; deposits and notes written under drawn numbers,
// all or nothing, and printed.
#include "payments/AdvancesAndNotes.h"
#include "core/Messages.h"
#include "printing/ReportTemplates.h"
#include "support/TestContext.h"

#include <QDir>

namespace {

class AdvancesAndNotesTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        ctx().values().DecimalDigits = 2;
        ctx().values().CurrentPaydesk = "PDK01";
        const QString reports = QDir(tc().folder()).filePath("Reports");
        ReportTemplates::install(reports);
        ctx().values().ReportFolder = reports;
        ctx().reportOutput().mode = ReportOutput::Mode::Pdf;
        ctx().reportOutput().documentsFolder = documents();
    }
    QString documents() { return QDir(tc().folder()).filePath("Documents"); }
    int printed() { return int(QDir(documents()).entryList({"*.pdf"}, QDir::Files).size()); }
    AdvancesAndNotes an() { return AdvancesAndNotes(ctx()); }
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
    // What the receipt gave to the invoice (its InvoicePayment rows).
    double givenBy(int receiptNo, int invoiceNo) {
        return value("SELECT SUM(PaidAmount) FROM InvoicePayment WHERE ReceiptNo = ? AND "
                     "InvoiceNo = ?",
                     {receiptNo, invoiceNo})
            .toDouble();
    }
    bool logHas(const QString& text) {
        for (const QString& line : tc().logLines()) {
            if (line.contains(text))
                return true;
        }
        return false;
    }
    void cashier() {
        db().exec("INSERT INTO Paydesk (PaydeskCode, BranchCode) VALUES ('PDK01', 'DEF')");
        db().exec("INSERT INTO PaydeskUser (PaydeskCode, UserLogin) VALUES ('PDK01', 'QZK')");
    }
    void invoice(int no, const QDate& due, double net, const QString& type = "IS") {
        db().exec("INSERT INTO Invoice_Head (InvoiceNo, SaleRef, InvoiceType, AcctType, ContNo, "
                  "ClientCode, NetAmount, PaidAmount, Valid_Status, Paymt_Status, DueDate) "
                  "VALUES (?, ?, ?, 'AR', 'K1', 'C1', ?, 0, 'CLOSED', 'OPEN', ?)",
                  {no, 1000 + no, type, net, due});
    }
    // An advance of what is left, dated `date`, linked to the receipt that brought it (none when
    // receiptNo is 0).
    void advance(int no, const QDate& date, double left, int receiptNo) {
        db().exec("INSERT INTO Invoice_Head (InvoiceNo, SaleRef, InvoiceType, AcctType, ContNo, "
                  "ClientCode, Assign_Lvl, GrossAmount, NetAmount, PaidAmount, Reserved, "
                  "Paymt_Status, InvoiceDate, DueDate) VALUES (?, ?, 'AC', 'AR', 'K1', 'C1', "
                  "'01', ?, ?, 0, 'N', 'OPEN', ?, ?)",
                  {no, 2000 + no, -left, -left, date, date});
        if (receiptNo <= 0)
            return;
        db().exec("INSERT INTO Payments (ReceiptNo, ContNo, ClientCode, PaymodCode, PaymType, "
                  "PaidAmount) VALUES (?, 'K1', 'C1', 'MM', 'AC', ?)",
                  {receiptNo, left});
        db().exec("INSERT INTO InvoicePayment (InvoiceNo, SaleRef, ReceiptNo, PaidAmount, "
                  "InvoiceType) VALUES (?, ?, ?, ?, 'AC')",
                  {no, 2000 + no, receiptNo, left});
    }
    // What is left of the advance (minus its net amount), checked against its gross amount and
    // its receipt link; -1 when it is gone with its links.
    double leftOf(int no, int receiptNo) {
        auto q =
            db().query("SELECT NetAmount, GrossAmount FROM Invoice_Head WHERE InvoiceNo = ?", {no});
        if (!q.next()) {
            EXPECT_EQ(count("SELECT COUNT(*) FROM InvoicePayment WHERE InvoiceNo = ?", {no}), 0);
            return -1;
        }
        const double net = q.value(0).toDouble();
        EXPECT_DOUBLE_EQ(q.value(1).toDouble(), net);
        q.finish();
        EXPECT_DOUBLE_EQ(givenBy(receiptNo, no), -net) << "advance " << no;
        return -net;
    }
    bool run(const QString& docKind = "INV", const QString& level = "01") {
        return an().AutoACAllocation("K1", "C1", "", docKind, level);
    }
};

// The advance is spent on the open invoices oldest due date first, each InvoicePayment row under
// the advance's receipt, and shrunk to what remains (rounded to the shop's decimals; a rest of
// 0.004 is nothing and the advance goes).
TEST_P(AdvancesAndNotesTest, AdvanceIsSpentOldestInvoiceFirstAndShrunk) {
    struct Case {
        const char* name;
        double advance;
        double left;      // -1: used up and deleted
        double paidNewer; // what the newer invoice (owing 50) receives
        const char* statusNewer;
    };
    const Case cases[] = {
        {"rest stays", 100, 20, 50, "CLOSED"},
        {"used up", 60, -1, 30, "OPEN"},
        {"rounded rest", 80.004, -1, 50, "CLOSED"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().exec("DELETE FROM Invoice_Head");
        db().exec("DELETE FROM InvoicePayment");
        db().exec("DELETE FROM Payments");
        // The newer invoice has the lower number: the due date decides.
        invoice(1, QDate(2024, 2, 1), 50);
        invoice(2, QDate(2024, 1, 1), 30);
        advance(10, QDate(2024, 3, 1), c.advance, 900);
        EXPECT_TRUE(run());
        EXPECT_DOUBLE_EQ(paidOf(2), 30);
        EXPECT_EQ(statusOf(2), "CLOSED");
        EXPECT_DOUBLE_EQ(givenBy(900, 2), 30);
        EXPECT_DOUBLE_EQ(paidOf(1), c.paidNewer);
        EXPECT_DOUBLE_EQ(givenBy(900, 1), c.paidNewer);
        EXPECT_EQ(statusOf(1), c.statusNewer);
        EXPECT_DOUBLE_EQ(leftOf(10, 900), c.left);
        EXPECT_EQ(count("SELECT COUNT(*) FROM TmpPaymentAlloc"), 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM Transactions"), 0);
    }
    EXPECT_TRUE(tc().logLines().isEmpty()) << tc().logLines().join('\n').toStdString();
}

// Two advances are taken oldest first whatever their numbers; the first used up, the second
// pays the rest and keeps what remains; a third is left alone once the invoices are paid. The
// list holds only the open, unreserved advances of the level, in that order.
// Asked after every sale, the open advances of a customer are read through the index of open
// advances, not by walking the customer's invoices (those of the walk-in customer grow all day),
// whatever plan the statement kept prepared gets.
TEST_P(AdvancesAndNotesTest, TheOpenAdvancesAreFoundByTheirIndex) {
    for (int i = 1; i <= 40; ++i)
        invoice(i, QDate(2024, 1, 1), 100);
    advance(100, QDate(2024, 1, 2), 50, 0);
    db().exec("UPDATE Invoice_Head SET Paymt_Status = 'CLOSED' WHERE InvoiceNo <= 30");
    const auto found = an().GetACList("K1", "C1", "", "01");
    ASSERT_TRUE(found.has_value());
    ASSERT_EQ(found->size(), 1u);
    EXPECT_EQ(found->front().InvoiceNo, 100);

    const QString plan = planOf(db(), AdvancesAndNotes::openAdvancesSql(), {"'K1'", "'N'"});
    EXPECT_TRUE(plan.contains("invoice_head_open_advances", Qt::CaseInsensitive))
        << plan.toStdString();
}

TEST_P(AdvancesAndNotesTest, AdvancesAreTakenInADefinedOrder) {
    invoice(1, QDate(2024, 1, 1), 60);
    invoice(2, QDate(2024, 2, 1), 70);
    advance(11, QDate(2024, 3, 1), 50, 901);
    advance(12, QDate(2024, 1, 15), 100, 900);
    advance(13, QDate(2024, 4, 1), 40, 902);
    advance(14, QDate(2024, 1, 1), 500, 903);
    db().exec("UPDATE Invoice_Head SET Reserved = 'Y' WHERE InvoiceNo = 14");

    const auto list = an().GetACList("K1", "C1", "", "01");
    ASSERT_TRUE(list.has_value());
    std::vector<int> order;
    for (const auto& a : *list)
        order.push_back(a.InvoiceNo);
    EXPECT_EQ(order, (std::vector<int>{12, 11, 13}));
    // Contract level takes only the advances assigned at contract level.
    ASSERT_TRUE(an().GetACList("K1", "C1", "", "00").has_value());
    EXPECT_TRUE(an().GetACList("K1", "C1", "", "00")->empty());

    EXPECT_TRUE(run());
    EXPECT_DOUBLE_EQ(givenBy(900, 1), 60);
    EXPECT_DOUBLE_EQ(givenBy(900, 2), 40);
    EXPECT_DOUBLE_EQ(givenBy(901, 2), 30);
    EXPECT_DOUBLE_EQ(paidOf(2), 70);
    EXPECT_EQ(statusOf(2), "CLOSED");
    EXPECT_DOUBLE_EQ(leftOf(12, 900), -1);
    EXPECT_DOUBLE_EQ(leftOf(11, 901), 20);
    EXPECT_DOUBLE_EQ(leftOf(13, 902), 40);
    EXPECT_DOUBLE_EQ(leftOf(14, 903), 500);
}

// An advance without a payment link is never spent against another advance's receipt: it is
// skipped, logged and left as it was, and the next one pays.
TEST_P(AdvancesAndNotesTest, AdvanceWithoutPaymentLinkIsSkippedAndLogged) {
    invoice(1, QDate(2024, 1, 1), 50);
    advance(10, QDate(2024, 1, 1), 100, 0);
    advance(11, QDate(2024, 2, 1), 40, 901);
    int receipt = -5;
    QString payMode = "unset";
    EXPECT_FALSE(an().GetACInvPaymentInfo(10, receipt, payMode));
    EXPECT_EQ(receipt, -5);
    EXPECT_EQ(payMode, "unset");
    EXPECT_TRUE(an().GetACInvPaymentInfo(11, receipt, payMode));
    EXPECT_EQ(receipt, 901);
    EXPECT_EQ(payMode, "MM");

    EXPECT_TRUE(run());
    EXPECT_DOUBLE_EQ(value("SELECT NetAmount FROM Invoice_Head WHERE InvoiceNo = 10").toDouble(),
                     -100);
    EXPECT_DOUBLE_EQ(paidOf(1), 40);
    EXPECT_DOUBLE_EQ(givenBy(901, 1), 40);
    EXPECT_EQ(count("SELECT COUNT(*) FROM InvoicePayment WHERE InvoiceNo = 1"), 1);
    EXPECT_DOUBLE_EQ(leftOf(11, 901), -1);
    EXPECT_TRUE(logHas("UUTils.AutoACAllocation"));
    EXPECT_TRUE(logHas("Advance 10 has no payment link"));
}

// A failure half-way through an advance (its second invoice is a billed cash sale whose cash
// sale is gone), or at its last step, leaves the advance, its link and the invoices as they were
// and no distribution row; so does a document kind without open documents and an unknown level.
TEST_P(AdvancesAndNotesTest, FailureHalfWayLeavesAdvanceAndInvoicesAsTheyWere) {
    invoice(1, QDate(2024, 1, 1), 30);
    invoice(2, QDate(2024, 2, 1), 50, "CS");
    advance(10, QDate(2024, 1, 1), 100, 900);
    struct Case {
        const char* docKind;
        const char* level;
        const char* logged;
    };
    const Case cases[] = {
        {"INV", "01", "UUTils.ACAllocation"},
        {"XYZ", "01", "UUtils.FillPaymentDistribTable"},
        {"INV", "07", "UUtils.GetACList"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.docKind) + "/" + c.level);
        EXPECT_FALSE(run(c.docKind, c.level));
        EXPECT_DOUBLE_EQ(paidOf(1), 0);
        EXPECT_DOUBLE_EQ(paidOf(2), 0);
        EXPECT_EQ(statusOf(1), "OPEN");
        EXPECT_EQ(count("SELECT COUNT(*) FROM InvoicePayment"), 1);
        EXPECT_DOUBLE_EQ(leftOf(10, 900), 100);
        EXPECT_EQ(count("SELECT COUNT(*) FROM TmpPaymentAlloc"), 0);
        EXPECT_TRUE(logHas(c.logged));
    }

    // The last step fails (the paid invoice's status cannot be set) after the invoice was paid
    // and the advance shrunk: both go back.
    db().exec("DELETE FROM Invoice_Head WHERE InvoiceNo = 2");
    if (db().kind() == DbKind::Sqlite) {
        db().exec(
            "CREATE TRIGGER refuse BEFORE UPDATE OF Paymt_Status ON Invoice_Head BEGIN SELECT "
            "RAISE(ABORT, 'refused'); END");
    } else {
        db().exec("CREATE FUNCTION refuse() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION "
                  "'refused'; END $$ LANGUAGE plpgsql");
        db().exec("CREATE TRIGGER refuse BEFORE UPDATE OF Paymt_Status ON Invoice_Head FOR EACH "
                  "ROW EXECUTE FUNCTION refuse()");
    }
    EXPECT_FALSE(run());
    EXPECT_DOUBLE_EQ(paidOf(1), 0);
    EXPECT_EQ(statusOf(1), "OPEN");
    EXPECT_EQ(count("SELECT COUNT(*) FROM InvoicePayment"), 1);
    EXPECT_DOUBLE_EQ(leftOf(10, 900), 100);
    EXPECT_TRUE(logHas("refused"));
    db().exec("DROP TRIGGER refuse" +
              QString(db().kind() == DbKind::Postgres ? " ON Invoice_Head" : ""));
    EXPECT_TRUE(run());
    EXPECT_DOUBLE_EQ(paidOf(1), 30);
    EXPECT_DOUBLE_EQ(leftOf(10, 900), 70);
}

// A deposit is written under a drawn invoice number at the customer's level, "AP" and closed
// when paid in full, "AR" and open otherwise, without a payment row, and printed.
TEST_P(AdvancesAndNotesTest, DepositInvoiceIsRecordedWithItsNumber) {
    struct Case {
        double paid;
        const char* acctType;
        const char* status;
    };
    const Case cases[] = {{200, "AP", "CLOSED"}, {120, "AR", "OPEN"}};
    int previous = 0;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paid);
        bool ok = true;
        int no = -1;
        an().SaveDepositInvoice(700 + n, "DP", "K1", ok, no, c.paid, 200, "CLOSED", "MM",
                                QDate(2024, 12, 31), "", "C1");
        ++n;
        ASSERT_TRUE(ok);
        EXPECT_GT(no, previous);
        previous = no;
        auto q = db().query("SELECT InvoiceType, AcctType, Paymt_Status, Assign_Lvl, Note, "
                            "NetAmount, GrossAmount, PaidAmount, SaleRef FROM Invoice_Head "
                            "WHERE InvoiceNo = ?",
                            {no});
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), "DP");
        EXPECT_EQ(q.value(1).toString(), c.acctType);
        EXPECT_EQ(q.value(2).toString(), c.status);
        EXPECT_EQ(q.value(3).toString(), "01");
        EXPECT_EQ(q.value(4).toString(), "Deposit");
        EXPECT_DOUBLE_EQ(q.value(5).toDouble(), 200);
        EXPECT_DOUBLE_EQ(q.value(6).toDouble(), 200);
        EXPECT_DOUBLE_EQ(q.value(7).toDouble(), c.paid);
        EXPECT_EQ(q.value(8).toInt(), 700 + n - 1);
        EXPECT_EQ(printed(), n);
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM Payments"), 0);
    EXPECT_TRUE(tc().logLines().isEmpty()) << tc().logLines().join('\n').toStdString();
}

// A credit note is a negative invoice with its "CN" payment under a drawn receipt number, its
// receipt printed; a debit note an invoice the customer owes, printed. Both or neither: a note
// that cannot be written leaves no payment, and a user who may not collect payments is refused
// before anything is written.
TEST_P(AdvancesAndNotesTest, CreditAndDebitNotesAreRecordedWithTheirNumbers) {
    cashier();
    int creditNo = 0;
    int receipt = -1;
    ASSERT_TRUE(an().SaveCreditDebitNote("CN", "K1", "C1", 0, 25, creditNo, 801, "CLOSED", "XAF",
                                         "broken handset", "MM", QDate(2024, 12, 31), receipt));
    EXPECT_GT(creditNo, 0);
    EXPECT_GT(receipt, 0);
    auto q = db().query("SELECT NetAmount, GrossAmount, COALESCE(InvoiceType, ''), AcctType, "
                        "Note FROM Invoice_Head WHERE InvoiceNo = ?",
                        {creditNo});
    ASSERT_TRUE(q.next());
    EXPECT_DOUBLE_EQ(q.value(0).toDouble(), -25);
    EXPECT_DOUBLE_EQ(q.value(1).toDouble(), -25);
    EXPECT_EQ(q.value(2).toString(), "");
    EXPECT_EQ(q.value(3).toString(), "AR");
    EXPECT_EQ(q.value(4).toString(), "broken handset");
    q.finish();
    q = db().query("SELECT AllocType, COALESCE(PaymType, ''), PaidAmount, HandedAmt, Note, "
                   "PdkCode, PdkBranch, Cashier, CurrencyCode, ContNo, ClientCode "
                   "FROM Payments WHERE ReceiptNo = ?",
                   {receipt});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "CN");
    EXPECT_EQ(q.value(1).toString(), "");
    EXPECT_DOUBLE_EQ(q.value(2).toDouble(), 25);
    EXPECT_DOUBLE_EQ(q.value(3).toDouble(), 25);
    EXPECT_EQ(q.value(4).toString(), "Credit Note: broken handset");
    EXPECT_EQ(q.value(5).toString(), "PDK01");
    EXPECT_EQ(q.value(6).toString(), "DEF");
    EXPECT_EQ(q.value(7).toString(), "QZK");
    EXPECT_EQ(q.value(8).toString(), "XAF");
    EXPECT_EQ(q.value(9).toString(), "K1");
    EXPECT_EQ(q.value(10).toString(), "C1");
    q.finish();
    EXPECT_EQ(printed(), 1);

    int debitNo = 0;
    int unused = -1;
    ASSERT_TRUE(an().SaveCreditDebitNote("DN", "K1", "C1", 0, 40, debitNo, 802, "CLOSED", "XAF",
                                         "late fee", "MM", QDate(2024, 12, 31), unused));
    EXPECT_GT(debitNo, creditNo);
    EXPECT_EQ(unused, -1);
    EXPECT_DOUBLE_EQ(
        value("SELECT NetAmount FROM Invoice_Head WHERE InvoiceNo = ?", {debitNo}).toDouble(), 40);
    EXPECT_EQ(
        value("SELECT InvoiceType FROM Invoice_Head WHERE InvoiceNo = ?", {debitNo}).toString(),
        "DN");
    EXPECT_EQ(count("SELECT COUNT(*) FROM Payments"), 1);
    EXPECT_EQ(printed(), 2);
    EXPECT_TRUE(tc().prompt().shown().isEmpty());

    // A number already taken: nothing written, no payment, the user told.
    int taken = debitNo;
    int noReceipt = -1;
    EXPECT_FALSE(an().SaveCreditDebitNote("CN", "K1", "C1", 0, 10, taken, 803, "CLOSED", "XAF", "",
                                          "MM", QDate(2024, 12, 31), noReceipt));
    EXPECT_EQ(noReceipt, -1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Payments"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Invoice_Head"), 2);
    EXPECT_EQ(tc().prompt().shown(), QStringList{Msg::text(Msg::SaleSaveFailed)});
    EXPECT_TRUE(logHas("UUtils.SaveCreditDebitNote"));

    // No cashier: refused before anything is written.
    tc().prompt().clear();
    db().exec("DELETE FROM PaydeskUser");
    int refusedNo = 0;
    EXPECT_FALSE(an().SaveCreditDebitNote("CN", "K1", "C1", 0, 10, refusedNo, 804, "CLOSED", "XAF",
                                          "", "MM", QDate(2024, 12, 31), noReceipt));
    EXPECT_EQ(refusedNo, 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Invoice_Head"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Payments"), 1);
    EXPECT_EQ(tc().prompt().shown(), QStringList{Msg::text(Msg::UserNotAllowToCollect)});
    EXPECT_EQ(printed(), 2);
}

// The payment of a credit note on its own: written under a drawn receipt by a cashier; an amount
// of 0 writes nothing, and a user who may not collect is told; neither touches OK nor ReceiptNo.
TEST_P(AdvancesAndNotesTest, CreditNotePaymentNeedsACashierAndAnAmount) {
    struct Case {
        bool cashier;
        double amount;
        bool written;
        QStringList shown;
    };
    const Case cases[] = {
        {false, 10, false, {Msg::text(Msg::UserNotAllowToCollect)}},
        {true, 0, false, {}},
        {true, 10, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        tc().prompt().clear();
        db().exec("DELETE FROM PaydeskUser");
        db().exec("DELETE FROM Paydesk");
        if (c.cashier)
            cashier();
        bool ok = true;
        int receipt = -1;
        an().SaveCreditNotePayment("K1", "C1", ok, receipt, c.amount, c.amount, "back", "XAF", "MM",
                                   QDate(2024, 12, 31));
        EXPECT_TRUE(ok);
        EXPECT_EQ(receipt > 0, c.written);
        EXPECT_EQ(count("SELECT COUNT(*) FROM Payments WHERE AllocType = 'CN'"), c.written ? 1 : 0);
        EXPECT_EQ(tc().prompt().shown(), c.shown);
    }
}

MERCANTO_BACKENDS(AdvancesAndNotesTest);

} // namespace
