#include "access/AccessControl.h"
#include "app/WindowRights.h"
#include "support/TestContext.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QtConcurrent>

namespace {

class AccessControlTest : public DbTest {
protected:
    AccessControl access() { return AccessControl(ctx()); }
    void rights(const QString& sql) { db().exec(sql); }
};

// A window of the kind that applies rights: two buttons and a menu item that rights name, and a
// button that no right names.
struct RightsWindow {
    QWidget window;
    QPushButton* print = new QPushButton(&window);
    QPushButton* save = new QPushButton(&window);
    QAction* details = new QAction(&window);
    QPushButton* other = new QPushButton(&window);
    explicit RightsWindow(const char* name) {
        window.setObjectName(name);
        print->setObjectName("BtnPrint");
        save->setObjectName("BtnSave");
        details->setObjectName("MDetails");
        other->setObjectName("BtnOther");
    }
};

TEST_P(AccessControlTest, WindowRightsFollowTheGroupsAndExtraGrants) {
    rights(
        "INSERT INTO Groups_Members VALUES ('ANNA', 'CASH'), ('ANNA', 'SUPER'), ('BOB', 'CASH')");
    // PRINT: refused by CASH, granted by SUPER. SAVE: listed unchecked by CASH, granted to ANNA
    // by an extra access. DET: no group lists it; an extra access alone does not count.
    rights("INSERT INTO Groups_Acces VALUES ('CASH', 'PRINT', 'F'), ('SUPER', 'PRINT', 'T'), "
           "('CASH', 'SAVE', 'F')");
    rights("INSERT INTO Users_Extra_Acces VALUES ('ANNA', 'SAVE', 'T'), ('ANNA', 'DET', 'T'), "
           "('BOB', 'DET', 'T')");
    rights("INSERT INTO AccesEntry VALUES ('1', 'PRINT', 'FStockReports', 'BtnPrint'), "
           "('2', 'SAVE', 'FStockReports', 'BtnSave'), ('3', 'DET', 'FStockReports', 'MDetails'), "
           "('4', 'SAVE', 'FStockReports', 'NoSuchButton'), ('5', 'PRINT', 'FNoSuchWindow', "
           "'BtnPrint')");
    const struct {
        const char* login;
        bool print, save, details;
    } cases[] = {
        {"ANNA", true, true, false},    // DET: an extra access alone does not count
        {"BOB", false, false, false},   // no group grants anything
        {"NOBODY", false, false, false} // in no group: every listed right refused
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.login);
        RightsWindow w("FStockReports");
        EXPECT_TRUE(WindowRights(ctx()).ScanForm(c.login, &w.window));
        EXPECT_EQ(w.print->isEnabled(), c.print);
        EXPECT_EQ(w.save->isEnabled(), c.save);
        EXPECT_EQ(w.details->isEnabled(), c.details);
        EXPECT_TRUE(w.other->isEnabled()); // no right names it: left as designed
    }
    EXPECT_TRUE(tc().prompt().shown().isEmpty()); // unknown names are skipped silently
    EXPECT_TRUE(tc().logLines().isEmpty());
}

// Two tills scanning different logins at the same moment keep their own results.
TEST_P(AccessControlTest, ConcurrentScansDoNotMixLogins) {
    rights("INSERT INTO Groups_Members VALUES ('ANNA', 'SUPER'), ('BOB', 'CASH')");
    rights("INSERT INTO Groups_Acces VALUES ('SUPER', 'PRINT', 'T'), ('CASH', 'PRINT', 'F')");
    auto till = [this](const QString& login) {
        TestContext::Detached t(tc());
        AccessControl a(t.ctx());
        int granted = 0;
        for (int i = 0; i < 40; ++i) {
            a.GetUserAccess(login);
            granted += a.IsSpecChecked("PRINT", login) == "T";
        }
        return granted;
    };
    auto anna = QtConcurrent::run(till, QStringLiteral("ANNA"));
    auto bob = QtConcurrent::run(till, QStringLiteral("BOB"));
    EXPECT_EQ(anna.result(), 40);
    EXPECT_EQ(bob.result(), 0);
}

