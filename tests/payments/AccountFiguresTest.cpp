/*
 * Checks AccountFigures against a fixed set of day cash sales and invoices, on the backends
 * MERCANTO_BACKENDS lists. It covers the eight account figures at contract, customer and
 * service-number level, with and without a period, and the open documents it lists and their
 * order. It also checks the failures it logs instead of returning a figure, and that codes reach
 * the database as bound values matched case for case. Each test builds its own AccountFigures over
 * the fixture's context and, where it expects success, checks that the log stayed empty.
 */
#include "payments/AccountFigures.h"
#include "support/TestContext.h"

#include <QSqlQuery>

namespace {

using Infos = AccountFigures::AccountInfos;

// Builds a day of December 2024, the month in which all the fixture's sales and most of its
// invoices fall.
QDate dec(int day) {
    return QDate(2024, 12, day);
}

// Today is 31/12/2024 (the test clock). Contract CT1 has the customers CL1 (service numbers S1
// and S2) and CL2 (S3); CT2 is another contract. Rows go in an order unlike any expected one.
class AccountFiguresTest : public DbTest {
protected:
    // Returns before inserting anything when the backend is skipped.
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        // Only CLOSED, unbilled sales count as unbilled: at contract level refs 2, 3, 8, 1 and 4
        // give due 250+70+30+100+0.3 = 450.3 and paid 0+70+10+40+0.3 = 120.3, while ref 5
        // (billed), ref 6 (PENDING) and ref 7 (CT2) are left out.
        const struct {
            int ref;
            QDate date;
            const char* cont;
            const char* client;
            double net;
            double paid;
            const char* valid;
            const char* billed;
        } sales[] = {
            {2, dec(20), "CT1", "CL2", 250, 0, "CLOSED", "NO"},
            {3, dec(10), "CT1", "CL1", 70, 70, "CLOSED", "NO"}, // paid
            {8, dec(2), "CT1", "CL2", 30, 10, "CLOSED", "NO"},
            {1, dec(2), "CT1", "CL1", 100, 40, "CLOSED", "NO"},
            {4, dec(5), "CT1", "CL1", 0.1 + 0.2, 0.3, "CLOSED", "NO"}, // paid, up to binary noise
            {5, dec(15), "CT1", "CL1", 500, 500, "CLOSED", "YES"},     // billed: its invoice counts
            {6, dec(3), "CT1", "CL1", 999, 999, "PENDING", "NO"},      // not validated
            {7, dec(1), "CT2", "CL1", 1000, 0, "CLOSED", "NO"},
        };
        for (const auto& s : sales)
            db().exec(
                "INSERT INTO DayCshSale_Head (SaleDate, SaleRef, ContNo, ClientCode, "
                "NetAmount, PaidAmount, Valid_Status, Billed) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                {s.date, s.ref, s.cont, s.client, s.net, s.paid, s.valid, s.billed});

        // Only CT1's validated AR invoices other than proforma 105 count as billed; at contract
        // level that is 111, 110, 104, 102, 101, 103 and advance 106, net
        // 40+120+50+300+1000+200-80 = 1630, paid 20+100+400+200 = 720.
        const struct {
            int no;
            const char* type;
            const char* acct;
            const char* cont;
            const char* client;
            const char* serv;
            QDate date;
            double net;
            double paid;
            const char* valid;
            const char* status;
            QDate due;
        } invoices[] = {
            {111, "IS", "AR", "CT1", "CL1", "S1", dec(31), 40, 0, "CLOSED", "OPEN",
             QDate(2025, 1, 1)}, // due tomorrow
            {110, "IS", "AR", "CT1", "CL2", "S3", QDate(2024, 11, 15), 120, 20, "CLOSED", "OPEN",
             dec(30)},
            {104, "DN", "AR", "CT1", "CL1", "S1", dec(31), 50, 0, "CLOSED", "OPEN",
             dec(31)}, // due today
            {102, "IS", "AR", "CT1", "CL1", "S2", dec(20), 300, 100, "CLOSED", "OPEN", dec(30)},
            {101, "IS", "AR", "CT1", "CL1", "S1", QDate(2024, 11, 1), 1000, 400, "CLOSED", "OPEN",
             dec(1)},
            {103, "IS", "AR", "CT1", "CL2", "S3", dec(1), 200, 200, "CLOSED", "CLOSED", dec(15)},
            {105, "PF", "AR", "CT1", "CL1", "S1", QDate(2024, 11, 1), 5000, 0, "CLOSED", "OPEN",
             QDate(2024, 11, 15)},
            {106, "AC", "AR", "CT1", "CL1", "S1", dec(10), -80, 0, "CLOSED", "OPEN",
             dec(10)}, // an advance: a credit of the customer
            {107, "IS", "AP", "CT1", "CL1", "S1", QDate(2024, 11, 1), 700, 0, "CLOSED", "OPEN",
             QDate(2024, 11, 30)},
            {108, "IS", "AR", "CT1", "CL1", "S1", QDate(2024, 11, 1), 900, 900, "PENDING", "CLOSED",
             QDate(2024, 11, 30)},
            {109, "IS", "AR", "CT2", "CL1", "S1", QDate(2024, 11, 1), 3000, 0, "CLOSED", "OPEN",
             QDate(2024, 11, 30)},
        };
        // Each invoice's SaleRef is 1000 plus its number, which the open-document test checks
        // back.
        for (const auto& i : invoices)
            db().exec("INSERT INTO Invoice_Head (InvoiceNo, SaleRef, InvoiceType, AcctType, "
                      "ContNo, ClientCode, ServNumber, InvoiceDate, NetAmount, PaidAmount, "
                      "Valid_Status, Paymt_Status, DueDate) "
                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                      {i.no, 1000 + i.no, i.type, i.acct, i.cont, i.client, i.serv, i.date, i.net,
                       i.paid, i.valid, i.status, i.due});
    }
    // Built over the fixture's context; a Variance set on that context after construction still
    // reaches this instance, as the open-document test relies on.
    AccountFigures figures() { return AccountFigures(ctx()); }
};

// Exact comparisons: a figure keeps no binary noise of its sums.
void expectInfos(const std::optional<Infos>& got, const Infos& want) {
    // A fatal failure here only leaves this helper; the caller goes on with its next case.
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->UnbilledDue, want.UnbilledDue) << "UnbilledDue";
    EXPECT_EQ(got->UnbilledPaid, want.UnbilledPaid) << "UnbilledPaid";
    EXPECT_EQ(got->UnbilledBalance, want.UnbilledBalance) << "UnbilledBalance";
    EXPECT_EQ(got->BilledDue, want.BilledDue) << "BilledDue";
    EXPECT_EQ(got->BilledPaid, want.BilledPaid) << "BilledPaid";
    EXPECT_EQ(got->BilledBalance, want.BilledBalance) << "BilledBalance";
    EXPECT_EQ(got->PastDue, want.PastDue) << "PastDue";
    EXPECT_EQ(got->TotalBalance, want.TotalBalance) << "TotalBalance";
}

