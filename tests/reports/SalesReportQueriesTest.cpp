// The statements of the sales reports on both databases, over one known data set: which rows
// each combination of criteria lists, in which order, and the three totals of the same rows.
// A customer code with a quote in it is found like any other, so values reach the database
// bound, never spliced into the text.
#include "reports/SalesReportQueries.h"
#include "support/TestContext.h"

#include <QSqlRecord>

#include <map>

namespace {

using Statement = SalesReportQueries::Statement;
using Q = SalesReportQueries;

// The report period is all of March 2024. kBefore and kAfter are the days on either side of it, so
// rows dated on them show whether both ends of the period are inclusive and whether anything
// beyond them leaks in.
const QDate kFrom(2024, 3, 1);
const QDate kTo(2024, 3, 31);
const QDate kBefore(2024, 2, 29);
const QDate kAfter(2024, 4, 1);
// Because of the quote, any statement that put this value into its text would break or fail to
// match. It is also the customer in cases of every list below, so each kind of query is checked
// with it.
const QString kQuoted = QStringLiteral("O'BRIEN"); // the customer of contract CT2

// One Invoice_Head row as SetUp inserts it. saleRef, not the invoice number, links it to its lines
// in kLines. gross, net and paid are the three sums that the invoice list's totals are compared
// with.
struct Invoice {
    int no;
    int saleRef;
    const char* type;
    const char* contract;
    const char* customer;
    const char* serviceNo;
    const char* agent;
    QDate date;
    const char* status;
    double gross, net, paid;
};
// One Invoice_Det row, tied to its invoice only through saleRef. invoiceOfRef maps it back to the
// invoice number that the statement lists.
struct Line {
    int saleRef;
    const char* product;
    int quantity;
    double gross, net;
};
// One cash sale head, inserted into either CashSales_Head or DayCshSale_Head. For day sales the
// billed flag decides whether the unbilled view may show the row.
struct CashSale {
    int saleRef;
    const char* contract;
    const char* customer;
    const char* validStatus;
    const char* billed;
    QDate date;
    double gross, net, paid;
};

// Two customers, each with one contract; two agents; every kind of invoice; the period's first
// and last days inside, the days around it outside.
const Invoice kInvoices[] = {
    {101, 1, "IS", "CT1", "C1", "S1", "AGT1", kFrom, "OPEN", 120, 108, 0},
    {102, 2, "CS", "CT1", "C1", "S1", "AGT2", QDate(2024, 3, 10), "CLOSED", 10, 9, 9},
    {103, 3, "PF", "CT1", "C1", "S1", "AGT1", QDate(2024, 3, 12), "OPEN", 200, 180, 0},
    {104, 4, "DN", "CT2", "O'BRIEN", "S2", "AGT1", QDate(2024, 3, 15), "OPEN", 5, 5, 0},
    {105, 5, "IS", "CT2", "O'BRIEN", "S2", "AGT2", QDate(2024, 3, 20), "CLOSED", 330, 300, 300},
    {106, 6, "CS", "CT2", "O'BRIEN", "S3", "AGT1", kTo, "OPEN", 10, 10, 4},
    {107, 7, "IS", "CT1", "C1", "S1", "AGT1", kBefore, "OPEN", 1000, 1000, 0},
    {108, 8, "CS", "CT2", "O'BRIEN", "S2", "AGT2", kAfter, "CLOSED", 2000, 2000, 2000},
};
// Sale references 1 and 5 carry two lines each, so invoices 101 and 105 give two statement rows
// apiece. References 7 and 8 belong to the invoices dated outside the period.
const Line kLines[] = {
    {1, "SIM", 2, 20, 18},     {1, "HS", 1, 100, 90}, {2, "SIM", 1, 10, 9},
    {3, "HS", 1, 200, 180},    {4, "SIM", 1, 5, 5},   {5, "HS", 2, 300, 270},
    {5, "RC", 3, 30, 30},      {6, "RC", 1, 10, 10},  {7, "SIM", 1, 1000, 1000},
    {8, "SIM", 4, 2000, 2000},
};
// Billed cash sales (Billed "YES").
const CashSale kBilled[] = {
    {201, "CT1", "C1", "CLOSED", "YES", QDate(2024, 3, 2), 11, 10, 10},
    {202, "CT2", "O'BRIEN", "CLOSED", "YES", QDate(2024, 3, 15), 22, 20, 20},
    {203, "CT1", "O'BRIEN", "CLOSED", "YES", kTo, 44, 40, 40},
    {204, "CT1", "C1", "CLOSED", "YES", kAfter, 88, 80, 80},
};
// Day cash sales: two of them billed already, one after the period.
const CashSale kDay[] = {
    {301, "CT1", "C1", "PENDING", "NO", kFrom, 11, 10, 5},
    {302, "CT2", "O'BRIEN", "CLOSED", "NO", QDate(2024, 3, 16), 22, 20, 20},
    {303, "CT2", "O'BRIEN", "PENDING", "YES", QDate(2024, 3, 17), 44, 40, 40},
    {304, "CT1", "C1", "CLOSED", "YES", QDate(2024, 3, 18), 88, 80, 80},
    {305, "CT2", "O'BRIEN", "PENDING", "NO", QDate(2024, 3, 25), 176, 160, 0},
    {306, "CT1", "C1", "PENDING", "NO", kAfter, 352, 320, 0},
};

// Linear search for the invoice whose saleRef matches. Every saleRef in kLines has an invoice
// here. A reference without one throws, which fails the test instead of pairing a line with the
// wrong invoice.
const Invoice& invoiceOfRef(int saleRef) {
    for (const Invoice& i : kInvoices)
        if (i.saleRef == saleRef)
            return i;
    throw std::logic_error("no such invoice");
}

// Each parameterised instance gets the SetUp data on its backend. The helpers run statements
// through SalesReportQueries built on the fixture's context.
class SalesReportQueriesTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // When the base class skipped the test there is no backend to insert into, so SetUp stops
        // here.
        if (IsSkipped())
            return;
        // TaxAmount and DiscAmount are 0 and AcctType is 'AR' for every head. All other columns
        // are bound from the table row.
        for (const Invoice& i : kInvoices)
            db().exec("INSERT INTO Invoice_Head (InvoiceNo, SaleRef, InvoiceType, ContNo, "
                      "ClientCode, ServNumber, UserLogin, InvoiceDate, Paymt_Status, "
                      "GrossAmount, NetAmount, PaidAmount, TaxAmount, DiscAmount, AcctType) "
                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 'AR')",
                      {i.no, i.saleRef, i.type, i.contract, i.customer, i.serviceNo, i.agent,
                       i.date, i.status, i.gross, i.net, i.paid});
        // Every line is inserted with TaxAmount 1, DiscAmount 2 and UnitPrice 0. The row test
        // reads tax 1 and discount 2 back from columns 7 and 8.
        for (const Line& l : kLines)
            db().exec(
                "INSERT INTO Invoice_Det (SaleRef, ProductCode, Quantity, GrossAmount, "
                "NetAmount, TaxAmount, DiscAmount, UnitPrice) VALUES (?, ?, ?, ?, ?, 1, 2, 0)",
                {l.saleRef, l.product, l.quantity, l.gross, l.net});
        insertCashSales("CashSales_Head", kBilled);
        insertCashSales("DayCshSale_Head", kDay);
    }

    // Taking the array by reference with its size N lets kBilled and kDay, which differ in length,
    // share one loop. The table name becomes part of the text, while every value goes through a
    // placeholder. UserLogin is 'AGT1' for all rows.
    template <size_t N> void insertCashSales(const QString& table, const CashSale (&rows)[N]) {
        for (const CashSale& s : rows)
            db().exec("INSERT INTO " + table +
                          " (SaleRef, ContNo, ClientCode, Valid_Status, Billed, SaleDate, "
                          "GrossAmount, NetAmount, PaidAmount, UserLogin) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 'AGT1')",
                      {s.saleRef, s.contract, s.customer, s.validStatus, s.billed, s.date, s.gross,
                       s.net, s.paid});
    }

    // The values of one column of a list, in the list's order, found by its name.
    QStringList column(const Statement& list, const QString& name) {
        // The list is opened under the location "test". When no query comes back, the single entry
        // "<failed>" is returned, so a case that expects an empty list cannot pass on a failure.
        std::optional<QSqlQuery> q = Q(ctx()).openList(list, "test");
        if (!q)
            return {"<failed>"};
        // indexOf gives -1 for an unknown name, and value(-1) yields an invalid variant whose text
        // is empty. A wrong column name therefore shows up as a list of blanks that fails the
        // comparison.
        const int at = q->record().indexOf(name);
        QStringList out;
        while (q->next())
            out << q->value(at).toString();
        return out;
    }

    // Runs the totals, and checks that no row gives NULL sums (shown as 0 by runTotals).
    Q::Totals totalsOf(const Statement& totals, bool noRows) {
        if (noRows) {
            // With no matching row, the raw sums are read straight from the database, bypassing
            // runTotals. SUM over no rows is NULL, and each of the three values must be NULL
            // before runTotals is expected to report zeros.
            const QVariantList raw = db().row(totals.sql, totals.binds);
            // The totals statement has exactly three columns, in the order of the Totals array.
            EXPECT_EQ(raw.size(), 3);
            for (const QVariant& v : raw)
                EXPECT_TRUE(v.isNull()) << v.toString().toStdString();
        }
        // A failed totals run gives {-1, -1, -1}. No expected sum here is negative, so the
        // comparison that follows fails too, as well as the has_value check.
        const std::optional<Q::Totals> t = Q(ctx()).runTotals(totals, "test");
        EXPECT_TRUE(t.has_value());
        return t.value_or(Q::Totals{-1, -1, -1});
    }
};

