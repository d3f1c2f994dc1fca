// The till's main window on a database: the reference data downloaded when the database opens,
// the lists and trees built from it, and what clicks on the trees do to the sale screen.
#include "ConfiguredDatabase.h"
#include "app/MainForm.h"
#include "data/Schema.h"
#include "refdata/RefDataCache.h"
#include "support/TestContext.h"
#include "tools/WorkingFolder.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

namespace {

QStringList itemsOf(const QComboBox* c) {
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}

// Every node, depth first, indented by two blanks a level.
QStringList render(const QTreeWidget* tree) {
    QStringList out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* group = tree->topLevelItem(i);
        out << group->text(0);
        for (int j = 0; j < group->childCount(); ++j)
            out << "  " + group->child(j)->text(0);
    }
    return out;
}

// Runs inside a folder and comes back.
class InFolder {
public:
    explicit InFolder(const QString& folder)
        : m_previous(QDir::currentPath()) {
        QDir::setCurrent(folder);
    }
    ~InFolder() { QDir::setCurrent(m_previous); }

private:
    QString m_previous;
};

// PathConfig.xml and the database configuration file naming the database, written by the
// setup tool's code.
void writeTillConfiguration(const ConnectionSpec& spec, const QString& folder) {
    WorkingFolder files(folder);
    files.writePathConfig();
    WorkingFolder::Entry main;
    if (spec.kind == DbKind::Postgres) {
        main.driver = QStringLiteral("PostgreSQL");
        main.name = QStringLiteral("host=%1 port=%2 dbname=%3")
                        .arg(spec.host)
                        .arg(spec.port)
                        .arg(spec.database);
        main.user = spec.user;
        main.password = spec.password;
    } else {
        main.name = spec.path;
    }
    WorkingFolder::Entry keld;
    keld.name = QStringLiteral("keld.db");
    files.writeDbConfig(main, keld);
}

// A till window whose sale commands only record that they ran.
class RecordingTill : public TMainForm {
public:
    using TMainForm::TMainForm;
    QStringList ran;

protected:
    void SetNewSale() override { ran << "SetNewSale"; }
};