TEST_P(AccountFiguresTest, TheEightFiguresAtEachLevelWithAndWithoutAPeriod) {
    // The customer and service number are always given: the level alone decides what counts.
    // Past due is what remains to pay of the open invoices due by today, whatever the period.
    const struct {
        const char* label;
        const char* level;
        // A period filters sales by sale date and invoices by invoice date: dec(5) to dec(20)
        // keeps sales 2, 3 and 4 (320.3 due) and invoices 102 and 106 (300 - 80 = 220), while past
        // due stays 870.
        QDate from;
        QDate to;
        // At contract level past due is 104 (50) + 102 (200) + 101 (600) + advance 106 (-80) =
        // 870, with 111 due tomorrow left out; the total is the unbilled balance plus the billed
        // balance, 330 + 910 = 1240, with past due not added.
        Infos want; // unbilled due/paid/balance, billed due/paid/balance, past due, total
    } cases[] = {
        {"contract", "00", {}, {}, {450.3, 120.3, 330, 1630, 720, 910, 870, 1240}},
        {"customer", "01", {}, {}, {170.3, 110.3, 60, 1310, 500, 810, 770, 870}},
        {"service number: no unbilled sales", "02", {}, {}, {0, 0, 0, 1010, 400, 610, 570, 610}},
        {"contract, period", "00", dec(5), dec(20), {320.3, 70.3, 250, 220, 100, 120, 870, 370}},
        {"customer, period", "01", dec(5), dec(20), {70.3, 70.3, 0, 220, 100, 120, 770, 120}},
        {"service number, period", "02", dec(5), dec(20), {0, 0, 0, -80, 0, -80, 570, -80}},
        {"contract, from a date on", "00", dec(21), {}, {0, 0, 0, 90, 0, 90, 870, 90}},
        {"contract, up to a date",
         "00",
         {},
         QDate(2024, 11, 30),
         {0, 0, 0, 1120, 420, 700, 870, 700}},
    };
    AccountFigures f = figures();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // An open end is an invalid QDate; the call without a period is used only when both ends
        // are invalid.
        const bool period = c.from.isValid() || c.to.isValid();
        expectInfos(period ? f.GetOwnerPeriodAccountInfos("CT1", "CL1", "S1", c.from, c.to, c.level)
                           : f.GetOwnerAccountInfos("CT1", "CL1", "S1", c.level),
                    c.want);
        // GetOwnerBalance takes the period dates directly and must match the total of whichever
        // figures call applied.
        EXPECT_EQ(f.GetOwnerBalance("CT1", "CL1", "S1", c.level, c.from, c.to),
                  c.want.TotalBalance);

        // The sums one by one give the same figures.
        const auto unbilled = f.GetOwnerUnbilledSalesAmt("CT1", "CL1", c.level, c.from, c.to);
        ASSERT_TRUE(unbilled.has_value());
        EXPECT_EQ(unbilled->Due, c.want.UnbilledDue);
        EXPECT_EQ(unbilled->Paid, c.want.UnbilledPaid);
        const auto billed = f.GetOwnerInvoicesAmt("CT1", "CL1", "S1", c.level, c.from, c.to);
        ASSERT_TRUE(billed.has_value());
        EXPECT_EQ(billed->Due, c.want.BilledDue);
        EXPECT_EQ(billed->Paid, c.want.BilledPaid);
        // Past due takes no period, so it is the same for every case of one level.
        const auto pastDue = f.GetOwnerPasInvoiceAmt("CT1", "CL1", "S1", c.level);
        ASSERT_TRUE(pastDue.has_value());
        // The difference is formed here, so it is compared within EXPECT_DOUBLE_EQ's tolerance
        // rather than exactly.
        EXPECT_DOUBLE_EQ(pastDue->Due - pastDue->Paid, c.want.PastDue);
    }
    // Every call above succeeded, so any log line means some call took an error path.
    EXPECT_TRUE(tc().logLines().isEmpty()) << tc().logLines().join('\n').toStdString();
}

