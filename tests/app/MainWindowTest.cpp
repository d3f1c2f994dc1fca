/*
 * Builds the main window of both editions and checks its layout, the tool-button states and
 * commands of each tab, its menus and dialogs, and how it opens the configured database. Small
 * helpers flatten widgets into string lists, so each expectation is one list compared in order.
 * RecordingMainForm replaces the window's commands and hooks with ones that only note their names,
 * and can make one of them throw, so the tests check which command runs without running it. The
 * database tests move into the test folder with InFolder, write the configuration files there with
 * writeConfiguration, then show a window and let the event loop open the database.
 */
#include "ConfiguredDatabase.h"
#include "app/AboutBox.h"
#include "app/MainForm.h"
#include "core/Cipher.h"
#include "core/ConfigFiles.h"
#include "data/Schema.h"
#include "support/TestContext.h"

#include <QAction>
#include <QApplication>
#include <QScrollBar>
#include <QScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBox>
#include <QToolButton>
#include <QTreeWidget>
#include <QValidator>

#include <vector>

namespace {

// Item texts in index order, so a test checks the order of a list as well as its content; an empty
// combo gives an empty list.
QStringList itemsOf(const QComboBox* c) {
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}

// Horizontal header texts of the grid's model, column by column; the grid must already have a
// model, since model() is used without a check.
QStringList titlesOf(const QTableView* grid) {
    QStringList out;
    for (int i = 0; i < grid->model()->columnCount(); ++i)
        out << grid->model()->headerData(i, Qt::Horizontal).toString();
    return out;
}

// "name:caption" of each tab, in order.
QStringList tabsOf(const QTabWidget* pages) {
    QStringList out;
    for (int i = 0; i < pages->count(); ++i)
        out << pages->widget(i)->objectName() + ":" + pages->tabText(i);
    return out;
}

// "Title: item|-|item" of each menu of the menu bar ("-" is a separator).
QStringList menusOf(const QMainWindow& w) {
    QStringList out;
    for (QAction* top : w.menuBar()->actions()) {
        QStringList items;
        // Every action of the menu bar must carry a menu, since menu() is used without a check.
        for (QAction* a : top->menu()->actions())
            items << (a->isSeparator() ? QStringLiteral("-") : a->objectName() + "=" + a->text());
        out << top->menu()->objectName() + "=" + top->text() + ": " + items.join('|');
    }
    return out;
}

// Enabled state of buttons 0 to 7 as "1"/"0".
QString statesOf(const TMainForm& w) {
    QString out;
    // Button 8 is left out so that its state can be set and checked on its own; for example
    // "10110011" means buttons 0, 2, 3, 6 and 7 are enabled.
    for (int i = 0; i < 8; ++i)
        out += w.toolButton(i)->isEnabled() ? '1' : '0';
    return out;
}

// Looks the name up among all descendants, not just direct children. A missing control adds a
// failure without stopping the test and gives nullptr, so a caller that goes on to use the result
// must guard it with ASSERT first.
template <class T> T* child(const QObject& w, const char* name) {
    T* found = w.findChild<T*>(QString::fromLatin1(name));
    if (!found)
        ADD_FAILURE() << "no control " << name;
    return found;
}

// A single pass may leave events that handlers of that pass posted, such as the database opening
// queued by show; three passes let those run as well.
void processEvents() {
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// Runs inside a folder and comes back.
class InFolder {
public:
    // The previous folder is saved before the change, so the destructor restores it even when an
    // ASSERT leaves the test early.
    explicit InFolder(const QString& folder)
        : m_previous(QDir::currentPath()) {
        QDir::setCurrent(folder);
    }
    ~InFolder() { QDir::setCurrent(m_previous); }

private:
    QString m_previous;
};

// A main window whose commands and hooks only record that they ran; one of them can fail.
class RecordingMainForm : public TMainForm {
public:
    using TMainForm::TMainForm;
    // Hook names in the order they ran; tests compare the whole list, so order and repeats count.
    QStringList ran;
    // When this equals a hook's name, that hook throws Failure after it has been recorded.
    QString failIn;

protected:
    void SetNewSale() override { record("SetNewSale"); }
    void SaleQuery() override { record("SaleQuery"); }
    void RemoveSaleItem() override { record("RemoveSaleItem"); }
    void DisplaySNRange() override { record("DisplaySNRange"); }
    void DisplayTaxDet() override { record("DisplayTaxDet"); }
    void ProcessSaleCancel() override { record("ProcessSaleCancel"); }
    void SetNewSaleTransaction() override { record("SetNewSaleTransaction"); }
    void SetSaleTransEdition() override { record("SetSaleTransEdition"); }
    void RemoveSaleTrans() override { record("RemoveSaleTrans"); }
    void GoToPrevSaleTrans() override { record("GoToPrevSaleTrans"); }
    void GoToNextSaleTrans() override { record("GoToNextSaleTrans"); }
    void MStockReportsClick() override { record("MStockReportsClick"); }
    void MSalesReportsClick() override { record("MSalesReportsClick"); }
    void MCshSaleBillClick() override { record("MCshSaleBillClick"); }
    void DrawNavigationTrees() override { record("DrawNavigationTrees"); }

private:
    // The name is recorded before the throw, so a failing hook still appears in ran.
    void record(const QString& name) {
        ran << name;
        if (name == failIn)
            throw Failure(QStringLiteral("boom"));
    }
};

// Label for SCOPED_TRACE; any edition other than Tillane prints as Mercanto.
const char* editionName(Edition e) {
    return e == Edition::Tillane ? "Tillane" : "Mercanto";
}

// ---------------------------------------------------------------------------------------------
// Structure

TEST(MainWindowTest, StructureOfBothBuilds) {
    // Only what differs between the editions; everything else is expected the same in both builds.
    // Each tab is listed as "name:caption", as tabsOf gives it.
    const struct {
        Edition edition;
        QStringList tabs;
        const char* salesPage;
        const char* aboutItem;
        const char* seller;
        const char* absentSeller;
        const char* sellerLabel;
        bool saleStatusBar;
        const char* salesMenu;
    } cases[] = {
        {Edition::Mercanto,
         {"TSSales:Invoicing", "TSSalesTrans:Transactions", "TSPayment:Payment"},
         "JvPage1",
         "MAbout",
         "EdSalerContract",
         "EdSalerLogin",
         "Saler",
         false,
         "MCshSaleBill=Day Cash Sale Billing|-|MPayments=Payment|-|MStockUpdate=Stock Update"},
        {Edition::Tillane,
         {"TSSales:Invoicing", "TSPayment:Payment"},
         "JvPageSales",
         "About",
         "EdSalerLogin",
         "EdSalerContract",
         "Agent",
         true,
         "MCshSaleBill=Day Cash Sale Billing|-|MPayments=Payment"},
    };
    const QStringList hints = {"Insert new record",
                               "Edit record",
                               "Go to previous record",
                               "Delete record",
                               "Go to next record",
                               "Go to next record",
                               "Display item Serial number range",
                               "Display Tax details",
                               "Cancel current operation"};
    for (const auto& c : cases) {
        SCOPED_TRACE(editionName(c.edition));
        // A fresh context per edition, so no log line or setting carries over to the other
        // edition.
        TestContext tc(c.edition);
        TMainForm w(tc.ctx());

        EXPECT_EQ(w.objectName(), "MainForm");
        EXPECT_STREQ(w.metaObject()->className(), "TMainForm");
        EXPECT_EQ(w.windowTitle(), "MERCANTO POS");
        EXPECT_EQ(tabsOf(w.pageControl()), c.tabs);
        EXPECT_EQ(w.pageControl()->objectName(), "JvgPageControl1");
        EXPECT_EQ(w.pageControl()->tabPosition(), QTabWidget::South);
        EXPECT_TRUE(w.pageControl()->isHidden()) << "hidden until the first tool-button click";
        EXPECT_EQ(w.currentTab(), w.saleTab());
        EXPECT_EQ(w.pageControl()->currentWidget(), w.saleTab());
        EXPECT_EQ(w.salesTransTab() != nullptr, c.edition == Edition::Mercanto);

        // The loop reads hints[i], so it assumes kToolButtonCount is at most the nine hints
        // listed.
        for (int i = 0; i < TMainForm::kToolButtonCount; ++i) {
            QToolButton* b = w.toolButton(i);
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->objectName(), QStringLiteral("ToolBtn%1").arg(i));
            // Every button has a key, and its hint says which.
            const QString key = QStringLiteral("F%1").arg(i < 8 ? i + 2 : 11);
            EXPECT_EQ(b->shortcut(), QKeySequence(key));
            EXPECT_EQ(b->toolTip(), hints[i] + " (" + key + ")");
            EXPECT_EQ(b->statusTip(), b->toolTip()) << "the status bar shows the hint";
            EXPECT_FALSE(b->icon().isNull());
            // A null pixmap would mean the picture was not found, even though an icon object
            // exists.
            EXPECT_FALSE(b->icon().pixmap(12, 12).isNull()) << "picture " << i << " not found";
            EXPECT_EQ(w.GetToolBtnHint(i), hints[i]);
        }
        // One past the last button gives nullptr, and GetToolBtnHint gives an empty text for index
        // 9.
        EXPECT_EQ(w.toolButton(TMainForm::kToolButtonCount), nullptr);
        EXPECT_EQ(w.GetToolBtnHint(9), "");

        // Navigation pane: the sales page with its two dividers and trees, and an empty page.
        auto* pane = child<QToolBox>(w, "JvPane");
        auto* sales = child<QWidget>(w, c.salesPage);
        ASSERT_TRUE(pane && sales);
        EXPECT_EQ(pane->itemText(pane->indexOf(sales)), "&Sales");
        EXPECT_EQ(pane->currentWidget(), sales);
        // The second page of the pane holds no widgets at all.
        EXPECT_EQ(child<QWidget>(w, "JvPage2")->findChildren<QWidget*>().size(), 0);
        EXPECT_EQ(child<QLabel>(*sales, "DivCustomerList")->text(), "Customer List");
        EXPECT_EQ(child<QLabel>(*sales, "DivProducts")->text(), "Products & Services");
        EXPECT_EQ(w.customerTree(), sales->findChild<QTreeWidget*>("TViewCustomer"));
        EXPECT_EQ(w.productTree(), sales->findChild<QTreeWidget*>("TViewProduct"));
        EXPECT_EQ(w.customerTree()->height(), 200);
        // Exactly one product tree exists in the whole window, not one per page.
        EXPECT_EQ(w.findChildren<QTreeWidget*>("TViewProduct").size(), 1);
        EXPECT_NE(child<QWidget>(w, "JvOutlookSplitter1"), nullptr);
        EXPECT_EQ(child<QLabel>(w, "NTCaption")->text(), "Select Action");
        EXPECT_EQ(child<QStatusBar>(w, "StatusBar"), w.statusBar());
        // Only Tillane has the sale status bar, as the cases table says.
        EXPECT_EQ(w.saleStatusBar() != nullptr, c.saleStatusBar);
        EXPECT_EQ(w.findChild<QStatusBar*>("SaleStatusBar") != nullptr, c.saleStatusBar);
        auto* open = child<QPushButton>(w, "BtnOpenDB");
        ASSERT_NE(open, nullptr);
        // The open-database button exists but stays hidden.
        EXPECT_TRUE(open->isHidden());

        // The whole menu bar as one list; only the Sales items and the name of the About item
        // differ between editions.
        EXPECT_EQ(menusOf(w),
                  QStringList({"MFile=File: MExit=Exit",
                               QStringLiteral("MSales=Sales: %1").arg(c.salesMenu),
                               "MReports=Reports: MStockReports=Stock Reports|-|"
                               "MSalesReports=Sales Report|-|MPaymtReports=Payment Reports",
                               QStringLiteral("MHelp=&Help: %1=About...").arg(c.aboutItem)}));
        EXPECT_EQ(w.findChild<QMenuBar*>("MainMenu1"), w.menuBar());

        // The seller field and its label follow the edition.
        EXPECT_NE(w.findChild<QLineEdit*>(c.seller), nullptr);
        EXPECT_EQ(w.findChild<QLineEdit*>(c.absentSeller), nullptr);
        EXPECT_EQ(child<QLabel>(w, "LbSaler")->text(), c.sellerLabel);

        // Grids titled before any data is bound.
        EXPECT_EQ(titlesOf(child<QTableView>(w, "DBGSaleDet")),
                  QStringList({"Items", "Unit Price", "Qty", "Start SN", "Gross Amount", "Tax",
                               "Tax Amount", "Disc. Code", "Disc. Amount", "Total"}));
        EXPECT_EQ(titlesOf(child<QTableView>(w, "DBGStkIssueDet")),
                  QStringList({"Items", "Qty", "Selected", "Declared", "Returned"}));
        EXPECT_EQ(child<QGroupBox>(w, "GBStkIssue")->title(), "Assignment Information");
        EXPECT_EQ(child<QLabel>(w, "LbStockIssue")->text(), "Transfer N°");
        EXPECT_EQ(child<QPushButton>(w, "BtnSaleValid")->text(), "Save");
        // The transactions tab exists only in Mercanto, as salesTransTab checks above, so its
        // controls are checked there only.
        if (c.edition == Edition::Mercanto) {
            auto* trans = child<QTableView>(w, "DBGTrans");
            EXPECT_EQ(titlesOf(trans),
                      QStringList({"Code", "Description", "Acct. Type", "Sale Type", "Pay Mode",
                                   "Bill Code", "Amt. Range"}));
            EXPECT_EQ(trans->selectionBehavior(), QAbstractItemView::SelectRows);
            EXPECT_EQ(trans->editTriggers(), QAbstractItemView::NoEditTriggers);
            EXPECT_EQ(child<QLineEdit>(w, "EdTransCode")->maxLength(), 2);
            EXPECT_TRUE(child<QLineEdit>(w, "EdTransNo")->isReadOnly());
            EXPECT_EQ(child<QPushButton>(w, "BtnTransSave")->parentWidget()->objectName(),
                      "PTransDet");
            for (const char* combo :
                 {"CbAcctType", "CbSaleType", "CbPayMod", "CbTransBillCode", "CbTransAmtRange"})
                EXPECT_TRUE(child<QComboBox>(w, combo)->isEditable()) << combo;
        }
        EXPECT_EQ(titlesOf(child<QTableView>(w, "DBGPayDistrib")),
                  QStringList({"InvoiceNo", "Type", "Net Amount", "Paid Amount", "Assigned Amount",
                               "Balance", "Due Date"}));
        EXPECT_EQ(child<QLineEdit>(w, "EdPayContNo")->text(), "");
        EXPECT_TRUE(child<QGroupBox>(w, "GbPayDistrib")->isEnabled());
        EXPECT_FALSE(child<QPushButton>(w, "BtnPayDistOK")->isEnabled());
        EXPECT_EQ(child<QCheckBox>(w, "ChkbReserveAdvance")->text(), "Reserve Generated Advance ");

        // Every control of the sale screen is there under its name.
        for (const char* name :
             {"edSalerWH",  "CbSalerBin",     "EdUserPdk",      "EdSaleRef",      "CbSaleTrans",
              "EDSaleDate", "EdContractNo",   "EdContractDesc", "CbClient",       "EdCltName",
              "EdCltAddr",  "CbProduct",      "edAvailQty",     "CbTariff",       "EdProdTaxGp",
              "Ed1stSN",    "EdSaleQty",      "EdNetAmount",    "EdUnitPrice",    "CbStockIssue",
              "CbPayMode",  "CbCurrency",     "EdReceiptNo",    "EdProfValidity", "ChkbBilled",
              "EdNote",     "EdSaleGrossAmt", "EdDiscAmount",   "EdTaxAmount",    "EdNetToPay",
              "EdBalance",  "EdCollectFees",  "EdPaidAmount",   "EdChange",       "CBDelivered",
              "GbCustomer", "POther",         "Panel1"})
            EXPECT_NE(w.saleTab()->findChild<QWidget*>(name), nullptr) << name;

        // Creation went through without a logged failure.
        EXPECT_EQ(tc.logLines(), QStringList());
    }
}

// Both builds fit a 1024 x 768 screen, its task bar left out, with the sale tab shown.
TEST(MainWindowTest, TheWindowFitsA1024By768Screen) {
    for (Edition edition : {Edition::Mercanto, Edition::Tillane}) {
        TestContext tc(edition);
        TMainForm w(tc.ctx());
        // Clicking button 0 shows the page control, so the size checks include the sale tab.
        w.DoToolButtonClick(0); // the sale tab shown (no database here: no sale)
        EXPECT_LE(w.minimumSizeHint().width(), 1024);
        EXPECT_LE(w.minimumSizeHint().height(), 720);
        // If the window's minimum size were larger, resize would not give exactly 1024 x 720.
        w.resize(1024, 720);
        w.show();
        EXPECT_EQ(w.size(), QSize(1024, 720));
        // The sale tab's fields fit its width: no sideways scrolling at the till.
        QApplication::processEvents();
        // The sale tab sits in a scroll area named after the tab plus "Scroll".
        auto* area = w.findChild<QScrollArea*>(w.saleTab()->objectName() + "Scroll");
        ASSERT_NE(area, nullptr);
        // A maximum of 0 means there is nothing to scroll sideways; on failure the message prints
        // the content width and the viewport width.
        EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0)
            << area->widget()->minimumSizeHint().width() << " wide in "
            << area->viewport()->width();
    }
}