// The Tillane window, shown on a database with a few rows, once the posted click has opened it.
class TillWindowTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        m_database = std::make_unique<ConfiguredDatabase>(tc().database().spec());
        Db& d = m_database->db();
        d.exec("INSERT INTO Parametres (DecimalDigits, BaseCurr) VALUES (2, 'XAF')");
        d.exec("INSERT INTO PayMode (PayModeCode) VALUES ('MM'), ('CH')");
        d.exec("INSERT INTO Currency (CurCode) VALUES ('XAF'), ('EUR')");
        d.exec("INSERT INTO ContractCateg (Code) VALUES ('RETAIL'), ('CORP')");
        d.exec("INSERT INTO Contract (ContNo, ContCateg, Description) VALUES "
               "('CRP001', 'CORP', 'Brasseries: Douala'), ('C100001', 'RETAIL', 'Jean Mbarga')");
        d.exec("INSERT INTO ProdGroup (Code, Description) VALUES ('SIM', 'SIM cards')");
        d.exec("INSERT INTO Products (ProdCode, Description, GroupCode) VALUES "
               "('SIM-PRE', 'Prepaid SIM', 'SIM')");
        m_inFolder = std::make_unique<InFolder>(tc().folder());
        writeTillConfiguration(m_database->spec(), tc().folder());

        m_till = std::make_unique<TestContext>(edition());
        m_window = std::make_unique<RecordingTill>(m_till->ctx());
        m_window->resize(1000, 700);
        m_window->show();
        openDatabase();
    }
    void TearDown() override {
        m_window.reset();
        m_till.reset();
        m_inFolder.reset();
        m_database.reset();
    }

    virtual Edition edition() const { return Edition::Tillane; }

    // Lets the event loop run the click that the first show posts to the open-database button.
    void openDatabase() {
        if (edition() == Edition::Mercanto) {
            for (int i = 0; i < 20 && w().customerTree()->topLevelItemCount() == 0; ++i)
                QApplication::processEvents();
            return;
        }
        RefDataCache* cache = m_till->ctx().posCache();
        ASSERT_NE(cache, nullptr);
        for (int i = 0; i < 20 && !cache->isLoaded(); ++i)
            QApplication::processEvents();
        ASSERT_TRUE(cache->isLoaded()) << tc().logLines().join('\n').toStdString();
    }

    RecordingTill& w() { return *m_window; }
    Db& database() { return m_database->db(); }
    AppContext& till() { return m_till->ctx(); }
    template <class T> T* control(const char* name) {
        T* found = m_window->findChild<T*>(QString::fromLatin1(name));
        if (!found)
            ADD_FAILURE() << "no control " << name;
        return found;
    }

    QTreeWidgetItem* node(QTreeWidget* tree, const QString& caption) {
        const auto found = tree->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
        if (found.size() != 1) {
            ADD_FAILURE() << "no single node " << caption.toStdString();
            return tree->topLevelItem(0);
        }
        return found.first();
    }
    // A point of the viewport on the node's caption, in its indent, or right of its text.
    enum class Where { Caption, Indent, RightOfText };
    QPoint at(QTreeWidget* tree, const QString& caption, Where where = Where::Caption) {
        QTreeWidgetItem* item = node(tree, caption);
        const QRect cell = tree->visualItemRect(item);
        const int y = cell.center().y();
        switch (where) {
        case Where::Indent:
            return {cell.left() - 4, y};
        case Where::RightOfText:
            return {cell.left() + tree->fontMetrics().horizontalAdvance(caption) + 20, y};
        case Where::Caption:
            break;
        }
        return {cell.left() + 8, y};
    }
    static void click(QTreeWidget* tree, QPoint pos) {
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, pos);
    }
    // What the user's double click sends: a click, then the double click and its release.
    static void doubleClick(QTreeWidget* tree, QPoint pos) {
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, pos);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, pos);
        QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {}, pos);
    }
    // Fills the customer fields of the sale screen, which a new sale from the tree empties.
    void fillCustomerFields() {
        control<QLineEdit>("EdContractNo")->setText("OLD");
        control<QLineEdit>("EdContractDesc")->setText("Old contract");
        control<QComboBox>("CbClient")->setEditText("CL9");
        control<QLineEdit>("EdCltName")->setText("Old name");
        control<QLineEdit>("EdCltAddr")->setText("Old address");
    }
    // Shows the page control on the tab, or hides it (tab null).
    void showTab(QWidget* tab) {
        w().pageControl()->setVisible(tab != nullptr);
        w().pageControl()->setCurrentWidget(tab ? tab : w().saleTab());
        ASSERT_EQ(w().currentTab(), tab ? tab : w().saleTab());
    }

private:
    std::unique_ptr<ConfiguredDatabase> m_database;
    std::unique_ptr<InFolder> m_inFolder;
    std::unique_ptr<TestContext> m_till;
    std::unique_ptr<RecordingTill> m_window;
};

// Opening the database downloads the reference data; the lists and trees show the cache, which
// the database's later changes reach only at the next connection.
// The full build's trees come from the database: no fixed nodes, the same captions and the same
// clicks as the till's.
class FullWindowTreesTest : public TillWindowTest {
protected:
    Edition edition() const override { return Edition::Mercanto; }
};

TEST_P(FullWindowTreesTest, TheTreesComeFromTheDatabaseAndFillTheSale) {
    EXPECT_EQ(render(w().customerTree()), QStringList({"CORP", "  CRP001 : Brasseries: Douala",
                                                       "RETAIL", "  C100001 : Jean Mbarga"}));
    EXPECT_EQ(render(w().productTree()), QStringList({"SIM cards", "  SIM-PRE : Prepaid SIM"}));
    showTab(w().saleTab());
    doubleClick(w().productTree(), at(w().productTree(), "SIM-PRE : Prepaid SIM"));
    EXPECT_EQ(control<QComboBox>("CbProduct")->currentText(), "SIM-PRE");
    click(w().customerTree(), at(w().customerTree(), "C100001 : Jean Mbarga"));
    EXPECT_EQ(control<QLineEdit>("EdContractNo")->text(), "C100001");
    EXPECT_EQ(tc().logLines(), QStringList());
}

MERCANTO_BACKENDS(FullWindowTreesTest);