TEST_P(AccountFiguresTest, ACustomerWithNothingHasZerosAndNoOpenDocuments) {
    AccountFigures f = figures();
    // CT9 has no rows, so at every level each figure is zero and each list is present but empty.
    for (const char* level : {"00", "01", "02"}) {
        SCOPED_TRACE(level);
        expectInfos(f.GetOwnerAccountInfos("CT9", "CL1", "S1", level), Infos{});
        EXPECT_EQ(f.GetOwnerBalance("CT9", "CL1", "S1", level), 0.0);
        const auto invoices = f.GetDueInvoices("CT9", "CL1", "S1", {}, "AR", "INV", level);
        ASSERT_TRUE(invoices.has_value());
        EXPECT_TRUE(invoices->empty());
    }
    // Day cash sales are listed only at levels 00 and 01; CSH at level 02 is an unlisted
    // combination and fails.
    for (const char* level : {"00", "01"}) {
        const auto sales = f.GetDueInvoices("CT9", "CL1", {}, {}, "AR", "CSH", level);
        ASSERT_TRUE(sales.has_value());
        EXPECT_TRUE(sales->empty());
    }
    EXPECT_TRUE(tc().logLines().isEmpty()) << tc().logLines().join('\n').toStdString();
}

// Collects InvoiceNo for invoice lists and SaleRef for day cash sale lists, whose InvoiceNo is -1.
QList<int> numbersOf(const std::vector<AccountFigures::DueDocument>& documents, bool invoices) {
    QList<int> numbers;
    for (const auto& d : documents)
        numbers << (invoices ? d.InvoiceNo : d.SaleRef);
    return numbers;
}