TEST_P(AccessControlTest, ATransactionIsAllowedWhenAnyGroupOfTheLoginIs) {
    rights("INSERT INTO Sales_Transact (Numb, Description) VALUES (1, 'Cash Sale'), "
           "(2, 'O''Brien''s deal')");
    rights("INSERT INTO Groups_Members VALUES ('ANNA', 'A_FIRST'), ('ANNA', 'B_SECOND')");
    rights("INSERT INTO GroupsAuth_Trans VALUES ('B_SECOND', 'SALE', 1), ('A_FIRST', 'SALE', 2), "
           "('A_FIRST', 'PAYMENT', 0)");
    const struct {
        const char* type;
        const char* description;
        const char* login;
        bool allowed;
    } cases[] = {
        {"SALE", "Cash Sale", "ANNA", true},      // the second group allows it
        {"SALE", "O'Brien's deal", "ANNA", true}, // quotes in the description
        {"SALE", "Cash Sale", "NOBODY", false},   // a login in no group
        {"PAYMENT", "Cash Sale", "ANNA", true},   // no such payment code: number 0
        {"SALE", "Unknown", "ANNA", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(access().IsAuthTransForUser(c.type, c.description, c.login), c.allowed)
            << c.type << " " << c.description << " " << c.login;
}

TEST_P(AccessControlTest, AmountLimitsPerDayWeekAndMonth) {
    rights("INSERT INTO Groups_Members VALUES ('ANNA', 'CASH'), ('ANNA', 'SUPER'), ('ZED', 'NEG')");
    rights("INSERT INTO GroupAmt_Limit VALUES ('CASH', 'CS', 500, 2000, 5000), "
           "('SUPER', 'CS', 1000, 0, 6000), ('NEG', 'CS', -1, 0, 0)");
    // Sunday 2024-03-31: the week runs from Monday 25 March, the month from 1 March.
    tc().clock().set(QDateTime(QDate(2024, 3, 31), QTime(12, 0)));
    const struct {
        QDate date;
        double net;
        const char* billed;
    } sales[] = {{QDate(2024, 3, 31), 600, "NO"},   // today
                 {QDate(2024, 3, 25), 100, "NO"},   // Monday of this week
                 {QDate(2024, 3, 24), 1000, "NO"},  // last Sunday: previous week
                 {QDate(2024, 3, 1), 50, "NO"},     // first of the month
                 {QDate(2024, 2, 29), 7000, "NO"},  // leap day, last month
                 {QDate(2024, 3, 31), 999, "YES"}}; // billed: counted through its invoice
    int ref = 1;
    for (const auto& s : sales)
        db().exec("INSERT INTO DayCshSale_Head (SaleDate, SaleRef, UserLogin, NetAmount, Billed) "
                  "VALUES (?, ?, 'ANNA', ?, ?)",
                  {s.date, ref++, s.net, s.billed});
    db().exec(
        "INSERT INTO Invoice_Head (InvoiceNo, InvoiceType, UserLogin, InvoiceDate, NetAmount) "
        "VALUES (1, 'CS', 'ANNA', ?, 0.005), (2, 'IS', 'ANNA', ?, 99999)",
        {QDate(2024, 3, 31), QDate(2024, 3, 31)});
    AccessControl a = access();
    EXPECT_DOUBLE_EQ(a.GetUserCSAmt("DAY", "ANNA"), 600.005);
    EXPECT_DOUBLE_EQ(a.GetUserCSAmt("WEEK", "ANNA"), 700.005);
    EXPECT_DOUBLE_EQ(a.GetUserCSAmt("MONTH", "ANNA"), 1750.005);
    EXPECT_DOUBLE_EQ(a.GetUserOperAmt("DAY", "ANNA", "IS"), 0);
    EXPECT_DOUBLE_EQ(a.GetUserAmtLimit("DAY", "ANNA", "CS"), 1000); // the larger group limit
    EXPECT_DOUBLE_EQ(a.GetUserAmtLimit("WEEK", "ANNA", "CS"), 2000);
    EXPECT_DOUBLE_EQ(a.GetUserAmtLimit("DAY", "ANNA", "IS"), 0);

    const struct {
        const char* period;
        const char* oper;
        double amount;
        bool within;
    } checks[] = {
        {"DAY", "CSH", 399.995, false}, // 600.005 + 399.995 reaches 1000 exactly
        {"DAY", "CSH", 399.99, true},    {"WEEK", "CSH", 1299.995, false},
        {"MONTH", "DCS", 4249.99, true}, {"DAY", "INV", 1e9, true}, // no limit rows for IS
        {"DAY", "XYZ", 1e9, true}, // unknown type: no document code, no limit
    };
    for (const auto& c : checks)
        EXPECT_EQ(a.CheckUserAmtLimit(c.period, "ANNA", c.oper, c.amount), c.within)
            << c.period << " " << c.amount;
    EXPECT_EQ(a.UserCanValidateOper("CSH", "ANNA", 300), "CLOSED");
    EXPECT_EQ(a.UserCanValidateOper("CSH", "ANNA", 450), "PENDING");
    EXPECT_EQ(a.UserCanValidateOper("CSH", "NOBODY", 1e12), "CLOSED");
    // A negative limit is a mistake in the table: the sale waits, and the log says why.
    EXPECT_EQ(a.UserCanValidateOper("CSH", "ZED", 1), "PENDING");
    EXPECT_TRUE(tc().logLines().last().contains("Negative DAY amount limit"));
}

MERCANTO_BACKENDS(AccessControlTest);

} // namespace
