/*
 * Tests the sales transaction codes in two ways. One is the SalesTransactions list search used to
 * fill the grid. The other is the transactions tab of the main window, driven through its named
 * child controls and tool buttons as a user would. Every case starts from three codes inserted
 * into Sales_Transact and runs once per backend. The tab cases check the grid, the detail panel,
 * the stored rows and the messages collected by the test context's prompt, whose replies to
 * confirmations the test sets beforehand.
 */
#include "transcodes/SalesTransactions.h"
#include "app/MainForm.h"
#include "core/Messages.h"
#include "support/TestContext.h"
#include "transcodes/SalesTransTab.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

namespace {

// The main window without a sale: the tab under test is the transaction codes'.
class TransactionsWindow : public TMainForm {
public:
    using TMainForm::TMainForm;

protected:
    // Left empty, so building the window starts no sale.
    void SetNewSale() override {}
};

class SalesTransactionsTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // A skipped backend has no database, so nothing is inserted.
        if (IsSkipped())
            return;
        // Code 3's description holds % and _, so the search cases can show that both are matched
        // as plain characters.
        db().exec("INSERT INTO Sales_Transact VALUES "
                  "(1, 'CS', 'Cash Sale', 'AR', 'CS', 'CH', 'B1', '0 to +9999999999'), "
                  "(2, 'IS', 'Indirect Sale', 'AR', 'IS', 'CH', 'B1', '0 to +9999999999'), "
                  "(3, 'XX', '100% off_sale', 'AR', 'CS', 'CH', 'B1', '')");
    }
    // Collects each row's Numb in list order, so a case compares as text such as "1,2,3".
    QStringList numbers(const QVector<SaleTransRow>& rows) {
        QStringList out;
        for (const auto& r : rows)
            out << QString::number(r.Numb);
        return out;
    }
};