TEST_P(AccountFiguresTest, OpenDocumentsComeOldestDueFirstThenByNumber) {
    AccountFigures f = figures();
    // Open receivable invoices of the contract: never the proforma, the advance, the payable
    // invoice, the settled ones or another contract's. Equal due dates go by invoice number.
    const auto invoices = f.GetDueInvoices("CT1", "CL1", "S1", {}, "AR", "INV", "00");
    ASSERT_TRUE(invoices.has_value());
    const struct {
        int no;
        const char* type;
        QDate due;
        double net;
        double paid;
        double balance;
    } wantInvoices[] = {
        {101, "IS", dec(1), 1000, 400, 600},       {102, "IS", dec(30), 300, 100, 200},
        {110, "IS", dec(30), 120, 20, 100},        {104, "DN", dec(31), 50, 0, 50},
        {111, "IS", QDate(2025, 1, 1), 40, 0, 40},
    };
    // The size is checked fatally first, so the indexed loop never reads past either array.
    ASSERT_EQ(invoices->size(), std::size(wantInvoices));
    for (size_t i = 0; i < invoices->size(); ++i) {
        const auto& got = (*invoices)[i];
        const auto& want = wantInvoices[i];
        SCOPED_TRACE(want.no);
        EXPECT_EQ(got.InvoiceNo, want.no);
        EXPECT_EQ(got.SaleRef, 1000 + want.no);
        EXPECT_EQ(got.InvoiceType, want.type);
        EXPECT_EQ(got.DueDate, want.due);
        EXPECT_EQ(got.NetAmount, want.net);
        EXPECT_EQ(got.PaidAmount, want.paid);
        EXPECT_EQ(got.Balance, want.balance);
    }

    // Unbilled day cash sales still owing, by sale date then reference: not the one paid up to
    // binary noise, not the billed one. They carry no invoice yet.
    const auto sales = f.GetDueInvoices("CT1", "CL1", {}, {}, {}, "CSH", "00");
    // Sale 4's balance, 0.3 less (0.1 + 0.2), is binary noise and not a debt; sales 1 and 8 share
    // dec(2), so reference 1 comes first.
    ASSERT_TRUE(sales.has_value());
    const struct {
        int ref;
        QDate date;
        double net;
        double paid;
        double balance;
    } wantSales[] = {{1, dec(2), 100, 40, 60}, {8, dec(2), 30, 10, 20}, {2, dec(20), 250, 0, 250}};
    ASSERT_EQ(sales->size(), std::size(wantSales));
    for (size_t i = 0; i < sales->size(); ++i) {
        const auto& got = (*sales)[i];
        const auto& want = wantSales[i];
        SCOPED_TRACE(want.ref);
        EXPECT_EQ(got.SaleRef, want.ref);
        // A sale has no invoice yet, so it carries InvoiceNo -1 and the fixed type CS.
        EXPECT_EQ(got.InvoiceNo, -1);
        EXPECT_EQ(got.InvoiceType, "CS");
        EXPECT_EQ(got.DueDate, want.date);
        EXPECT_EQ(got.NetAmount, want.net);
        EXPECT_EQ(got.PaidAmount, want.paid);
        EXPECT_EQ(got.Balance, want.balance);
    }

    // Narrower levels, the invoice-type filter and the account type.
    const struct {
        const char* kind;
        const char* level;
        const char* type;
        const char* acct;
        QList<int> want; // invoice numbers, or sale references of day cash sales
    } cases[] = {
        {"INV", "01", "", "AR", {101, 102, 104, 111}},
        {"INV", "02", "", "AR", {101, 104, 111}},
        {"INV", "00", "DN", "AR", {104}},
        {"INV", "00", "", "AP", {107}},
        {"CSH", "01", "", "", {1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.level + " " + c.type + " " + c.acct);
        const auto got = f.GetDueInvoices("CT1", "CL1", "S1", c.type, c.acct, c.kind, c.level);
        ASSERT_TRUE(got.has_value());
        // Comparing the kind with AccountFigures::Invoices decides whether invoice numbers or sale
        // references are collected; at level 01 CL1 gets 101, 102, 104 and 111, since 110 belongs
        // to CL2.
        EXPECT_EQ(numbersOf(*got, QLatin1String(c.kind) == AccountFigures::Invoices), c.want);
    }

    // A balance within the shop's variance counts as settled.
    ctx().values().Variance = 25;
    const auto beyondVariance = f.GetDueInvoices("CT1", "CL1", {}, {}, {}, "CSH", "00");
    ASSERT_TRUE(beyondVariance.has_value());
    EXPECT_EQ(numbersOf(*beyondVariance, false), (QList<int>{1, 2}));
    EXPECT_TRUE(tc().logLines().isEmpty()) << tc().logLines().join('\n').toStdString();
}

TEST_P(AccountFiguresTest, UnknownLevelsKindsAndRefusedStatementsGiveNoFigure) {
    AccountFigures f = figures();
    // Counts the log lines expected so far, so each failure must add exactly one line, and that
    // last line must name the method that logged it.
    int lines = 0;
    // Each failure is one line of the log, naming where it happened.
    auto expectLogged = [&](const char* location) {
        const QStringList log = tc().logLines();
        ASSERT_EQ(log.size(), ++lines);
        EXPECT_TRUE(log.last().contains(QLatin1String(location))) << log.last().toStdString();
    };

    EXPECT_FALSE(f.GetOwnerAccountInfos("CT1", "CL1", "S1", "03").has_value());
    expectLogged("UUtils.GetOwnerAccountInfos");
    // Without a period GetOwnerBalance fails through GetOwnerAccountInfos and logs under that
    // name; with a period it logs under GetOwnerPeriodAccountInfos, as seen after the table is
    // dropped.
    EXPECT_FALSE(f.GetOwnerBalance("CT1", "CL1", "S1", "").has_value());
    expectLogged("UUtils.GetOwnerAccountInfos");
    EXPECT_FALSE(f.GetOwnerUnbilledSalesAmt("CT1", "CL1", "1").has_value());
    expectLogged("UUtils.GetOwnerUnbilledSalesAmt");

    const struct {
        const char* kind;
        const char* level;
    } unlisted[] = {{"CSH", "02"}, {"INV", "03"}, {"inv", "00"}, {"ADV", "00"}};
    // Lowercase inv and ADV are unknown kinds, CSH has no service-number level and 03 is no level;
    // each gives empty SQL text and no list.
    for (const auto& c : unlisted) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.level);
        EXPECT_TRUE(
            f.GetDueInvoiceSqlText("CT1", "CL1", "S1", {}, "AR", c.kind, c.level).isEmpty());
        EXPECT_FALSE(f.GetDueInvoices("CT1", "CL1", "S1", {}, "AR", c.kind, c.level).has_value());
        expectLogged("UUtils.GetDueInvoices");
    }

    // A statement the database refuses gives no figure, never a zero part of the balance.
    db().exec("DROP TABLE Invoice_Head");
    EXPECT_FALSE(f.GetOwnerAccountInfos("CT1", "CL1", "S1", "00").has_value());
    expectLogged("UUtils.GetOwnerAccountInfos");
    EXPECT_FALSE(f.GetOwnerBalance("CT1", "CL1", "S1", "00", dec(1), dec(31)).has_value());
    expectLogged("UUtils.GetOwnerPeriodAccountInfos");
    EXPECT_FALSE(f.GetOwnerInvoicesAmt("CT1", "CL1", "S1", "00").has_value());
    expectLogged("UUtils.GetOwnerInvoicesAmt");
    EXPECT_FALSE(f.GetDueInvoices("CT1", "CL1", "S1", {}, "AR", "INV", "00").has_value());
    expectLogged("UUtils.GetDueInvoices");
    EXPECT_TRUE(f.GetOwnerUnbilledSalesAmt("CT1", "CL1", "00").has_value());
    EXPECT_EQ(tc().logLines().size(), lines);
}