TEST_P(TillWindowTest, OpeningTheDatabaseBuildsTheListsAndTreesFromTheCache) {
    const QStringList customers = {"CORP", "  CRP001 : Brasseries: Douala", "RETAIL",
                                   "  C100001 : Jean Mbarga"};
    EXPECT_EQ(render(w().customerTree()), customers);
    EXPECT_EQ(render(w().productTree()), QStringList({"SIM cards", "  SIM-PRE : Prepaid SIM"}));
    auto* payModes = control<QComboBox>("CbPayMode");
    auto* currencies = control<QComboBox>("CbCurrency");
    EXPECT_EQ(itemsOf(payModes), QStringList({"CH", "MM"}));
    EXPECT_EQ(itemsOf(currencies), QStringList({"EUR", "XAF"}));
    EXPECT_EQ(currencies->currentText(), "XAF");
    EXPECT_TRUE(QFileInfo(QDir(till().values().LocalDataFolder).filePath("paymode.xml")).isFile());
    EXPECT_EQ(tc().logLines(), QStringList());

    // Changes in the database stay unseen while the till works, a new sale included.
    database().exec("INSERT INTO PayMode (PayModeCode) VALUES ('CQ')");
    database().exec("INSERT INTO Contract (ContNo, ContCateg, Description) "
                    "VALUES ('C100002', 'RETAIL', 'Awa Diallo')");
    doubleClick(w().customerTree(), at(w().customerTree(), "C100001 : Jean Mbarga"));
    ASSERT_EQ(w().ran, QStringList({"SetNewSale"}));
    EXPECT_EQ(itemsOf(payModes), QStringList({"CH", "MM"}));
    EXPECT_EQ(render(w().customerTree()), customers);

    // The next connection downloads again, and lists and trees are rebuilt, not added to.
    control<QPushButton>("BtnOpenDB")->click();
    EXPECT_EQ(itemsOf(payModes), QStringList({"CH", "CQ", "MM"}));
    EXPECT_EQ(itemsOf(currencies), QStringList({"EUR", "XAF"}));
    EXPECT_EQ(render(w().customerTree()),
              QStringList({"CORP", "  CRP001 : Brasseries: Douala", "RETAIL",
                           "  C100001 : Jean Mbarga", "  C100002 : Awa Diallo"}));

    // A pay mode added once the download has read PAYMODE is not listed: the list is the
    // cache's, not the database's.
    bool added = false;
    QObject::connect(w().statusBar(), &QStatusBar::messageChanged, [&](const QString& message) {
        if (!added && message.contains("CurrencyCDS")) {
            database().exec("INSERT INTO PayMode (PayModeCode) VALUES ('CC')");
            added = true;
        }
    });
    control<QPushButton>("BtnOpenDB")->click();
    ASSERT_TRUE(added);
    EXPECT_EQ(itemsOf(payModes), QStringList({"CH", "CQ", "MM"}));
    EXPECT_EQ(tc().logLines(), QStringList());
}