TEST_P(SalesTransactionsTest, SearchKeys) {
    SalesTransactions codes(ctx());
    // The expected results are as follows. Letter case is ignored ("cs" finds CS, "SALE" finds all
    // three). A non-numeric number finds nothing. The "Date" key with a description still finds
    // code 1. A value built from quotes is matched as text and finds nothing, not every row.
    const struct {
        const char* mode;
        const char* key;
        const char* value;
        const char* found;
    } cases[] = {
        {"ALL", "", "", "1,2,3"},
        {"SEARCH", "Code", "cs", "1"}, // the code, whatever its letter case
        {"SEARCH", "Description", "SALE", "1,2,3"},
        {"SEARCH", "Description", "100%", "3"}, // a wildcard typed is a plain character
        {"SEARCH", "Description", "_", "3"},
        {"SEARCH", "Number", "2", "2"},
        {"SEARCH", "Number", "two", ""},
        {"SEARCH", "Date", "Cash Sale", "1"},
        {"SEARCH", "Description", "x' OR '1'='1", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(numbers(codes.list(c.mode, c.key, c.value)).join(','), c.found)
            << c.key << " " << c.value;
}

// The transactions tab of the main window, driven through its controls.
class TransactionsTabTest : public SalesTransactionsTest {
protected:
    void SetUp() override {
        SalesTransactionsTest::SetUp();
        if (IsSkipped())
            return;
        // The window is built after the rows are inserted, so its grid loads all three codes.
        window = std::make_unique<TransactionsWindow>(ctx());
        tab = window->salesTransTab();
        ASSERT_NE(tab, nullptr);
        // Enter the tab as the user does.
        window->toolButton(0)->click(); // shows the page control on the sale tab
        window->pageControl()->setCurrentWidget(tab);
    }
    // Looks a control up by object name inside the tab. A missing control is reported with its
    // name and comes back null.
    template <class W> W* get(const char* name) {
        auto* w = tab->findChild<W*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // The grid's model is expected to be a QStandardItemModel; any other model gives null here.
    QStandardItemModel* grid() {
        return qobject_cast<QStandardItemModel*>(get<QTableView>("DBGTrans")->model());
    }
    QString cell(int row, int column) { return grid()->item(row, column)->text(); }
    // setCurrentIndex alone emits no clicked signal, so the signal is emitted by hand as a mouse
    // click would. The tab then loads the row into its fields.
    void selectRow(int row) {
        auto* view = get<QTableView>("DBGTrans");
        view->setCurrentIndex(grid()->index(row, 0));
        emit view->clicked(grid()->index(row, 0));
    }

    std::unique_ptr<TMainForm> window;
    QWidget* tab = nullptr;
};

TEST_P(TransactionsTabTest, NewSaveEditAndTheListFollows) {
    // Starting state: three codes, Code as the first column, and the detail panel locked until New
    // or Edit.
    EXPECT_EQ(grid()->rowCount(), 3);
    EXPECT_EQ(grid()->headerData(0, Qt::Horizontal).toString(), "Code");
    EXPECT_FALSE(get<QWidget>("PTransDet")->isEnabled());

    window->toolButton(0)->click(); // new
    EXPECT_TRUE(get<QWidget>("PTransDet")->isEnabled());
    // New proposes the number after the highest stored one: 3 + 1.
    EXPECT_EQ(get<QLineEdit>("EdTransNo")->text(), "4");
    get<QLineEdit>("EdTransCode")->setText("DP");
    // Typed text longer than the field allows is cut by the field; pasted text by the save.
    get<QLineEdit>("EdTransDesc")->setMaxLength(100);
    // The apostrophes check that quotes in typed text reach the database unchanged.
    get<QLineEdit>("EdTransDesc")->setText("Deposit for O'Brien's shop, Akwa");
    get<QComboBox>("CbSaleType")->setEditText("DP");
    get<QComboBox>("CbPayMod")->setEditText("CH");
    get<QPushButton>("BtnTransSave")->click();
    EXPECT_FALSE(get<QWidget>("PTransDet")->isEnabled());
    ASSERT_EQ(grid()->rowCount(), 4);
    EXPECT_EQ(cell(3, 0), "DP");
    EXPECT_EQ(cell(3, 1), "Deposit for O'Brien's sh"); // 24 characters
    EXPECT_EQ(db().scalar("SELECT SaleType FROM Sales_Transact WHERE Numb = 4").toString(), "DP");

    // Saving again without New or Edit writes nothing more.
    get<QPushButton>("BtnTransSave")->click();
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM Sales_Transact").toInt(), 4);

    selectRow(1);
    EXPECT_EQ(get<QLineEdit>("EdTransDesc")->text(), "Indirect Sale");
    window->toolButton(1)->click(); // edit
    // In edit mode the code field is disabled, yet text set from code still reaches it. The query
    // below shows that the save keeps the stored code.
    EXPECT_FALSE(get<QLineEdit>("EdTransCode")->isEnabled());
    get<QLineEdit>("EdTransCode")->setText("ZZ");
    get<QLineEdit>("EdTransDesc")->setText("Indirect sale (agent)");
    get<QPushButton>("BtnTransSave")->click();
    auto q = db().query("SELECT TransCode, Description FROM Sales_Transact WHERE Numb = 2");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "IS"); // the code of a saved row does not change
    EXPECT_EQ(q.value(1).toString(), "Indirect sale (agent)");

    // Previous and next browse the list.
    window->toolButton(5)->click();
    EXPECT_EQ(get<QLineEdit>("EdTransNo")->text(), "3");
    // Starting from code 2, button 5 moved to code 3. Two presses of button 4 then go back through
    // 2 to 1.
    window->toolButton(4)->click();
    window->toolButton(4)->click();
    EXPECT_EQ(get<QLineEdit>("EdTransNo")->text(), "1");
    EXPECT_TRUE(tc().logLines().isEmpty()) << tc().logLines().join("\n").toStdString();
}

// A code without a description, a sale type or a pay mode would show blank in a sale's list of
// transactions: it is refused, and what was typed stays to be completed.
TEST_P(TransactionsTabTest, AnIncompleteCodeIsRefusedAndKept) {
    const struct {
        const char* description;
        const char* saleType;
        const char* payMode;
    } cases[] = {
        {"", "CS", "CH"}, {"Cash at the kiosk", "", "CH"}, {"Cash at the kiosk", "CS", ""}};
    for (const auto& c : cases) {
        // Each case leaves exactly one of the three fields empty. SCOPED_TRACE names the case in
        // any failure.
        SCOPED_TRACE(std::string(c.description) + "/" + c.saleType + "/" + c.payMode);
        // Clearing the prompt log makes shown() hold only this case's messages.
        tc().prompt().clear();
        // New is pressed again for each case, while the panel is still open from the previous
        // refused save.
        window->toolButton(0)->click();
        get<QLineEdit>("EdTransCode")->setText("KS");
        get<QLineEdit>("EdTransDesc")->setText(c.description);
        get<QComboBox>("CbSaleType")->setEditText(c.saleType);
        get<QComboBox>("CbPayMod")->setEditText(c.payMode);
        get<QPushButton>("BtnTransSave")->click();
        EXPECT_EQ(tc().prompt().shown(), QStringList{Msg::text(Msg::TransactionIncomplete)});
        EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM Sales_Transact").toInt(), 3);
        EXPECT_TRUE(get<QWidget>("PTransDet")->isEnabled());
        // The typed description survives the refusal, even when it is empty.
        EXPECT_EQ(get<QLineEdit>("EdTransDesc")->text(), c.description);
    }
}

TEST_P(TransactionsTabTest, ANumberTakenMeanwhileIsRefusedAndNothingTypedIsLost) {
    window->toolButton(0)->click();
    EXPECT_EQ(get<QLineEdit>("EdTransNo")->text(), "4");
    get<QLineEdit>("EdTransCode")->setText("CN");
    get<QLineEdit>("EdTransDesc")->setText("Credit Note");
    get<QComboBox>("CbSaleType")->setEditText("CN");
    get<QComboBox>("CbPayMod")->setEditText("CH");
    // Another till saves a code under the same number.
    TestContext::Detached other(tc());
    other.ctx().db().exec(
        "INSERT INTO Sales_Transact (Numb, Description) VALUES (4, 'Other till')");
    // The save must notice that number 4 is taken, propose 5, keep what was typed and leave the
    // panel open. A second click then stores the code under 5 without touching the other till's
    // row.
    get<QPushButton>("BtnTransSave")->click();
    ASSERT_FALSE(tc().prompt().shown().isEmpty());
    EXPECT_TRUE(tc().prompt().shown().last().startsWith("Number 4 has just been used"));
    EXPECT_EQ(get<QLineEdit>("EdTransNo")->text(), "5");
    EXPECT_EQ(get<QLineEdit>("EdTransDesc")->text(), "Credit Note");
    EXPECT_TRUE(get<QWidget>("PTransDet")->isEnabled());
    get<QPushButton>("BtnTransSave")->click();
    EXPECT_EQ(db().scalar("SELECT Description FROM Sales_Transact WHERE Numb = 5").toString(),
              "Credit Note");
    EXPECT_EQ(db().scalar("SELECT Description FROM Sales_Transact WHERE Numb = 4").toString(),
              "Other till");
}

TEST_P(TransactionsTabTest, DeleteAsksFirstAndKeepsCodesInUse) {
    // Authorising group ADMIN for sale transaction 1 makes code 1 referenced, so its deletion must
    // be refused.
    db().exec("INSERT INTO GroupsAuth_Trans VALUES ('ADMIN', 'SALE', 1)");
    window->toolButton(1)->click(); // the delete button is disabled on this tab
    EXPECT_FALSE(window->toolButton(3)->isEnabled());
    // Delete is called on the tab object directly, since its toolbar button cannot be pressed.
    SalesTransTab* codes = window->salesTransactions();

    selectRow(0);
    // The reply stays set for every later confirmation until it is changed.
    tc().prompt().answer(true);
    // Code 1 is confirmed and then refused because it is referenced, so the grid keeps three rows.
    codes->Delete();
    EXPECT_EQ(tc().prompt().shown().last(),
              "Impossible to delete ! The record is referenced in the database.");
    EXPECT_EQ(grid()->rowCount(), 3);

    selectRow(1);
    tc().prompt().answer(false);
    // Code 2 is declined at the confirmation, so nothing is deleted.
    codes->Delete();
    EXPECT_EQ(grid()->rowCount(), 3);

    tc().prompt().answer(true);
    // The same row, now confirmed, leaves both the grid and the table.
    codes->Delete();
    EXPECT_EQ(grid()->rowCount(), 2);
    EXPECT_FALSE(db().exists("SELECT 1 FROM Sales_Transact WHERE Numb = 2"));
    // All three Delete calls asked first, including the one refused afterwards.
    EXPECT_EQ(tc().prompt().shown().count("Are you sure to delete ?"), 3);
}

TEST_P(TransactionsTabTest, SearchFromTheBox) {
    get<QComboBox>("CbTransKey")->setCurrentText("Description");
    // Lower-case "indirect" finds "Indirect Sale", so the search from the box also ignores letter
    // case.
    get<QLineEdit>("EdTransValue")->setText("indirect");
    get<QPushButton>("BtnTransQry")->click();
    ASSERT_EQ(grid()->rowCount(), 1);
    EXPECT_EQ(cell(0, 0), "IS");
    // An empty value brings the full list back.
    get<QLineEdit>("EdTransValue")->clear();
    get<QPushButton>("BtnTransQry")->click();
    EXPECT_EQ(grid()->rowCount(), 3);
}

// Each fixture runs once per backend.
MERCANTO_BACKENDS(SalesTransactionsTest);
MERCANTO_BACKENDS(TransactionsTabTest);

} // namespace