TEST_P(AccountFiguresTest, CodesAreMatchedExactlyAndBoundAsValues) {
    // The codes carry quotes, so any code pasted into the SQL text would break or change the
    // statement.
    db().exec("INSERT INTO DayCshSale_Head (SaleDate, SaleRef, ContNo, ClientCode, NetAmount, "
              "PaidAmount, Valid_Status, Billed) VALUES (?, 20, ?, ?, 100, 0, 'CLOSED', 'NO')",
              {dec(30), "O'Hara", "K'1"});
    db().exec("INSERT INTO Invoice_Head (InvoiceNo, SaleRef, InvoiceType, AcctType, ContNo, "
              "ClientCode, ServNumber, InvoiceDate, NetAmount, PaidAmount, Valid_Status, "
              "Paymt_Status, DueDate) VALUES "
              "(201, 1201, 'IS', 'AR', ?, ?, ?, ?, 10, 0, 'CLOSED', 'OPEN', ?), "
              "(202, 1202, 'IS', 'AR', ?, ?, ?, ?, 40, 0, 'CLOSED', 'OPEN', ?)",
              {"O'Hara", "K'1", "S'1", dec(30), dec(30), "o'hara", "k'1", "s'1", dec(30), dec(30)});
    AccountFigures f = figures();

    const struct {
        const char* cont;
        const char* client;
        const char* serv;
        const char* level;
        double total;
    } cases[] = {
        {"O'Hara", "K'1", "S'1", "02", 10},
        {"O'Hara", "K'1", "S'1", "01", 110},
        {"o'hara", "k'1", "s'1", "02", 40},
        {"o'hara", "K'1", "S'1", "01", 0}, // one customer's code, another contract's
        {"x' OR '1'='1", "K'1", "S'1", "00", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.cont) + " " + c.level);
        EXPECT_EQ(f.GetOwnerBalance(c.cont, c.client, c.serv, c.level), c.total);
    }

    // The statement holds placeholders only; its caller binds the values.
    const auto s = f.GetDueInvoiceSqlText("O'Hara", "K'1", "S'1", "IS", "AR", "INV", "02");
    EXPECT_FALSE(s.text.contains('\'')) << s.text.toStdString();
    // The text holds no quote character and one placeholder per bind, so the codes can reach the
    // database only through the binds.
    EXPECT_EQ(s.text.count('?'), s.binds.size());
    EXPECT_TRUE(s.binds.contains(QVariant(QStringLiteral("O'Hara"))));
    QSqlQuery q = db().query(s.text, s.binds);
    ASSERT_TRUE(q.next());
    // Only 201 matches; 202 differs from it in case.
    EXPECT_EQ(q.value(0).toInt(), 201);
    EXPECT_FALSE(q.next());

    const auto lower = f.GetDueInvoices("o'hara", "k'1", "s'1", {}, "AR", "INV", "02");
    ASSERT_TRUE(lower.has_value());
    EXPECT_EQ(numbersOf(*lower, true), QList<int>{202});
    // The account type is matched case for case too, so ar finds nothing.
    const auto lowerCaseType = f.GetDueInvoices("o'hara", "k'1", "s'1", {}, "ar", "INV", "02");
    ASSERT_TRUE(lowerCaseType.has_value());
    EXPECT_TRUE(lowerCaseType->empty());
    const auto sales = f.GetDueInvoices("O'Hara", "K'1", {}, {}, {}, "CSH", "01");
    ASSERT_TRUE(sales.has_value());
    EXPECT_EQ(numbersOf(*sales, false), QList<int>{20});
    EXPECT_TRUE(tc().logLines().isEmpty()) << tc().logLines().join('\n').toStdString();
}

// Runs each TEST_P of the fixture once for every backend the macro lists.
MERCANTO_BACKENDS(AccountFiguresTest);

} // namespace