// A double click on a customer node starts a new sale on the sale tab, from whichever tab, with
// the node's contract (none for a category) and the customer fields emptied.
TEST_P(TillWindowTest, DoubleClickOnACustomerNodeStartsANewSale) {
    const struct {
        const char* caption;
        const char* contract;
    } cases[] = {
        {"CRP001 : Brasseries: Douala", "CRP001"},
        {"C100001 : Jean Mbarga", "C100001"},
        {"RETAIL", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        showTab(w().paymentTab());
        fillCustomerFields();
        w().ran.clear();
        doubleClick(w().customerTree(), at(w().customerTree(), c.caption));
        EXPECT_EQ(w().ran, QStringList({"SetNewSale"}));
        EXPECT_TRUE(w().pageControl()->isVisible());
        EXPECT_EQ(w().pageControl()->currentWidget(), w().saleTab());
        EXPECT_EQ(w().currentTab(), w().saleTab());
        EXPECT_EQ(control<QLineEdit>("EdContractNo")->text(), c.contract);
        EXPECT_EQ(control<QLineEdit>("EdContractDesc")->text(), "");
        EXPECT_EQ(control<QComboBox>("CbClient")->currentText(), "");
        EXPECT_EQ(control<QLineEdit>("EdCltName")->text(), "");
        EXPECT_EQ(control<QLineEdit>("EdCltAddr")->text(), "");
        EXPECT_EQ(w().focusWidget(), control<QLineEdit>("EdContractNo"));
    }
    EXPECT_EQ(tc().logLines(), QStringList());
}

// A single click on a contract fills the contract field only while the sale tab is shown.
TEST_P(TillWindowTest, SingleClickOnAContractActsOnTheSaleTabOnly) {
    const struct {
        const char* name;
        QWidget* tab; // null: page control hidden
        const char* contract;
    } cases[] = {
        {"sale tab", w().saleTab(), "CRP001"},
        {"payment tab", w().paymentTab(), "OLD"},
        {"page control hidden", nullptr, "OLD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        showTab(c.tab);
        fillCustomerFields();
        click(w().customerTree(), at(w().customerTree(), "CRP001 : Brasseries: Douala"));
        EXPECT_EQ(control<QLineEdit>("EdContractNo")->text(), c.contract);
        EXPECT_EQ(control<QLineEdit>("EdContractDesc")->text(), "Old contract");
        EXPECT_EQ(w().pageControl()->isVisible(), c.tab != nullptr);
        EXPECT_EQ(w().currentTab(), c.tab ? c.tab : w().saleTab());
    }
    EXPECT_EQ(w().ran, QStringList());
    EXPECT_EQ(tc().logLines(), QStringList());
}

// Clicks that land on a node's row but not on its caption do nothing.
TEST_P(TillWindowTest, ClicksBesideACaptionDoNothing) {
    const struct {
        const char* name;
        QTreeWidget* tree;
        const char* caption;
        Where where;
        bool twice;
    } cases[] = {
        {"click in the indent", w().customerTree(), "C100001 : Jean Mbarga", Where::Indent, false},
        {"click right of the text", w().customerTree(), "C100001 : Jean Mbarga", Where::RightOfText,
         false},
        {"double click in the indent", w().customerTree(), "C100001 : Jean Mbarga", Where::Indent,
         true},
        {"double click right of the text", w().customerTree(), "CRP001 : Brasseries: Douala",
         Where::RightOfText, true},
        {"product double click in the indent", w().productTree(), "SIM-PRE : Prepaid SIM",
         Where::Indent, true},
        {"product double click right of the text", w().productTree(), "SIM-PRE : Prepaid SIM",
         Where::RightOfText, true},
    };
    showTab(w().saleTab());
    // A pane wide enough to click beside its longest caption.
    control<QSplitter>("JvOutlookSplitter1")->setSizes({320, 680});
    QApplication::processEvents();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fillCustomerFields();
        control<QComboBox>("CbProduct")->setEditText("OLDPROD");
        const QPoint pos = at(c.tree, c.caption, c.where);
        ASSERT_TRUE(c.tree->viewport()->rect().contains(pos));
        ASSERT_EQ(c.tree->itemAt(pos), node(c.tree, c.caption)) << "on the node's row";
        if (c.twice)
            doubleClick(c.tree, pos);
        else
            click(c.tree, pos);
        EXPECT_EQ(control<QLineEdit>("EdContractNo")->text(), "OLD");
        EXPECT_EQ(control<QLineEdit>("EdContractDesc")->text(), "Old contract");
        EXPECT_EQ(control<QComboBox>("CbProduct")->currentText(), "OLDPROD");
    }
    EXPECT_EQ(w().ran, QStringList());
    EXPECT_EQ(tc().logLines(), QStringList());
}

// A double click on a product puts its code into the product box of the sale tab.
TEST_P(TillWindowTest, DoubleClickOnAProductFillsTheProductBox) {
    const struct {
        const char* name;
        QWidget* tab;
        const char* caption;
        const char* product;
    } cases[] = {
        {"product on the sale tab", w().saleTab(), "SIM-PRE : Prepaid SIM", "SIM-PRE"},
        {"product on the payment tab", w().paymentTab(), "SIM-PRE : Prepaid SIM", "OLDPROD"},
        {"group on the sale tab", w().saleTab(), "SIM cards", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        showTab(c.tab);
        auto* product = control<QComboBox>("CbProduct");
        product->setEditText("OLDPROD");
        w().saleStatusBar()->showMessage("Not enough items in stock");
        doubleClick(w().productTree(), at(w().productTree(), c.caption));
        EXPECT_EQ(product->currentText(), c.product);
        EXPECT_EQ(w().saleStatusBar()->currentMessage(), "") << "emptied in every case";
        EXPECT_EQ(w().currentTab(), c.tab);
        if (c.tab == w().saleTab()) {
            EXPECT_EQ(w().focusWidget(), product);
        }
    }
    EXPECT_EQ(w().ran, QStringList());
    EXPECT_EQ(tc().logLines(), QStringList());
}

MERCANTO_BACKENDS(TillWindowTest);

} // namespace