// Both builds' trees stay empty until the database is open: no fixed nodes.
TEST(MainWindowTest, NavigationTreesWaitForTheDatabase) {
    for (Edition edition : {Edition::Mercanto, Edition::Tillane}) {
        TestContext tc(edition);
        TMainForm w(tc.ctx());
        EXPECT_EQ(w.customerTree()->topLevelItemCount(), 0);
        EXPECT_EQ(w.productTree()->topLevelItemCount(), 0);
    }
}

// Digits-only and amount fields refuse other characters; amounts take the workstation's decimal
// separator, whatever it is.
TEST(MainWindowTest, FieldsAcceptWhatTheyShould) {
    // Each separator gets its own context and window, with the regional settings set before the
    // window is constructed.
    for (QChar separator : {QChar('.'), QChar(',')}) {
        TestContext tc(Edition::Mercanto);
        tc.ctx().setRegional(RegionalSettings::make("dd/MM/yyyy", separator));
        TMainForm w(tc.ctx());
        // Intermediate input counts as accepted, since only Invalid is a refusal; a field without
        // a validator counts as refusing.
        auto accepts = [&](const char* field, QString text) {
            QLineEdit* e = child<QLineEdit>(w, field);
            int pos = 0;
            return e->validator() && e->validator()->validate(text, pos) != QValidator::Invalid;
        };
        // An amount written with this workstation's separator; otherSeparator is the same text
        // written with the other one.
        const QString amount = QStringLiteral("12%150").arg(separator);
        const QString otherSeparator = QStringLiteral("12%150").arg(separator == '.' ? ',' : '.');
        EXPECT_TRUE(accepts("EdSaleRef", "0123456789"));
        EXPECT_TRUE(accepts("EdSaleQty", "1000000"));
        // 3000000000 is above 2147483647, the largest 32-bit int, while 1000000 is below it.
        EXPECT_FALSE(accepts("EdSaleQty", "3000000000")) << "more than a line can take";
        for (const char* field : {"EdSaleRef", "EdSaleQty"}) {
            EXPECT_FALSE(accepts(field, "12a")) << field;
            // No sign is accepted in these fields.
            EXPECT_FALSE(accepts(field, "-1")) << field;
            EXPECT_FALSE(accepts(field, amount)) << field;
        }
        for (const char* field : {"EdNetAmount", "EdPaidAmount"}) {
            EXPECT_TRUE(accepts(field, amount)) << field;
            EXPECT_TRUE(accepts(field, "125")) << field;
            EXPECT_FALSE(accepts(field, otherSeparator)) << field;
            EXPECT_FALSE(accepts(field, "1x")) << field;
        }
    }
    // A second window with the default regional settings, used for lengths and read-only states.
    TestContext tc(Edition::Mercanto);
    TMainForm w(tc.ctx());
    EXPECT_EQ(child<QLineEdit>(w, "EdContractNo")->maxLength(), 10);
    for (const char* field :
         {"EDSaleDate", "EdContractDesc", "EdCltName", "EdCltAddr", "edAvailQty", "EdProdTaxGp",
          "EdUnitPrice", "EdReceiptNo", "EdProfValidity", "EdSaleGrossAmt", "EdDiscAmount",
          "EdTaxAmount", "EdNetToPay", "EdBalance", "EdCollectFees", "EdChange"})
        EXPECT_TRUE(child<QLineEdit>(w, field)->isReadOnly()) << field;
    for (const char* field : {"Ed1stSN", "EdSaleQty", "EdPaidAmount", "EdNetAmount", "EdNote"})
        EXPECT_FALSE(child<QLineEdit>(w, field)->isReadOnly()) << field;
    // The tariff and pay-mode combos start disabled.
    EXPECT_FALSE(child<QComboBox>(w, "CbTariff")->isEnabled());
    EXPECT_FALSE(child<QComboBox>(w, "CbPayMode")->isEnabled());
}