// Compares the three sums one by one with EXPECT_DOUBLE_EQ, which allows a difference of a few
// units in the last place. Sums added in another order than the database's still match.
void expectTotals(const Q::Totals& got, const Q::Totals& want) {
    EXPECT_DOUBLE_EQ(got[0], want[0]);
    EXPECT_DOUBLE_EQ(got[1], want[1]);
    EXPECT_DOUBLE_EQ(got[2], want[2]);
}

// Sales statement: the invoice lines of the kind and criteria, newest invoice first, and the
// sums of their quantity, gross and net amounts.
TEST_P(SalesReportQueriesTest, SalesStatementListsTheLinesOfTheKindAndCriteria) {
    // mask picks which of the five boxes the statement uses. Box values are passed in every case,
    // and the last case fills boxes outside its mask to show they are ignored.
    struct Case {
        const char* name;
        QString kind;
        bool proforma;
        int mask;
        QString contract, customer, product, status, agent;
        QStringList lines; // "invoice/product", in any order within an invoice
    };
    const int all5 =
        Q::kStatContract | Q::kStatCustomer | Q::kStatProduct | Q::kStatStatus | Q::kStatSalesAgent;
    // In March the indirect and cash invoices are 101, 102, 105 and 106; 103 and 104 are other
    // kinds, and 107 and 108 lie outside the period. That leaves six lines, whose sums are
    // quantity 2+1+1+2+3+1 = 10, gross 470 and net 427. The "boxes outside the mask" case keeps
    // CT1 only, giving 102 and 101.
    const Case cases[] = {
        {"all sales: indirect and cash only, in the period",
         "ALL",
         false,
         0,
         {},
         {},
         {},
         {},
         {},
         {"106/RC", "105/HS", "105/RC", "102/SIM", "101/SIM", "101/HS"}},
        {"the proforma box alone does not change all sales",
         "ALL",
         true,
         0,
         {},
         {},
         {},
         {},
         {},
         {"106/RC", "105/HS", "105/RC", "102/SIM", "101/SIM", "101/HS"}},
        {"indirect sales",
         "INV",
         false,
         0,
         {},
         {},
         {},
         {},
         {},
         {"105/HS", "105/RC", "101/SIM", "101/HS"}},
        {"indirect with proforma: proformas only", "INV", true, 0, {}, {}, {}, {}, {}, {"103/HS"}},
        {"cash sales", "CSH", false, 0, {}, {}, {}, {}, {}, {"106/RC", "102/SIM"}},
        {"sales agent alone",
         "ALL",
         false,
         Q::kStatSalesAgent,
         {},
         {},
         {},
         {},
         "AGT2",
         {"105/HS", "105/RC", "102/SIM"}},
        {"contract",
         "ALL",
         false,
         Q::kStatContract,
         "CT2",
         {},
         {},
         {},
         {},
         {"106/RC", "105/HS", "105/RC"}},
        {"customer with a quote",
         "ALL",
         false,
         Q::kStatCustomer,
         {},
         kQuoted,
         {},
         {},
         {},
         {"106/RC", "105/HS", "105/RC"}},
        {"product", "ALL", false, Q::kStatProduct, {}, {}, "HS", {}, {}, {"105/HS", "101/HS"}},
        {"payment status", "CSH", false, Q::kStatStatus, {}, {}, {}, "CLOSED", {}, {"102/SIM"}},
        {"customer and product",
         "INV",
         false,
         Q::kStatCustomer | Q::kStatProduct,
         {},
         "C1",
         "SIM",
         {},
         {},
         {"101/SIM"}},
        {"all five criteria",
         "ALL",
         false,
         all5,
         "CT2",
         kQuoted,
         "HS",
         "CLOSED",
         "AGT2",
         {"105/HS"}},
        {"all five criteria, no line matches",
         "ALL",
         false,
         all5,
         "CT2",
         kQuoted,
         "HS",
         "CLOSED",
         "AGT1",
         {}},
        {"boxes outside the mask are not used",
         "ALL",
         false,
         Q::kStatContract,
         "CT1",
         kQuoted,
         "HS",
         "CLOSED",
         "AGT2",
         {"102/SIM", "101/SIM", "101/HS"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Statement list, totals;
        // The period is passed as kTo then kFrom, in that order, matching the signature.
        ASSERT_TRUE(Q(ctx()).GetSaleQueryText(c.kind, c.mask, list, totals, c.proforma, kTo, kFrom,
                                              c.agent, c.status, c.product, c.customer,
                                              c.contract));
        // No single quote may appear anywhere in the statement text. The quoted customer and every
        // other string, kind codes included, must therefore reach the database as bound values.
        EXPECT_FALSE(list.sql.contains('\'')) << list.sql.toStdString();
        const std::optional<QVector<QVariantList>> rows = Q(ctx()).runList(list, "test");
        ASSERT_TRUE(rows.has_value());
        QStringList got;
        QList<int> order;
        Q::Totals want{0, 0, 0};
        for (const QVariantList& r : *rows) {
            // Each statement row has ten columns. Column 0 is the invoice number and column 2 the
            // product, the pair that each case lists.
            ASSERT_EQ(r.size(), 10);
            got << r.at(0).toString() + '/' + r.at(2).toString();
            order << r.at(0).toInt();
        }
        // Expected sums are derived from kLines, not written per case. Each "invoice/product" key
        // adds the line whose invoice, found through its saleRef, has that number and whose
        // product matches. For example, "105/HS" adds quantity 2, gross 300 and net 270.
        for (const QString& key : c.lines) {
            const int invoiceNo = key.section('/', 0, 0).toInt();
            for (const Line& l : kLines)
                if (invoiceOfRef(l.saleRef).no == invoiceNo && key.section('/', 1) == l.product) {
                    want[0] += l.quantity;
                    want[1] += l.gross;
                    want[2] += l.net;
                }
        }
        // Both lists are sorted before comparing, because lines of one invoice may come in any
        // order. The order between invoices is checked separately below.
        QStringList sortedGot = got, sortedWant = c.lines;
        sortedGot.sort();
        sortedWant.sort();
        EXPECT_EQ(sortedGot, sortedWant);
        // std::greater makes is_sorted demand non-increasing invoice numbers, which still allows
        // the lines of one invoice to sit side by side.
        EXPECT_TRUE(std::is_sorted(order.begin(), order.end(), std::greater<int>()))
            << got.join(' ').toStdString();
        // The NULL check inside totalsOf runs only for cases that expect no line.
        expectTotals(totalsOf(totals, c.lines.isEmpty()), want);
    }
}

// One row per invoice line, with the columns the statement page shows.
TEST_P(SalesReportQueriesTest, SalesStatementRowCarriesTheLineAndItsInvoice) {
    Statement list, totals;
    // Cash invoices with product RC in March: 105 also has an RC line but is an indirect sale, so
    // 106 is the only row.
    ASSERT_TRUE(Q(ctx()).GetSaleQueryText("CSH", Q::kStatProduct, list, totals, false, kTo, kFrom,
                                          {}, {}, "RC", {}, {}));
    const auto rows = Q(ctx()).runList(list, "test");
    ASSERT_TRUE(rows.has_value());
    ASSERT_EQ(rows->size(), 1);
    const QVariantList& r = rows->first();
    // Columns as read: invoice number, contract, product, the head's user login, date, quantity,
    // gross, tax, discount and net. Tax 1 and discount 2 are the constants SetUp gives every line.
    EXPECT_EQ(r.at(0).toInt(), 106);
    EXPECT_EQ(r.at(1).toString(), "CT2");
    EXPECT_EQ(r.at(2).toString(), "RC");
    EXPECT_EQ(r.at(3).toString(), "AGT1");
    EXPECT_EQ(Db::toDate(r.at(4)), kTo);
    EXPECT_EQ(r.at(5).toInt(), 1);
    EXPECT_DOUBLE_EQ(r.at(6).toDouble(), 10);
    EXPECT_DOUBLE_EQ(r.at(7).toDouble(), 1);
    EXPECT_DOUBLE_EQ(r.at(8).toDouble(), 2);
    EXPECT_DOUBLE_EQ(r.at(9).toDouble(), 10);
}

// Invoice list: heads of every type, newest first; an invoice number alone decides, whatever the
// other boxes and the period.
TEST_P(SalesReportQueriesTest, InvoiceListFollowsTheNumberOrTheCriteriaAndPeriod) {
    struct Case {
        const char* name;
        int mask;
        qint64 invoiceNo;
        QString contract, customer, serviceNo, status;
        QList<int> invoices; // in the list's order
    };
    // 107 is dated the day before the period and 108 the day after. 108 is CT2 and CLOSED, yet the
    // CT1 and OPEN boxes beside its number do not remove it. With no criterion, proforma 103 and
    // 104 are listed too, unlike in the statement.
    const Case cases[] = {
        {"number alone, outside the period", Q::kInvNumber, 107, {}, {}, {}, {}, {107}},
        {"number with other boxes filled",
         Q::kInvNumber | Q::kInvContract | Q::kInvStatus,
         108,
         "CT1",
         {},
         {},
         "OPEN",
         {108}},
        {"no criterion: every type in the period",
         0,
         -1,
         {},
         {},
         {},
         {},
         {106, 105, 104, 103, 102, 101}},
        {"contract", Q::kInvContract, -1, "CT1", {}, {}, {}, {103, 102, 101}},
        {"customer with a quote and status",
         Q::kInvCustomer | Q::kInvStatus,
         -1,
         {},
         kQuoted,
         {},
         "OPEN",
         {106, 104}},
        {"service number", Q::kInvServiceNo, -1, {}, {}, "S2", {}, {105, 104}},
        {"contract of one customer, code of the other",
         Q::kInvContract | Q::kInvCustomer,
         -1,
         "CT1",
         kQuoted,
         {},
         {},
         {}},
        {"all four",
         Q::kInvContract | Q::kInvCustomer | Q::kInvServiceNo | Q::kInvStatus,
         -1,
         "CT2",
         kQuoted,
         "S2",
         "CLOSED",
         {105}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Statement list, totals;
        ASSERT_TRUE(Q(ctx()).getInvoicesQueryText(c.mask, c.invoiceNo, list, totals, kTo, kFrom,
                                                  c.status, c.serviceNo, c.customer, c.contract));
        QStringList want;
        Q::Totals sums{0, 0, 0};
        // Expected sums come from kInvoices. For the quoted customer with status OPEN, rows 106
        // and 104 give gross 10 + 5 = 15, net 15 and paid 4 + 0 = 4.
        for (int no : c.invoices) {
            want << QString::number(no);
            for (const Invoice& i : kInvoices)
                if (i.no == no)
                    sums = {sums[0] + i.gross, sums[1] + i.net, sums[2] + i.paid};
        }
        // Compared in order, so the newest-first ordering is checked along with which rows appear.
        EXPECT_EQ(column(list, "InvoiceNo"), want);
        expectTotals(totalsOf(totals, c.invoices.isEmpty()), sums);
    }
}

// Cash sale lists of both views: recognised masks filter, any other gives the whole period; the
// unbilled view never shows a billed day cash sale.
TEST_P(SalesReportQueriesTest, CashSaleListsFollowTheViewAndTheRecognisedMasks) {
    struct Case {
        const char* name;
        QString view;
        int mask;
        qint64 saleRef;
        QString contract, customer, validStatus;
        QList<int> sales; // in the list's order
    };
    // Short names for the two view constants, used in every case.
    const QString B = Q::kBilledView, U = Q::kUnbilledView;
    // A sale reference does not lift the period: 204 is billed but dated after it, so it comes
    // back empty. A reference combined with the contract box is not a recognised mask, so the
    // whole period is listed and both boxes go unused. Day sales 303 and 304 are billed and never
    // listed, and 306 lies after the period.
    const Case cases[] = {
        {"billed: no criterion", B, 0, -1, {}, {}, {}, {203, 202, 201}},
        {"billed: sale reference", B, Q::kCshSaleRef, 202, {}, {}, {}, {202}},
        {"billed: sale reference outside the period", B, Q::kCshSaleRef, 204, {}, {}, {}, {}},
        {"billed: contract", B, Q::kCshContract, -1, "CT1", {}, {}, {203, 201}},
        {"billed: customer with a quote", B, Q::kCshCustomer, -1, {}, kQuoted, {}, {203, 202}},
        {"billed: contract and customer",
         B,
         Q::kCshContract | Q::kCshCustomer,
         -1,
         "CT1",
         kQuoted,
         {},
         {203}},
        {"billed: sale reference and contract give the period",
         B,
         Q::kCshSaleRef | Q::kCshContract,
         202,
         "CT1",
         {},
         {},
         {203, 202, 201}},
        {"unbilled: no criterion", U, 0, -1, {}, {}, {}, {305, 302, 301}},
        {"unbilled: sale reference", U, Q::kCshSaleRef, 301, {}, {}, {}, {301}},
        {"unbilled: a billed sale's reference", U, Q::kCshSaleRef, 303, {}, {}, {}, {}},
        {"unbilled: contract", U, Q::kCshContract, -1, "CT2", {}, {}, {305, 302}},
        {"unbilled: customer with a quote", U, Q::kCshCustomer, -1, {}, kQuoted, {}, {305, 302}},
        {"unbilled: status", U, Q::kCshValidStatus, -1, {}, {}, "PENDING", {305, 301}},
        {"unbilled: contract and status, the match billed",
         U,
         Q::kCshContract | Q::kCshValidStatus,
         -1,
         "CT1",
         {},
         "CLOSED",
         {}},
        {"unbilled: contract, customer and status",
         U,
         Q::kCshContract | Q::kCshCustomer | Q::kCshValidStatus,
         -1,
         "CT2",
         kQuoted,
         "PENDING",
         {305}},
        {"unbilled: sale reference and contract give the period",
         U,
         Q::kCshSaleRef | Q::kCshContract,
         303,
         "CT1",
         {},
         {},
         {305, 302, 301}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Statement list, totals;
        ASSERT_TRUE(Q(ctx()).getCashSaleQueryText(c.view, c.mask, list, totals, c.validStatus, kTo,
                                                  kFrom, c.customer, c.contract, c.saleRef));
        QStringList want;
        Q::Totals sums{0, 0, 0};
        for (int ref : c.sales) {
            // The expected row is looked up only in the array of the case's view. The assert stops
            // a case that names a reference that view's table does not hold.
            const CashSale* found = nullptr;
            for (const CashSale& s : kBilled)
                if (c.view == B && s.saleRef == ref)
                    found = &s;
            for (const CashSale& s : kDay)
                if (c.view == U && s.saleRef == ref)
                    found = &s;
            ASSERT_NE(found, nullptr);
            want << QString::number(ref);
            // For "unbilled: no criterion" the sums are gross 11 + 22 + 176 = 209, net 10 + 20 +
            // 160 = 190 and paid 5 + 20 + 0 = 25.
            sums = {sums[0] + found->gross, sums[1] + found->net, sums[2] + found->paid};
        }
        EXPECT_EQ(column(list, "SaleRef"), want);
        expectTotals(totalsOf(totals, c.sales.isEmpty()), sums);
    }
}

// An unknown sale kind or cash view leaves no statement behind, not even one of an earlier
// query; running an empty or failing statement logs under the caller's location and gives
// nothing, so the window keeps its totals.
TEST_P(SalesReportQueriesTest, UnknownKindOrViewAndFailingRunsAreLoggedNotShown) {
    // One object is used throughout, so the statements filled by an earlier call are the ones the
    // refused calls must clear.
    Q q(ctx());
    Statement list, totals;
    // A billed query first fills both statements. The unknown view "ALL" must then return false
    // and leave both empty.
    ASSERT_TRUE(
        q.getCashSaleQueryText(Q::kBilledView, 0, list, totals, {}, kTo, kFrom, {}, {}, -1));
    EXPECT_FALSE(q.getCashSaleQueryText("ALL", 0, list, totals, {}, kTo, kFrom, {}, {}, -1));
    EXPECT_TRUE(list.isEmpty());
    EXPECT_TRUE(totals.isEmpty());

    // The same for the statement builder: "BILLED" is a cash view, not a sale kind, and is refused
    // after a successful "ALL".
    ASSERT_TRUE(q.GetSaleQueryText("ALL", 0, list, totals, false, kTo, kFrom, {}, {}, {}, {}, {}));
    EXPECT_FALSE(
        q.GetSaleQueryText("BILLED", 0, list, totals, false, kTo, kFrom, {}, {}, {}, {}, {}));
    EXPECT_TRUE(list.isEmpty());
    EXPECT_TRUE(totals.isEmpty());
    // Refusing an unknown kind or view writes nothing to the log.
    EXPECT_TRUE(tc().logLines().isEmpty()) << tc().logLines().join('\n').toStdString();

    // Both statements are empty at this point. Running them gives nothing and logs under the
    // location passed in.
    EXPECT_FALSE(q.runList(list, "TFSalesReports.BtnQueryClick").has_value());
    EXPECT_FALSE(q.runTotals(totals, "TFSalesReports.SetStatmentTotals").has_value());

    ASSERT_TRUE(q.getInvoicesQueryText(0, -1, list, totals, kTo, kFrom, {}, {}, {}, {}));
    // Dropping the table after a good invoice statement has been built makes both opening and
    // totalling fail at the database.
    db().exec("DROP TABLE Invoice_Head");
    EXPECT_FALSE(q.openList(list, "TFSalesReports.BtnISQueryClick").has_value());
    EXPECT_FALSE(q.runTotals(totals, "TFSalesReports.SetInvoicesTotals").has_value());

    const QStringList log = tc().logLines();
    // Four lines, one per failing call, in call order. Each holds the caller's location followed
    // by the same fixed text.
    ASSERT_EQ(log.size(), 4) << log.join('\n').toStdString();
    EXPECT_TRUE(log.at(0).contains("TFSalesReports.BtnQueryClick 0 1.0 Standard"));
    EXPECT_TRUE(log.at(1).contains("TFSalesReports.SetStatmentTotals 0 1.0 Standard"));
    EXPECT_TRUE(log.at(2).contains("TFSalesReports.BtnISQueryClick 0 1.0 Standard"));
    EXPECT_TRUE(log.at(3).contains("TFSalesReports.SetInvoicesTotals 0 1.0 Standard"));
}

} // namespace

MERCANTO_BACKENDS(SalesReportQueriesTest);