// ---------------------------------------------------------------------------------------------
// Tool buttons

// The enabled states of buttons 0 to 7 after each step: a click of a button, or a tab chosen in
// the page control. Button 8 is never touched.
TEST(MainWindowTest, ToolButtonStatesFollowTheTab) {
    // sale enables buttons 0, 2, 3, 6 and 7; trans enables buttons 0, 1, 2, 4 and 5.
    const QString sale = "10110011", trans = "11101100", all = "11111111";
    struct Step {
        const char* action; // "click N" or a tab's name
        QString states;
    };
    // The steps of a case run in order on one window, so each expected state follows from the step
    // before it.
    const struct {
        Edition edition;
        std::vector<Step> steps;
    } cases[] = {
        {Edition::Mercanto,
         {{"click 1", sale},
          {"TSSalesTrans", trans},
          {"TSPayment", trans}, // keeps the previous tab's states
          {"click 0", trans},   // no command on the payment tab
          {"TSSales", sale},
          {"TSPayment", sale},
          {"TSSalesTrans", trans}}},
        {Edition::Mercanto, {{"TSSalesTrans", trans}, {"click 2", trans}, {"TSPayment", trans}}},
        {Edition::Tillane,
         {{"click 0", sale},
          {"TSPayment", trans},
          {"click 3", trans},
          {"TSSales", sale},
          {"TSPayment", trans}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(editionName(c.edition));
        TestContext tc(c.edition);
        // With RecordingMainForm a click changes the states but runs no real command.
        RecordingMainForm w(tc.ctx()); // the states only; the commands are not run
        EXPECT_EQ(statesOf(w), all);
        // Button 8 is disabled before the first step and checked after each one, so neither clicks
        // nor tab changes may set its state.
        w.toolButton(8)->setEnabled(false);
        for (const Step& step : c.steps) {
            const QString action = QString::fromLatin1(step.action);
            // "click 3" gives index 3 through mid(6); any other action is taken as a tab's object
            // name.
            if (action.startsWith("click "))
                w.DoToolButtonClick(action.mid(6).toInt());
            else
                w.pageControl()->setCurrentWidget(w.findChild<QWidget*>(action));
            EXPECT_EQ(statesOf(w), step.states) << step.action;
            EXPECT_FALSE(w.toolButton(8)->isEnabled()) << step.action;
            // currentTab must follow whichever tab the page control shows.
            EXPECT_EQ(w.currentTab(), w.pageControl()->currentWidget()) << step.action;
        }
        EXPECT_EQ(tc.logLines(), QStringList());
    }
}

// Which command a button runs on each tab; clicking also shows the page control on that tab.
TEST(MainWindowTest, ToolButtonsRunTheCommandOfTheCurrentTab) {
    // One window per case, with the tab chosen first and then the button clicked.
    const struct {
        Edition edition;
        const char* tab;
        int index;
        const char* command; // empty: none
        bool shown;          // the page control shows the tab afterwards
    } cases[] = {
        {Edition::Mercanto, "TSSales", 0, "SetNewSale", true},
        {Edition::Mercanto, "TSSales", 1, "", true},
        {Edition::Mercanto, "TSSales", 2, "SaleQuery", true},
        {Edition::Mercanto, "TSSales", 3, "RemoveSaleItem", true},
        {Edition::Mercanto, "TSSales", 4, "", true},
        {Edition::Mercanto, "TSSales", 5, "", true},
        {Edition::Mercanto, "TSSales", 6, "DisplaySNRange", true},
        {Edition::Mercanto, "TSSales", 7, "DisplayTaxDet", true},
        {Edition::Mercanto, "TSSales", 8, "ProcessSaleCancel", true},
        {Edition::Mercanto, "TSSalesTrans", 0, "SetNewSaleTransaction", true},
        {Edition::Mercanto, "TSSalesTrans", 1, "SetSaleTransEdition", true},
        {Edition::Mercanto, "TSSalesTrans", 2, "", true},
        {Edition::Mercanto, "TSSalesTrans", 3, "RemoveSaleTrans", true},
        {Edition::Mercanto, "TSSalesTrans", 4, "GoToPrevSaleTrans", true},
        {Edition::Mercanto, "TSSalesTrans", 5, "GoToNextSaleTrans", true},
        {Edition::Mercanto, "TSSalesTrans", 6, "", true},
        {Edition::Mercanto, "TSSalesTrans", 7, "", true},
        {Edition::Mercanto, "TSSalesTrans", 8, "", true},
        {Edition::Mercanto, "TSPayment", 0, "", false},
        {Edition::Mercanto, "TSPayment", 8, "", false},
        {Edition::Tillane, "TSSales", 0, "SetNewSale", true},
        {Edition::Tillane, "TSSales", 1, "", true},
        {Edition::Tillane, "TSSales", 8, "ProcessSaleCancel", true},
        {Edition::Tillane, "TSPayment", 0, "", true},
        {Edition::Tillane, "TSPayment", 4, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << editionName(c.edition) << " " << c.tab << " " << c.index);
        TestContext tc(c.edition);
        RecordingMainForm w(tc.ctx());
        QWidget* tab = w.findChild<QWidget*>(c.tab);
        ASSERT_NE(tab, nullptr);
        // The tab is chosen first because choosing it may disable buttons; the button is then
        // enabled, since click() does nothing on a disabled button.
        w.pageControl()->setCurrentWidget(tab);
        w.toolButton(c.index)->setEnabled(true);
        w.toolButton(c.index)->click();
        // An empty command means no hook may have run.
        EXPECT_EQ(w.ran, *c.command ? QStringList{c.command} : QStringList());
        EXPECT_EQ(!w.pageControl()->isHidden(), c.shown);
        EXPECT_EQ(w.pageControl()->currentWidget(), tab);
        // On the sales tab the delivered list must hold "NO" then "YES", in that order.
        if (QString(c.tab) == "TSSales") {
            EXPECT_EQ(itemsOf(child<QComboBox>(w, "CBDelivered")), QStringList({"NO", "YES"}));
        }
        EXPECT_EQ(tc.logLines(), QStringList());
    }
}

// A command that fails is logged under the button handler and goes no further than it.
TEST(MainWindowTest, AFailingCommandIsLoggedNotRaised) {
    TestContext tc(Edition::Mercanto);
    RecordingMainForm w(tc.ctx());
    // Button 0 on the starting sale tab runs SetNewSale, which now throws.
    w.failIn = "SetNewSale";
    w.toolButton(0)->click();
    ASSERT_EQ(tc.logLines().size(), 1);
    // The line ends with the message, then the handler name, then the fields the log writes after
    // it.
    EXPECT_TRUE(tc.logLines().last().endsWith("boom TMainForm.DoToolButtonClick 0 1.0 Standard"))
        << tc.logLines().last().toStdString();
    // The page control is shown even though the command threw.
    EXPECT_FALSE(w.pageControl()->isHidden());

    w.failIn = "MSalesReportsClick";
    // A menu command that throws is logged under its own handler name.
    child<QAction>(w, "MSalesReports")->trigger();
    EXPECT_TRUE(tc.logLines().last().endsWith("boom TMainForm.MSalesReportsClick 0 1.0 Standard"));
}

// ---------------------------------------------------------------------------------------------
// Menus

TEST(MainWindowTest, MenusWithoutCommandDoNothingAndReportsOpenEachTime) {
    TestContext tc(Edition::Mercanto);
    RecordingMainForm w(tc.ctx());
    // Counts visible top-level windows, so a window opened by a menu would show up as a higher
    // count than before.
    auto visibleWindows = [] {
        int n = 0;
        for (QWidget* t : QApplication::topLevelWidgets())
            n += t->isVisible();
        return n;
    };
    const int before = visibleWindows();
    // Neither item has a command: no hook runs, no window or prompt appears, and the page control
    // stays hidden.
    for (const char* item : {"MPayments", "MPaymtReports"})
        child<QAction>(w, item)->trigger();
    processEvents();
    EXPECT_EQ(w.ran, QStringList());
    EXPECT_EQ(visibleWindows(), before);
    EXPECT_TRUE(w.pageControl()->isHidden());
    EXPECT_TRUE(tc.prompt().shown().isEmpty());
    EXPECT_EQ(tc.logLines(), QStringList());

    // Each trigger runs its hook again, so MSalesReports appears twice.
    for (const char* item : {"MSalesReports", "MSalesReports", "MStockReports", "MCshSaleBill"})
        child<QAction>(w, item)->trigger();
    EXPECT_EQ(w.ran, QStringList({"MSalesReportsClick", "MSalesReportsClick", "MStockReportsClick",
                                  "MCshSaleBillClick"}));
}

// "Day Cash Sale Billing" opens the billing window, modally, in both builds; a new one each time.
TEST(MainWindowTest, DayCashSaleBillingOpensItsWindow) {
    for (Edition edition : {Edition::Mercanto, Edition::Tillane}) {
        SCOPED_TRACE(editionName(edition));
        TestContext tc(edition);
        TMainForm w(tc.ctx());
        QStringList shown;
        // Replacing showModal keeps the dialog from blocking; it records the class, name, title
        // and whether the main window is the parent.
        w.showModal = [&](QDialog& d) {
            shown << QString::fromLatin1(d.metaObject()->className()) + "/" + d.objectName() + "/" +
                         d.windowTitle() + (d.parent() == &w ? "/on the main window" : "");
        };
        child<QAction>(w, "MCshSaleBill")->trigger();
        child<QAction>(w, "MCshSaleBill")->trigger();
        const QString expected =
            "TFCshSaleBilling/TFCshSaleBilling/Day Cash Sale Billing/on the main window";
        EXPECT_EQ(shown, QStringList({expected, expected}));
        // Once the hook has returned, no billing dialog may remain as a child of the window.
        EXPECT_TRUE(w.findChildren<QDialog*>("TFCshSaleBilling").isEmpty())
            << "the window goes when it is closed";
        EXPECT_EQ(tc.logLines(), QStringList());
    }
}

TEST(MainWindowTest, AboutBoxIsModalAndClosesWithOk) {
    for (Edition edition : {Edition::Mercanto, Edition::Tillane}) {
        SCOPED_TRACE(editionName(edition));
        TestContext tc(edition);
        TMainForm w(tc.ctx());
        QStringList seen;
        bool modal = false;
        // A zero-delay timer fires inside the modal loop that the trigger starts; it inspects the
        // box and then clicks OK.
        QTimer::singleShot(0, [&] {
            TAboutBox* box = w.aboutBox();
            modal = box->isVisible() && QApplication::activeModalWidget() == box;
            seen << box->windowTitle();
            for (const char* label : {"ProductName", "Version", "Copyright", "Comments"})
                seen << box->findChild<QLabel*>(label)->text();
            QPushButton* ok = box->findChild<QPushButton*>("OKButton");
            seen << ok->text();
            ok->click();
        });
        // The timer is tied to the box, and it rejects the box if OK was never clicked, so a
        // failure cannot block the run.
        QTimer::singleShot(5000, w.aboutBox(), &QDialog::reject); // never hang the run
        child<QAction>(w, edition == Edition::Tillane ? "About" : "MAbout")->trigger();
        EXPECT_TRUE(modal);
        // Six entries: the title, the four labels, then the button text.
        ASSERT_EQ(seen.size(), 6);
        EXPECT_EQ(seen[0], "A propos");
        EXPECT_EQ(seen[1], "MERCANTO");
        for (int i = 2; i < 5; ++i)
            EXPECT_FALSE(seen[i].isEmpty());
        EXPECT_EQ(seen[5], "OK");
        EXPECT_FALSE(w.aboutBox()->isVisible());
        EXPECT_EQ(w.aboutBox()->result(), QDialog::Accepted);
    }
}

// ---------------------------------------------------------------------------------------------
// Opening the database

// PathConfig.xml and DBConfig.xml in the current folder; the entry "Mercanto" names the given
// database.
void writeConfiguration(const ConnectionSpec& spec) {
    // PostgreSQL is named as host:port/database and SQLite by its file path.
    const bool pg = spec.kind == DbKind::Postgres;
    const QString name =
        pg ? QStringLiteral("%1:%2/%3").arg(spec.host).arg(spec.port).arg(spec.database)
           : spec.path;
    // The path file points to DBConfig.xml and to the reports folder; every name is relative to
    // the current folder, so InFolder must be in place first.
    QFile paths(ConfigFiles::pathFileName());
    ASSERT_TRUE(paths.open(QIODevice::WriteOnly));
    paths.write("<Paths><DBConfig>DBConfig.xml</DBConfig><Reports>Reports/</Reports></Paths>");
    QFile config("DBConfig.xml");
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    // The user and password are stored enciphered, and every value is HTML-escaped so that
    // characters such as < or & keep the XML well formed. The Driver element is written for
    // PostgreSQL only; a KELD entry naming keld.db is always written.
    config.write(QStringLiteral("<Config><Databases><Mercanto><Name>%1</Name><User>%2</User>"
                                "<Password>%3</Password><TestTable></TestTable>%4</Mercanto>"
                                "<KELD><Name>keld.db</Name><User/><Password/><TestTable/></KELD>"
                                "</Databases></Config>")
                     .arg(name.toHtmlEscaped(),
                          Cipher::encipherConfigValue(spec.user).toHtmlEscaped(),
                          Cipher::encipherConfigValue(spec.password).toHtmlEscaped(),
                          pg ? QStringLiteral("<Driver>PostgreSQL</Driver>") : QString())
                     .toUtf8());
}

// Runs once per backend through MERCANTO_BACKENDS.
class MainWindowDbTest : public DbTest {};

// The first show sets the start-up values and only asks for the database; the event loop then
// opens it and fills the lists, once.
TEST_P(MainWindowDbTest, OpeningTheDatabaseFillsTheLists) {
    // The database the configuration names, seeded with the lookups the window will load.
    ConfiguredDatabase database(tc().database().spec());
    Db& db = database.db();
    db.exec("INSERT INTO PayMode (PayModeCode, Description) VALUES ('MM', 'Mobile money'), "
            "('CH', 'Cash'), ('CQ', 'Cheque')");
    db.exec("INSERT INTO Currency (CurCode) VALUES ('XAF'), ('EUR'), ('USD')");
    db.exec("INSERT INTO BillCode (BillCode) VALUES ('B2'), ('B1')");
    // Two decimal digits and base currency XAF, checked later through DecimalDigits and the
    // currency combo's current text.
    db.exec("INSERT INTO Parametres (DecimalDigits, BaseCurr) VALUES (2, 'XAF')");
    // Created before the configuration is written so the files land in the test folder; it stays
    // in place for both editions.
    InFolder folder(tc().folder());
    writeConfiguration(database.spec());

    for (Edition edition : {Edition::Mercanto, Edition::Tillane}) {
        SCOPED_TRACE(editionName(edition));
        // Its own context, so the window has to open the database itself from the written
        // configuration.
        TestContext fresh(edition); // a context of its own: no database yet
        AppContext& c = fresh.ctx();
        // The login is cleared so that the values the first show sets can be seen.
        c.values().CurrentUserLogin.clear();
        RecordingMainForm w(c);
        w.show();
        ProgramValues& v = c.values();
        EXPECT_EQ(v.CurrentUserLogin, "QZK");
        EXPECT_EQ(v.CurrentUserGroup, "ADMIN");
        EXPECT_EQ(v.CurrentBranch, "DEF");
        EXPECT_EQ(v.CurrentSaleType, "CSH");
        EXPECT_EQ(v.SessionDate, QDate(2024, 12, 31));
        EXPECT_EQ(QDir(v.WorkingFolder), QDir(tc().folder()));
        EXPECT_EQ(v.ReportFolder, "Reports/");
        auto* payMode = child<QComboBox>(w, "CbPayMode");
        auto* currency = child<QComboBox>(w, "CbCurrency");
        // Right after show, nothing has been opened or loaded yet.
        EXPECT_EQ(payMode->count(), 0) << "the database is opened by the event loop, not by show";
        EXPECT_FALSE(c.hasDb());

        processEvents();
        EXPECT_EQ(child<QWidget>(w, "JvPane")->width(), 170);
        // The rows were inserted as MM, CH, CQ and B2, B1 but come back as CH, CQ, MM and B1, B2.
        EXPECT_EQ(itemsOf(payMode), QStringList({"CH", "CQ", "MM"}));
        EXPECT_EQ(itemsOf(currency), QStringList({"EUR", "USD", "XAF"}));
        EXPECT_EQ(currency->currentText(), "XAF");
        EXPECT_EQ(v.DecimalDigits, 2);
        if (edition == Edition::Mercanto) {
            EXPECT_EQ(itemsOf(child<QComboBox>(w, "CbPayMod")), QStringList({"CH", "CQ", "MM"}));
            EXPECT_EQ(itemsOf(child<QComboBox>(w, "CbTransBillCode")), QStringList({"B1", "B2"}));
            // The fixed lists keep their own order, AR before AP, rather than being sorted.
            EXPECT_EQ(itemsOf(child<QComboBox>(w, "CbAcctType")), QStringList({"AR", "AP"}));
            EXPECT_EQ(itemsOf(child<QComboBox>(w, "CbSaleType")),
                      QStringList({"CS", "IS", "DN", "PF", "DP"}));
            EXPECT_EQ(itemsOf(child<QComboBox>(w, "CbTransAmtRange")),
                      QStringList(
                          {"0 to +9999999999", "-9999999999 to 0", "-9999999999 to +9999999999"}));
            EXPECT_TRUE(c.hasKeld());
        } else {
            EXPECT_FALSE(c.hasKeld()) << "the till build leaves the operator stock unconfigured";
        }
        // Each edition draws its navigation trees once, through DrawNavigationTrees.
        EXPECT_EQ(w.ran, QStringList({"DrawNavigationTrees"})) << "both builds draw their trees";
        // The status label exists only when opening failed.
        EXPECT_EQ(w.findChild<QLabel*>("LbDbStatus"), nullptr);
        EXPECT_EQ(tc().logLines(), QStringList()) << "the log is in the working folder";

        // Showing the window again neither resets the values nor opens the database again.
        v.CurrentBranch = "ELSEWHERE";
        // A new pay mode plus a changed branch: a second opening would reload the list or reset
        // the branch.
        db.exec("INSERT INTO PayMode (PayModeCode) VALUES ('ZZ')");
        w.hide();
        w.show();
        processEvents();
        EXPECT_EQ(v.CurrentBranch, "ELSEWHERE");
        EXPECT_EQ(payMode->count(), 3);
        // Removed again so that the next edition finds the same three pay modes.
        db.exec("DELETE FROM PayMode WHERE PayModeCode = 'ZZ'");
    }
}

// A database that is down at start-up: the window comes up all the same, with empty lists, a
// line in MsgLog.txt and a word in the status bar.
TEST_P(MainWindowDbTest, DatabaseDownAtStartLeavesTheWindowUp) {
    InFolder folder(tc().folder());
    // Port 1 for PostgreSQL, and a missing file for SQLite.
    ConnectionSpec unreachable = tc().database().spec();
    if (unreachable.kind == DbKind::Postgres)
        unreachable.port = 1;
    else
        unreachable.path = QDir(tc().folder()).filePath("missing.db");

    // The second pass removes the path file the first pass wrote, so it runs with no configuration
    // at all.
    for (const bool configured : {true, false}) {
        SCOPED_TRACE(configured ? "unreachable database" : "no configuration");
        if (configured)
            writeConfiguration(unreachable);
        else
            QFile::remove(ConfigFiles::pathFileName());
        TestContext fresh(Edition::Mercanto);
        TMainForm w(fresh.ctx());
        w.show();
        processEvents();
        EXPECT_TRUE(w.isVisible());
        for (const char* combo : {"CbPayMode", "CbCurrency", "CbPayMod", "CbTransBillCode",
                                  "CbAcctType", "CbSaleType", "CbTransAmtRange"})
            EXPECT_EQ(child<QComboBox>(w, combo)->count(), 0) << combo;
        auto* status = child<QLabel>(w, "LbDbStatus");
        ASSERT_NE(status, nullptr);
        EXPECT_EQ(status->text(), "Database not available - see MsgLog.txt");
        EXPECT_TRUE(status->isVisibleTo(&w));
        const QStringList log = tc().logLines(); // the log is in the working folder
        ASSERT_FALSE(log.isEmpty());
        // The failure is logged under UUtils.getParameters.
        EXPECT_TRUE(log.last().contains("UUtils.getParameters 0 1.0 Standard"))
            << log.last().toStdString();
        // The failed attempt must not create the SQLite file in the current folder.
        EXPECT_FALSE(QFile::exists("missing.db"));

        // The window goes on working.
        w.toolButton(0)->click();
        EXPECT_FALSE(w.pageControl()->isHidden());
    }
}

// Instantiates MainWindowDbTest once per backend.
MERCANTO_BACKENDS(MainWindowDbTest);

} // namespace
