// The sales reports window on both databases, over one small known data set: what each page
// lists for its search boxes (rows, record count, totals), the search boxes as the keyboard
// meets them, the boxes filled on leaving a customer or a service number, the end of a
// reservation, the billing of an unbilled cash sale, "De&tails", printing and CSV export; and
// the reading of a list in the background, which a cancel stops.
#include "reports/SalesReportsWindow.h"
#include "app/MainForm.h"
#include "core/Messages.h"
#include "core/StoredCodes.h"
#include "printing/ReportTemplates.h"
#include "reports/SalesReportListModel.h"
#include "reports/SalesReportRun.h"
#include "reports/SalesReports.h"
#include "support/TestContext.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <optional>

namespace {

// SetUp makes kToday the session date, so the date boxes open on it and most tests move only the
// from date back to kFrom. The February pair is the month before, which holds sale 13 and invoice
// 204.
const QDate kToday(2024, 3, 31); // the workstation's session date
const QDate kFrom(2024, 3, 1);
const QDate kFebruary(2024, 2, 1);
const QDate kFebruaryEnd(2024, 2, 29);

// Runs pdftotext with -layout, writing to standard output, and waits up to 30 seconds. If the tool
// is absent or fails, the text is empty and each contains check on it fails.
QString pdfText(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

class SalesReportsWindowTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        ctx().values().SessionDate = kToday;
        // Two decimal digits give the "110.50" form seen in every expected amount of the window.
        ctx().values().DecimalDigits = 2;
        ctx().values().Variance = 0;
        // The working folder is the test's folder, which is where the export chooser's suggested
        // file name points.
        ctx().values().WorkingFolder = tc().folder();
        const QString reports = QDir(tc().folder()).filePath("Reports");
        // Report templates are installed under the test folder. PDF output goes to Documents,
        // where pdfs() counts the files printed.
        ReportTemplates::install(reports);
        ctx().values().ReportFolder = reports;
        ctx().reportOutput().mode = ReportOutput::Mode::Pdf;
        ctx().reportOutput().documentsFolder = documents();
        addData();
    }

    // Three contracts, the second customer under two of them; two service numbers; billed
    // cash sales in and before March; day cash sales not billed (one billable, one pending,
    // one still open) and one billed; invoices of every kind with their lines, reserved or not.
    void addData() {
        Db& d = db();
        d.exec("INSERT INTO Contract (ContNo, Description) VALUES ('CT1', 'Shop Alpha'), "
               "('CT2', 'Beta Corp'), ('CT3', 'Beta Branch')");
        // C2 is entered under both CT2 and CT3. That is what makes leaving a client box with C2
        // report more than one contract.
        d.exec("INSERT INTO Client (Code, ContNo, FirstName, SecName, LastName) VALUES "
               "('C1', 'CT1', 'ANNE', 'B', 'MARTIN'), ('C2', 'CT2', 'BOB', 'C', 'STONE'), "
               "('C2', 'CT3', 'BOB', 'C', 'STONE')");
        d.exec("INSERT INTO Subscriptions (ServNumber, ContNo, ClientCode) VALUES "
               "('S100', 'CT1', 'C1'), ('S200', 'CT2', 'C2')");
        // The statement page's product and agent lists are read from these two tables, giving HS
        // and SIM, and AGT2 and QZK.
        d.exec("INSERT INTO Products (ProdCode) VALUES ('SIM'), ('HS')");
        d.exec("INSERT INTO Users (Login) VALUES ('QZK'), ('AGT2')");

        // Billed cash sales 11 and 12 fall in March and 13 in February. cashSale makes each one
        // closed, paid, delivered and billed.
        cashSale(11, "CT1", "C1", QDate(2024, 3, 5), 110.5, 100, 100, "QZK");
        cashSale(12, "CT2", "C2", QDate(2024, 3, 20), 55, 50, 50, "AGT2");
        cashSale(13, "CT1", "C1", QDate(2024, 2, 10), 1000, 1000, 1000, "QZK");

        // Sale 21 is closed and paid but not delivered or billed, and has a sold line and a 315
        // payment; the billing test bills it. 22 is pending and unpaid. 23 is already billed, so
        // it is never in the unbilled list. 24 is still open, so billing refuses it.
        daySale(21, "CT1", "C1", "CLOSED", "YES", "NO", "NO", 315, 315);
        d.exec("INSERT INTO DayCshSale_Det (SaleDate, SaleRef, ProductCode, UnitPrice, "
               "ProdStatus, Quantity, GrossAmount, TaxAmount, DiscAmount, NetAmount) VALUES "
               "(?, 21, 'HS', 105, 'SOLD', 3, 315, 0, 0, 315)",
               {QDate(2024, 3, 30)});
        d.exec("INSERT INTO InvoicePayment (InvoiceNo, SaleRef, ReceiptNo, PaidAmount, "
               "InvoiceType) VALUES (-1, 21, 921, 315, 'CS')");
        daySale(22, "CT2", "C2", "PENDING", "NO", "YES", "NO", 40, 0);
        daySale(23, "CT1", "C1", "CLOSED", "YES", "YES", "YES", 70, 70);
        daySale(24, "CT1", "C1", "OPEN", "YES", "YES", "NO", 60, 60);

        // Invoice 201 is cash sale 11's invoice and is closed. 202 (indirect) and 203 (proforma)
        // are reserved and open. 204 is dated in February, outside the period, and is reached only
        // by its number.
        invoice(201, 11, "CS", "CT1", "C1", "S100", QDate(2024, 3, 5), "QZK", 110, 10, 0, 100, 100,
                "N", "CLOSED");
        invoice(202, 31, "IS", "CT2", "C2", "S200", QDate(2024, 3, 12), "AGT2", 330, 30, 0, 300, 0,
                "Y", "OPEN");
        invoice(203, 32, "PF", "CT1", "C1", "S100", QDate(2024, 3, 15), "QZK", 220, 20, 0, 200, 0,
                "Y", "OPEN");
        invoice(204, 33, "IS", "CT1", "C1", "S100", QDate(2024, 2, 20), "QZK", 999, 0, 0, 999, 0,
                "N", "OPEN");
        // Lines hang on sale references: 11 for invoice 201, 31 for 202, 32 for 203 and 33 for
        // 204.
        line(11, "SIM", 2, 100, 90);
        line(11, "HS", 1, 10, 10);
        line(31, "HS", 3, 330, 300);
        line(32, "SIM", 4, 220, 200);
        line(33, "SIM", 9, 999, 999);
    }
    // InvoiceNo is 190 + ref, so sale 11 carries invoice 201. Validity is fixed to CLOSED, and
    // paid, delivered and billed to YES.
    void cashSale(int ref, const char* contract, const char* client, const QDate& day, double gross,
                  double net, double paid, const char* user) {
        db().exec("INSERT INTO CashSales_Head (SaleRef, InvoiceNo, ContNo, ClientCode, UserLogin, "
                  "SaleDate, GrossAmount, NetAmount, PaidAmount, Valid_Status, Paid, Delivered, "
                  "Billed) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 'CLOSED', 'YES', 'YES', 'YES')",
                  {ref, 190 + ref, contract, client, user, day, gross, net, paid});
    }
    // Every day sale is dated 30 March, with gross equal to net and no tax or discount. None
    // therefore falls in February.
    void daySale(int ref, const char* contract, const char* client, const char* valid,
                 const char* paid, const char* delivered, const char* billed, double net,
                 double paidAmount) {
        db().exec("INSERT INTO DayCshSale_Head (SaleDate, SaleRef, ContNo, ClientCode, UserLogin, "
                  "PayModCode, GrossAmount, TaxAmount, DiscAmount, NetAmount, PaidAmount, "
                  "Valid_Status, Paid, Delivered, Billed) VALUES (?, ?, ?, ?, 'QZK', 'CSH', ?, 0, "
                  "0, ?, ?, ?, ?, ?, ?)",
                  {QDate(2024, 3, 30), ref, contract, client, net, net, paidAmount, valid, paid,
                   delivered, billed});
    }
    void invoice(int no, int saleRef, const char* type, const char* contract, const char* client,
                 const char* service, const QDate& day, const char* user, double gross, double tax,
                 double discount, double net, double paid, const char* reserved,
                 const char* status) {
        // The due date is bound to the invoice date.
        db().exec("INSERT INTO Invoice_Head (InvoiceNo, SaleRef, AcctType, ContNo, ClientCode, "
                  "ServNumber, InvoiceType, UserLogin, InvoiceDate, GrossAmount, TaxAmount, "
                  "DiscAmount, NetAmount, PaidAmount, Reserved, Paymt_Status, DueDate) VALUES "
                  "(?, ?, 'AR', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                  {no, saleRef, contract, client, service, type, user, day, gross, tax, discount,
                   net, paid, reserved, status, day});
    }
    void line(int saleRef, const char* product, int quantity, double gross, double net) {
        db().exec("INSERT INTO Invoice_Det (SaleRef, ProductCode, Quantity, GrossAmount, "
                  "TaxAmount, DiscAmount, NetAmount) VALUES (?, ?, ?, ?, ?, 0, ?)",
                  {saleRef, product, quantity, gross, gross - net, net});
    }

    QString documents() { return QDir(tc().folder()).filePath("Documents"); }
    QStringList pdfs() { return QDir(documents()).entryList({"*.pdf"}, QDir::Files); }
    // The scalar result turned into an int, for the COUNT queries below.
    int count(const QString& sql, const QVariantList& binds = {}) {
        return db().scalar(sql, binds).toInt();
    }

    // A window shown and active, so that focus moves as the user's would.
    std::unique_ptr<TFSalesReports> open() {
        auto w = std::make_unique<TFSalesReports>(ctx());
        w->show();
        QApplication::setActiveWindow(w.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        return w;
    }
    // Looks a control up by object name. A missing control is reported as a test failure and null
    // is returned.
    template <class T> static T* child(const QWidget& w, const char* name) {
        T* found = w.findChild<T*>(QString::fromLatin1(name));
        if (!found)
            ADD_FAILURE() << "no control " << name;
        return found;
    }
    // The list as the user reads it: a line per row, cells separated by "|".
    static QStringList gridOf(const SalesReportListModel* m) {
        QStringList out;
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < m->columnCount(); ++c)
                cells << m->index(r, c).data().toString();
            out << cells.join('|');
        }
        return out;
    }
    static QStringList column(const SalesReportListModel* m, int c = 0) {
        QStringList out;
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, c).data().toString();
        return out;
    }
    static QStringList texts(std::initializer_list<QLineEdit*> boxes) {
        QStringList out;
        for (QLineEdit* box : boxes)
            out << box->text();
        return out;
    }
    // An empty code clears the selection to index -1. Otherwise the item whose data is the code is
    // chosen. An unknown code fails the assert, which ends only this helper.
    static void choose(QComboBox* box, const QString& code) {
        box->setCurrentIndex(code.isEmpty() ? -1 : box->findData(code));
        ASSERT_TRUE(code.isEmpty() || box->currentIndex() >= 0) << code.toStdString();
    }
    // The row is found by the text of its first column. -1 fails the assert before any index is
    // set.
    static void chooseRow(QTableView* grid, const SalesReportListModel* m, const QString& first) {
        const int row = int(column(m).indexOf(first));
        ASSERT_GE(row, 0) << first.toStdString();
        grid->setCurrentIndex(m->index(row, 0));
    }
    // Types into a box, then leaves it for another control.
    static void typeAndLeave(QLineEdit* box, const QString& text, QWidget* next) {
        box->setFocus();
        box->clear();
        QTest::keyClicks(box, text);
        next->setFocus();
    }
    // The messages the test prompt recorded as shown to the user since it was last cleared.
    QStringList shown() { return tc().prompt().shown(); }
};

// ---------------------------------------------------------------------------------------------

TEST_P(SalesReportsWindowTest, OpensOnTheBilledCashSalesAtTheSessionDate) {
    // Set before opening, so every date box starts at 15 March instead of kToday.
    ctx().values().SessionDate = QDate(2024, 3, 15);
    auto w = open();
    EXPECT_EQ(w->objectName(), "FSalesReports");
    EXPECT_EQ(w->windowTitle(), "Sales Report");
    EXPECT_LE(w->frameGeometry().width(), 1024);
    EXPECT_LE(w->frameGeometry().height(), 768);

    auto* pages = child<QTabWidget>(*w, "PageControl1");
    EXPECT_EQ(pages->currentWidget()->objectName(), "TSCashSales");
    EXPECT_EQ(QStringList({pages->tabText(0), pages->tabText(1), pages->tabText(2)}),
              QStringList({"Cash Sale", "Invoices", "Sales statment"}));
    EXPECT_TRUE(child<QRadioButton>(*w, "RbtnBilledCSH")->isChecked());
    EXPECT_EQ(w->cashView(), "BILLED");
    EXPECT_EQ(w->saleKind(), "ALL");
    auto* validStatus = child<QComboBox>(*w, "CbValidStatus");
    EXPECT_FALSE(validStatus->isEnabled());
    EXPECT_EQ(validStatus->currentIndex(), -1);
    for (const char* name : {"DTPFromDate", "DTPToDate", "DTPinvFromDate", "DTPinvToDate",
                             "DTpSaleFromDate", "DTpSaleToDate"})
        EXPECT_EQ(child<QDateEdit>(*w, name)->date(), QDate(2024, 3, 15)) << name;
    // Dates show as day/month/year, separated by slashes.
    EXPECT_EQ(child<QDateEdit>(*w, "DTPFromDate")->text(), "15/03/2024");
    EXPECT_TRUE(child<QTableView>(*w, "DBgCshSale")->hasFocus());
    // Opening reads no list, so the cash grid starts empty.
    EXPECT_TRUE(w->cashSales()->isEmpty());

    EXPECT_EQ(w->cashSales()->titles(),
              QStringList({"Reference", "Contract", "Gross Amount", "Net Amount", "Paid Amount",
                           "Paid", "Delivered", "UserId", "Date", "Billed"}));
    EXPECT_EQ(
        w->invoices()->titles(),
        QStringList({"Invoice No", "Contract", "Client", "Service No", "Date", "Type",
                     "Account Type", "Gross Amount", "Tax Amount", "Discount Amount", "Net Amount",
                     "Paid Amount", "RESERVED", "Payment Status", "Assign level"}));
    EXPECT_EQ(w->statement()->titles(),
              QStringList({"Invoice No", "Contract", "Product", "Date", "Quantity", "Gross Amount",
                           "Tax Amount", "Discount Amount", "Net Amount"}));

    // The status lists of each page, and the statement's products and agents, on entering it.
    auto items = [](const QComboBox* box) {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    };
    // Each status list begins with an empty item before its codes.
    EXPECT_EQ(items(validStatus), QStringList({"", "PENDING", "CLOSED"}));
    pages->setCurrentIndex(1);
    EXPECT_EQ(items(child<QComboBox>(*w, "CbInvStatus")), QStringList({"", "OPEN", "CLOSED"}));
    pages->setCurrentIndex(2);
    // Products and agents come from the database with no order asserted, so both are sorted before
    // comparing.
    QStringList products = items(child<QComboBox>(*w, "CbProduct"));
    QStringList agents = items(child<QComboBox>(*w, "CbSaleAgent"));
    products.sort();
    agents.sort();
    EXPECT_EQ(products, QStringList({"HS", "SIM"}));
    EXPECT_EQ(agents, QStringList({"AGT2", "QZK"}));
    EXPECT_EQ(items(child<QComboBox>(*w, "CbStatus")), QStringList({"", "OPEN", "CLOSED"}));

    // The unbilled view takes a validation status; back to billed, the status is cleared and
    // locked again, and the list closed.
    pages->setCurrentIndex(0);
    child<QDateEdit>(*w, "DTPFromDate")->setDate(kFrom);
    child<QPushButton>(*w, "BtnCshSaleQry")->click();
    // The query fills the list, so the view change that follows has something to close.
    EXPECT_FALSE(w->cashSales()->isEmpty());
    child<QRadioButton>(*w, "RbtnUnbilledCSH")->click();
    EXPECT_EQ(w->cashView(), "UNBILLED");
    EXPECT_TRUE(validStatus->isEnabled());
    EXPECT_TRUE(w->cashSales()->isEmpty());
    // A status chosen in the unbilled view is cleared, and the combo locked again, when the billed
    // view returns.
    validStatus->setCurrentIndex(1);
    child<QRadioButton>(*w, "RbtnBilledCSH")->click();
    EXPECT_EQ(w->cashView(), "BILLED");
    EXPECT_FALSE(validStatus->isEnabled());
    EXPECT_EQ(validStatus->currentIndex(), -1);
    // An empty log means no query failed along the way.
    EXPECT_TRUE(tc().logLines().isEmpty()) << tc().logLines().join('\n').toStdString();
}

TEST_P(SalesReportsWindowTest, CashSalesListedByViewAndSearchBoxes) {
    auto w = open();
    // Billed March holds sales 11 and 12: gross 110.50 + 55 = 165.50, and net and paid 100 + 50 =
    // 150. The unbilled March list leaves out billed 23, giving gross 60 + 40 + 315 = 415 and paid
    // 60 + 0 + 315 = 375. A reference with another box lists the whole period.
    const struct {
        bool unbilled;
        const char* saleRef;
        const char* contract;
        const char* client;
        const char* status;
        QDate from, to;
        QStringList refs;
        QStringList totals; // gross, net, paid
    } cases[] = {
        {false, "", "", "", "", kFrom, kToday, {"12", "11"}, {"165.50", "150.00", "150.00"}},
        {false, "", "CT1", "", "", kFrom, kToday, {"11"}, {"110.50", "100.00", "100.00"}},
        {false, "", "", "C2", "", kFrom, kToday, {"12"}, {"55.00", "50.00", "50.00"}},
        {false, "", "CT1", "C2", "", kFrom, kToday, {}, {"0.00", "0.00", "0.00"}},
        {false, "11", "", "", "", kFrom, kToday, {"11"}, {"110.50", "100.00", "100.00"}},
        // A reference with another box: the whole period.
        {false, "11", "CT2", "", "", kFrom, kToday, {"12", "11"}, {"165.50", "150.00", "150.00"}},
        {false,
         "",
         "",
         "",
         "",
         kFebruary,
         kFebruaryEnd,
         {"13"},
         {"1,000.00", "1,000.00", "1,000.00"}},
        // Never a billed day cash sale among the unbilled ones.
        {true, "", "", "", "", kFrom, kToday, {"24", "22", "21"}, {"415.00", "415.00", "375.00"}},
        {true, "", "", "", "PENDING", kFrom, kToday, {"22"}, {"40.00", "40.00", "0.00"}},
        {true, "", "CT1", "", "CLOSED", kFrom, kToday, {"21"}, {"315.00", "315.00", "315.00"}},
        {true, "24", "", "", "", kFrom, kToday, {"24"}, {"60.00", "60.00", "60.00"}},
        {true, "", "", "", "", kFebruary, kFebruaryEnd, {}, {"0.00", "0.00", "0.00"}},
    };
    auto* bar = child<QStatusBar>(*w, "StatusBarCsh");
    auto* gross = child<QLineEdit>(*w, "EdCshGrossAmt");
    auto* net = child<QLineEdit>(*w, "EdCshNetAmt");
    auto* paid = child<QLineEdit>(*w, "EdCshPaidAmt");
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 ref %2 contract %3 client %4 status %5 from %6")
                         .arg(c.unbilled ? "unbilled" : "billed", c.saleRef, c.contract, c.client,
                              c.status, c.from.toString(Qt::ISODate))
                         .toStdString());
        // Clicking the view in each case closes any list and sets whether the status combo is
        // enabled, before the boxes are filled.
        child<QRadioButton>(*w, c.unbilled ? "RbtnUnbilledCSH" : "RbtnBilledCSH")->click();
        child<QLineEdit>(*w, "EdCshSaleRef")->setText(c.saleRef);
        child<QLineEdit>(*w, "EdCshContNo")->setText(c.contract);
        child<QLineEdit>(*w, "EdCshClient")->setText(c.client);
        // In the billed cases the status is empty, so the disabled combo is only cleared.
        choose(child<QComboBox>(*w, "CbValidStatus"), c.status);
        child<QDateEdit>(*w, "DTPFromDate")->setDate(c.from);
        child<QDateEdit>(*w, "DTPToDate")->setDate(c.to);
        child<QPushButton>(*w, "BtnCshSaleQry")->click();
        EXPECT_EQ(column(w->cashSales()), c.refs);
        // The record count on the status bar follows each query, zero included.
        EXPECT_EQ(bar->currentMessage(),
                  QStringLiteral("Number of Records :%1").arg(c.refs.size()));
        // Totals show two decimals with a thousands separator, as the February case's "1,000.00"
        // shows.
        EXPECT_EQ(texts({gross, net, paid}), c.totals);
    }

    // A row as shown: amounts with the settings' decimals, the date in the workstation's format.
    child<QRadioButton>(*w, "RbtnBilledCSH")->click();
    child<QLineEdit>(*w, "EdCshSaleRef")->clear();
    child<QDateEdit>(*w, "DTPFromDate")->setDate(kFrom);
    child<QDateEdit>(*w, "DTPToDate")->setDate(kToday);
    child<QPushButton>(*w, "BtnCshSaleQry")->click();
    // Sale 12 is newer and comes first, so row 1 is sale 11. Its gross keeps two decimals and its
    // date shows as 05/03/2024.
    EXPECT_EQ(gridOf(w->cashSales()).value(1),
              "11|CT1|110.50|100.00|100.00|YES|YES|QZK|05/03/2024|YES");
    EXPECT_TRUE(tc().logLines().isEmpty()) << tc().logLines().join('\n').toStdString();
}

TEST_P(SalesReportsWindowTest, InvoicesListedBySearchBoxes) {
    auto w = open();
    child<QTabWidget>(*w, "PageControl1")->setCurrentIndex(1);
    // With no box, March lists 203, 202 and 201: gross 220 + 330 + 110 = 660, net 200 + 300 + 100
    // = 600, and paid 100 from 201 alone. 204 is listed only by its number, even beside CT2 and
    // CLOSED, which it does not match. 999 is no invoice, so the totals are zeros.
    const struct {
        const char* invoiceNo;
        const char* contract;
        const char* client;
        const char* service;
        const char* status;
        QStringList invoices;
        QStringList totals; // gross, net, paid
    } cases[] = {
        {"", "", "", "", "", {"203", "202", "201"}, {"660.00", "600.00", "100.00"}},
        {"", "CT1", "", "", "", {"203", "201"}, {"330.00", "300.00", "100.00"}},
        {"", "", "C2", "", "", {"202"}, {"330.00", "300.00", "0.00"}},
        {"", "", "", "S100", "", {"203", "201"}, {"330.00", "300.00", "100.00"}},
        {"", "", "", "", "OPEN", {"203", "202"}, {"550.00", "500.00", "0.00"}},
        {"", "CT1", "C1", "S100", "CLOSED", {"201"}, {"110.00", "100.00", "100.00"}},
        // The invoice number alone counts, whatever the other boxes and the period.
        {"204", "CT2", "", "", "CLOSED", {"204"}, {"999.00", "999.00", "0.00"}},
        {"999", "", "", "", "", {}, {"0.00", "0.00", "0.00"}},
    };
    auto* bar = child<QStatusBar>(*w, "StatusBarInv");
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("no %1 contract %2 client %3 service %4 status %5")
                         .arg(c.invoiceNo, c.contract, c.client, c.service, c.status)
                         .toStdString());
        child<QLineEdit>(*w, "EdInvNo")->setText(c.invoiceNo);
        child<QLineEdit>(*w, "EdInvContract")->setText(c.contract);
        child<QLineEdit>(*w, "EdInvClt")->setText(c.client);
        child<QLineEdit>(*w, "EdInvServNo")->setText(c.service);
        choose(child<QComboBox>(*w, "CbInvStatus"), c.status);
        // The from date is set in each case, and the to date stays at the session date.
        child<QDateEdit>(*w, "DTPinvFromDate")->setDate(kFrom);
        child<QPushButton>(*w, "BtnISQuery")->click();
        EXPECT_EQ(column(w->invoices()), c.invoices);
        EXPECT_EQ(bar->currentMessage(),
                  QStringLiteral("Number of Records :%1").arg(c.invoices.size()));
        EXPECT_EQ(texts({child<QLineEdit>(*w, "EdInvGrossAmt"), child<QLineEdit>(*w, "EdInvNetAmt"),
                         child<QLineEdit>(*w, "EdInvPaidAmt")}),
                  c.totals);
    }
    child<QLineEdit>(*w, "EdInvNo")->clear();
    for (const char* box : {"EdInvContract", "EdInvClt", "EdInvServNo"})
        child<QLineEdit>(*w, box)->clear();
    choose(child<QComboBox>(*w, "CbInvStatus"), "");
    child<QPushButton>(*w, "BtnISQuery")->click();
    // Row 1 is invoice 202. The last cell, under "Assign level", is empty.
    EXPECT_EQ(gridOf(w->invoices()).value(1),
              "202|CT2|C2|S200|12/03/2024|IS|AR|330.00|30.00|0.00|300.00|0.00|Y|OPEN|");
    EXPECT_TRUE(tc().logLines().isEmpty()) << tc().logLines().join('\n').toStdString();
}

TEST_P(SalesReportsWindowTest, SalesStatementBySaleKindAndSearchBoxes) {
    auto w = open();
    child<QTabWidget>(*w, "PageControl1")->setCurrentIndex(2);
    child<QDateEdit>(*w, "DTpSaleFromDate")->setDate(kFrom);
    const struct {
        const char* kind; // the radio button clicked, or the proforma box
        const char* contract;
        const char* client;
        const char* product;
        const char* status;
        const char* agent;
        QStringList lines;  // invoice and product, sorted
        QStringList totals; // quantity, gross, net
    } cases[] = {
        // All sales are indirect and cash sales: no proforma.
        {"RbtnSales",
         "",
         "",
         "",
         "",
         "",
         {"201|HS", "201|SIM", "202|HS"},
         {"6", "440.00", "400.00"}},
        {"RbtnIndSales", "", "", "", "", "", {"202|HS"}, {"3", "330.00", "300.00"}},
        {"chkProforma", "", "", "", "", "", {"203|SIM"}, {"4", "220.00", "200.00"}},
        {"RbtnCshSales", "", "", "", "", "", {"201|HS", "201|SIM"}, {"3", "110.00", "100.00"}},
        {"RbtnSales", "", "", "", "", "AGT2", {"202|HS"}, {"3", "330.00", "300.00"}},
        {"RbtnSales", "", "", "SIM", "", "", {"201|SIM"}, {"2", "100.00", "90.00"}},
        {"RbtnSales", "", "", "", "CLOSED", "", {"201|HS", "201|SIM"}, {"3", "110.00", "100.00"}},
        {"RbtnSales", "CT2", "C2", "HS", "OPEN", "AGT2", {"202|HS"}, {"3", "330.00", "300.00"}},
        {"RbtnSales", "CT1", "", "", "", "AGT2", {}, {"0", "0.00", "0.00"}},
    };
    auto* proforma = child<QCheckBox>(*w, "chkProforma");
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 contract %2 client %3 product %4 status %5 agent %6")
                         .arg(c.kind, c.contract, c.client, c.product, c.status, c.agent)
                         .toStdString());
        // The proforma box is cleared before each case, so one case's tick does not carry into the
        // next. Each case then clicks either a kind's radio button or the box itself.
        proforma->setChecked(false);
        if (QString(c.kind) == "chkProforma")
            proforma->click();
        else
            child<QRadioButton>(*w, c.kind)->click();
        child<QLineEdit>(*w, "EdContract")->setText(c.contract);
        child<QLineEdit>(*w, "EdClient")->setText(c.client);
        // Product and agent are set by their text, and the status by its item data.
        child<QComboBox>(*w, "CbProduct")->setCurrentText(c.product);
        choose(child<QComboBox>(*w, "CbStatus"), c.status);
        child<QComboBox>(*w, "CbSaleAgent")->setCurrentText(c.agent);
        child<QToolButton>(*w, "BtnQuery")->click();
        QStringList lines;
        // Each row gives "invoice|product" from columns 0 and 2.
        for (int r = 0; r < w->statement()->rowCount(); ++r)
            lines << column(w->statement(), 0).at(r) + "|" + column(w->statement(), 2).at(r);
        const QStringList numbers = column(w->statement(), 0);
        // Invoice numbers are compared as text, which orders like numbers here because all have
        // three digits. Iterating in reverse makes is_sorted check for a descending order.
        EXPECT_TRUE(std::is_sorted(numbers.rbegin(), numbers.rend())) << "newest invoice first";
        lines.sort();
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(child<QStatusBar>(*w, "StatusBarStat")->currentMessage(),
                  QStringLiteral("Number of Records :%1").arg(c.lines.size()));
        // Quantity shows as a whole number, and the amounts with two decimals.
        EXPECT_EQ(texts({child<QLineEdit>(*w, "EdStatQty"), child<QLineEdit>(*w, "EDStatGrossAmt"),
                         child<QLineEdit>(*w, "EdStatNetAmt")}),
                  c.totals);
    }
    // Ticking "Proforma" chose the indirect sales.
    proforma->setChecked(false);
    // Ticking proforma from the all-sales kind switches the radio buttons to indirect sales and
    // the kind to "INV".
    child<QRadioButton>(*w, "RbtnSales")->click();
    proforma->click();
    EXPECT_TRUE(child<QRadioButton>(*w, "RbtnIndSales")->isChecked());
    EXPECT_EQ(w->saleKind(), "INV");
    EXPECT_TRUE(tc().logLines().isEmpty()) << tc().logLines().join('\n').toStdString();
}

TEST_P(SalesReportsWindowTest, SearchBoxesAsTheKeyboardMeetsThem) {
    auto w = open();
    // Numbers take digits only; codes come out in capitals; each box has its length.
    const struct {
        const char* box;
        const char* typed;
        const char* shown;
        int maxLength;
    } boxes[] = {
        {"EdCshSaleRef", "12a3-4", "1234", 10}, {"EdCshSaleRef", "123456789012", "1234567890", 10},
        {"EdInvNo", "2x04", "204", 9},          {"EdCshContNo", "ct1", "ct1", 10},
        {"EdCshClient", "c1", "C1", 10},        {"EdInvContract", "CT1", "CT1", 10},
        {"EdInvClt", "c2", "C2", 10},           {"EdInvServNo", "s100", "S100", 15},
        {"EdContract", "CT2", "CT2", 10},       {"EdClient", "o'b", "O'B", 10},
    };
    auto* pages = child<QTabWidget>(*w, "PageControl1");
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.box);
        auto* box = child<QLineEdit>(*w, b.box);
        // The page holding the box is made current, so the box is shown and takes the typed keys.
        for (int i = 0; i < pages->count(); ++i)
            if (pages->widget(i)->isAncestorOf(box))
                pages->setCurrentIndex(i);
        box->clear();
        QTest::keyClicks(box, b.typed);
        EXPECT_EQ(box->text(), b.shown);
        EXPECT_EQ(box->maxLength(), b.maxLength);
        box->clear();
    }

    // An invoice number: the other boxes are emptied and locked, and only that invoice is
    // listed, even outside the period; emptied again, the boxes come back.
    pages->setCurrentIndex(1);
    auto* invoiceNo = child<QLineEdit>(*w, "EdInvNo");
    auto* others = child<QWidget>(*w, "PInvOther");
    // Boxes and a status are filled first, so the effect of leaving the number can be seen.
    child<QLineEdit>(*w, "EdInvContract")->setText("CT1");
    child<QLineEdit>(*w, "EdInvContDesc")->setText("Shop Alpha");
    child<QLineEdit>(*w, "EdInvClt")->setText("C1");
    child<QLineEdit>(*w, "EdInvCltName")->setText("ANNE B MARTIN");
    choose(child<QComboBox>(*w, "CbInvStatus"), "OPEN");
    invoiceNo->setFocus();
    invoiceNo->clear();
    QTest::keyClicks(invoiceNo, "204");
    // Return moves focus on. Leaving the number empties contract, client, their descriptions and
    // the status, and disables the panel holding them.
    QTest::keyClick(invoiceNo, Qt::Key_Return); // on to the next box: the number is left
    EXPECT_FALSE(invoiceNo->hasFocus());
    EXPECT_FALSE(others->isEnabled());
    EXPECT_EQ(texts({child<QLineEdit>(*w, "EdInvContract"), child<QLineEdit>(*w, "EdInvContDesc"),
                     child<QLineEdit>(*w, "EdInvClt"), child<QLineEdit>(*w, "EdInvCltName")}),
              QStringList({"", "", "", ""}));
    EXPECT_EQ(child<QComboBox>(*w, "CbInvStatus")->currentIndex(), -1);
    // F5, sent to whichever control has focus, runs the page's query. It lists 204 even though 204
    // is dated in February.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5); // the page's query
    EXPECT_EQ(column(w->invoices()), QStringList{"204"});
    // Leaving the number box empty enables the other boxes again.
    typeAndLeave(invoiceNo, "", child<QPushButton>(*w, "BtnISQuery"));
    EXPECT_TRUE(others->isEnabled());

    // The same with a sale reference on the cash page.
    pages->setCurrentIndex(0);
    auto* cashOthers = child<QWidget>(*w, "PCshOther");
    child<QLineEdit>(*w, "EdCshContNo")->setText("CT2");
    child<QDateEdit>(*w, "DTPFromDate")->setDate(kFrom);
    // Leaving the reference 11 empties the contract CT2 and locks the other boxes, so the query
    // lists sale 11 alone.
    typeAndLeave(child<QLineEdit>(*w, "EdCshSaleRef"), "11",
                 child<QPushButton>(*w, "BtnCshSaleQry"));
    EXPECT_FALSE(cashOthers->isEnabled());
    EXPECT_EQ(child<QLineEdit>(*w, "EdCshContNo")->text(), "");
    child<QPushButton>(*w, "BtnCshSaleQry")->click();
    EXPECT_EQ(column(w->cashSales()), QStringList{"11"});
    typeAndLeave(child<QLineEdit>(*w, "EdCshSaleRef"), "", child<QPushButton>(*w, "BtnCshSaleQry"));
    EXPECT_TRUE(cashOthers->isEnabled());
    // Re-enabling the panel leaves the status combo under the billed view's lock.
    EXPECT_FALSE(child<QComboBox>(*w, "CbValidStatus")->isEnabled()) << "still the billed view";
}

TEST_P(SalesReportsWindowTest, LeavingACustomerOrAServiceNumberFillsTheOtherBoxes) {
    auto w = open();
    auto* pages = child<QTabWidget>(*w, "PageControl1");
    // The description and name boxes are null for the statement page, which shows neither. C2 has
    // two contracts, so the message appears and nothing is filled. ZZ is no client. The unknown
    // service number S999 shows no message and fills nothing. C1 and S200 fill the contract, its
    // description and the full name.
    const struct {
        int page;
        const char* box; // the box typed into and left, its page's contract box empty
        const char* typed;
        QStringList messages;
        const char* contractBox;
        const char* contract;
        const char* descriptionBox; // the contract's description, when the page shows it
        const char* description;
        const char* nameBox;
        const char* name;
    } cases[] = {
        {1,
         "EdInvClt",
         "C2",
         {"More than one contract for this client !"},
         "EdInvContract",
         "",
         "EdInvContDesc",
         "",
         "EdInvCltName",
         ""},
        {1,
         "EdInvClt",
         "ZZ",
         {"Unknow Client Code !"},
         "EdInvContract",
         "",
         "EdInvContDesc",
         "",
         "EdInvCltName",
         ""},
        {1,
         "EdInvClt",
         "C1",
         {},
         "EdInvContract",
         "CT1",
         "EdInvContDesc",
         "Shop Alpha",
         "EdInvCltName",
         "ANNE B MARTIN"},
        {1,
         "EdInvServNo",
         "S200",
         {},
         "EdInvContract",
         "CT2",
         "EdInvContDesc",
         "Beta Corp",
         "EdInvCltName",
         "BOB C STONE"},
        {1,
         "EdInvServNo",
         "S999",
         {},
         "EdInvContract",
         "",
         "EdInvContDesc",
         "",
         "EdInvCltName",
         ""},
        {0,
         "EdCshClient",
         "C2",
         {"More than one contract for this client !"},
         "EdCshContNo",
         "",
         "EdCshContdesc",
         "",
         "EdCshCltName",
         ""},
        {0,
         "EdCshClient",
         "C1",
         {},
         "EdCshContNo",
         "CT1",
         "EdCshContdesc",
         "Shop Alpha",
         "EdCshCltName",
         "ANNE B MARTIN"},
        {2,
         "EdClient",
         "C2",
         {"More than one contract for this client !"},
         "EdContract",
         "",
         nullptr,
         nullptr,
         nullptr,
         nullptr},
        {2, "EdClient", "C1", {}, "EdContract", "CT1", nullptr, nullptr, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.box, c.typed).toStdString());
        pages->setCurrentIndex(c.page);
        // The case's page boxes and all four lookup boxes are emptied, and the prompt cleared, so
        // each case starts with no contract and no message.
        for (const char* box : {c.contractBox, c.descriptionBox, c.nameBox})
            if (box)
                child<QLineEdit>(*w, box)->clear();
        for (const char* box : {"EdInvClt", "EdInvServNo", "EdCshClient", "EdClient"})
            child<QLineEdit>(*w, box)->clear();
        tc().prompt().clear();
        // The box is left for the invoice page's status bar, and the window then takes the focus,
        // so the box has lost focus before the checks.
        typeAndLeave(child<QLineEdit>(*w, c.box), c.typed, child<QStatusBar>(*w, "StatusBarInv"));
        w->setFocus();
        EXPECT_EQ(shown(), c.messages);
        EXPECT_EQ(child<QLineEdit>(*w, c.contractBox)->text(), c.contract);
        if (c.descriptionBox) {
            EXPECT_EQ(child<QLineEdit>(*w, c.descriptionBox)->text(), c.description);
        }
        if (c.nameBox) {
            EXPECT_EQ(child<QLineEdit>(*w, c.nameBox)->text(), c.name);
        }
    }

    // A contract typed shows its description; a contract already there is kept.
    pages->setCurrentIndex(1);
    // Leaving a contract box fills in its description: CT3 gives "Beta Branch".
    typeAndLeave(child<QLineEdit>(*w, "EdInvContract"), "CT3", child<QLineEdit>(*w, "EdInvClt"));
    EXPECT_EQ(child<QLineEdit>(*w, "EdInvContDesc")->text(), "Beta Branch");
    // S200 belongs to CT2 with C2. The contract CT3 already entered is kept, while the client box
    // is filled with C2.
    typeAndLeave(child<QLineEdit>(*w, "EdInvServNo"), "S200", child<QLineEdit>(*w, "EdInvClt"));
    EXPECT_EQ(child<QLineEdit>(*w, "EdInvContract")->text(), "CT3");
    EXPECT_EQ(child<QLineEdit>(*w, "EdInvClt")->text(), "C2");
    pages->setCurrentIndex(0);
    typeAndLeave(child<QLineEdit>(*w, "EdCshContNo"), "CT2", child<QLineEdit>(*w, "EdCshClient"));
    EXPECT_EQ(child<QLineEdit>(*w, "EdCshContdesc")->text(), "Beta Corp");
    // An unknown contract leaves the previous description in place.
    typeAndLeave(child<QLineEdit>(*w, "EdCshContNo"), "NOPE", child<QLineEdit>(*w, "EdCshClient"));
    EXPECT_EQ(child<QLineEdit>(*w, "EdCshContdesc")->text(), "Beta Corp") << "no such contract";
}

TEST_P(SalesReportsWindowTest, CancelReservEndsAReservationOnce) {
    auto w = open();
    child<QTabWidget>(*w, "PageControl1")->setCurrentIndex(1);
    child<QDateEdit>(*w, "DTPinvFromDate")->setDate(kFrom);
    auto* grid = child<QTableView>(*w, "DBGInv");
    auto* cancel = child<QPushButton>(*w, "BtnCancelReserv");
    // Index 12 of the invoice titles is "RESERVED".
    const int reserved = 12; // the column shown "RESERVED"

    // Before any query there is no row, so the button shows nothing.
    cancel->click(); // no list: nothing
    EXPECT_TRUE(shown().isEmpty());

    child<QPushButton>(*w, "BtnISQuery")->click();
    // Invoice 202 is reserved, and cancelling sets its Reserved to N in the database.
    chooseRow(grid, w->invoices(), "202");
    cancel->click();
    EXPECT_EQ(shown(), QStringList{"Reservation successfuly canceled !"});
    EXPECT_EQ(db().scalar("SELECT Reserved FROM Invoice_Head WHERE InvoiceNo = 202").toString(),
              "N");
    // The list read again, on the same row.
    EXPECT_EQ(column(w->invoices(), reserved), QStringList({"Y", "N", "N"}));
    EXPECT_EQ(column(w->invoices()).value(grid->currentIndex().row()), "202");

    // Already ended, here or at another workstation: nothing said, nothing written.
    tc().prompt().clear();
    // None of these clicks shows anything. 202 was just ended, 201 was never reserved, and 203 was
    // ended directly in the database while the list still showed Y.
    cancel->click();
    chooseRow(grid, w->invoices(), "201");
    cancel->click();
    db().exec("UPDATE Invoice_Head SET Reserved = 'N' WHERE InvoiceNo = 203");
    chooseRow(grid, w->invoices(), "203");
    cancel->click(); // the list still says "Y"
    EXPECT_TRUE(shown().isEmpty()) << shown().join('\n').toStdString();
    // Afterwards the list shows N for all three rows, 203 included.
    EXPECT_EQ(column(w->invoices(), reserved), QStringList({"N", "N", "N"}));
    EXPECT_TRUE(tc().logLines().isEmpty()) << tc().logLines().join('\n').toStdString();
}

TEST_P(SalesReportsWindowTest, BillingFromTheUnbilledList) {
    auto w = open();
    auto* grid = child<QTableView>(*w, "DBgCshSale");
    auto* billing = child<QPushButton>(*w, "BtnBilledCS");
    child<QDateEdit>(*w, "DTPFromDate")->setDate(kFrom);

    // In the billed view a sale is already billed.
    child<QPushButton>(*w, "BtnCshSaleQry")->click();
    // In the billed view every sale is already billed, and the button says so.
    billing->click();
    EXPECT_EQ(shown(), QStringList{"Sale already billed !"});

    // An unbilled sale still open is refused and nothing is written.
    tc().prompt().clear();
    child<QRadioButton>(*w, "RbtnUnbilledCSH")->click();
    // Changing the view closed the list, so there is no row to bill.
    billing->click(); // the list closed by the view's change: nothing
    EXPECT_TRUE(shown().isEmpty());
    child<QPushButton>(*w, "BtnCshSaleQry")->click();
    ASSERT_EQ(column(w->cashSales()), QStringList({"24", "22", "21"}));
    // Sale 24 is still open, so billing fails with a message and writes no invoice.
    chooseRow(grid, w->cashSales(), "24");
    billing->click();
    EXPECT_EQ(shown(), QStringList{"Sale billing Failed !"});
    EXPECT_EQ(count("SELECT COUNT(*) FROM Invoice_Head WHERE SaleRef = 24"), 0);

    // The billable one is billed, its invoice printed, and it leaves the list.
    tc().prompt().clear();
    chooseRow(grid, w->cashSales(), "21");
    grid->setFocus();
    // F12 in the list bills the chosen sale. Sale 21 gets one CS invoice and a billed
    // CashSales_Head row, and its day row is removed. One PDF is produced, and the list is read
    // again without 21.
    QTest::keyClick(grid, Qt::Key_F12);
    EXPECT_TRUE(shown().isEmpty()) << shown().join('\n').toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM Invoice_Head WHERE SaleRef = 21 AND InvoiceType = 'CS'"),
              1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM CashSales_Head WHERE SaleRef = 21 AND Billed = 'YES'"),
              1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM DayCshSale_Head WHERE SaleRef = 21"), 0);
    EXPECT_EQ(pdfs().size(), 1);
    EXPECT_EQ(column(w->cashSales()), QStringList({"24", "22"}));
    EXPECT_TRUE(tc().logLines().isEmpty()) << tc().logLines().join('\n').toStdString();
}

TEST_P(SalesReportsWindowTest, DetailsOpensTheChosenSale) {
    auto w = open();
    QStringList opened;
    // The window's openSale hook is replaced so it records the references it is asked to open.
    w->openSale = [&](const QString& saleRef) { opened << saleRef; };
    auto* cashGrid = child<QTableView>(*w, "DBgCshSale");

    // Before any query there is no row, so nothing is opened.
    child<QPushButton>(*w, "BtnDetCshSale")->click(); // no list: nothing
    EXPECT_TRUE(opened.isEmpty());

    child<QDateEdit>(*w, "DTPFromDate")->setDate(kFrom);
    child<QPushButton>(*w, "BtnCshSaleQry")->click();
    // With no row chosen, the first row, sale 12, is opened. Enter on row 11 then opens 11.
    child<QPushButton>(*w, "BtnDetCshSale")->click(); // the first row
    chooseRow(cashGrid, w->cashSales(), "11");
    cashGrid->setFocus();
    QTest::keyClick(cashGrid, Qt::Key_Return); // Enter in the list does the same
    EXPECT_EQ(opened, QStringList({"12", "11"}));

    // An invoice opens its sale, by the sale's reference.
    opened.clear();
    child<QTabWidget>(*w, "PageControl1")->setCurrentIndex(1);
    // Clicked before the invoice query, the button opens nothing.
    child<QPushButton>(*w, "BtnInvDet")->click();
    child<QDateEdit>(*w, "DTPinvFromDate")->setDate(kFrom);
    child<QPushButton>(*w, "BtnISQuery")->click();
    chooseRow(child<QTableView>(*w, "DBGInv"), w->invoices(), "202");
    // Invoice 202 opens sale 31, its sale reference, not its own number.
    child<QPushButton>(*w, "BtnInvDet")->click();
    EXPECT_EQ(opened, QStringList{"31"});

    // As the program has it: the sale window opens on that sale, looked up.
    auto program = open();
    child<QDateEdit>(*program, "DTPFromDate")->setDate(kFrom);
    child<QPushButton>(*program, "BtnCshSaleQry")->click();
    chooseRow(child<QTableView>(*program, "DBgCshSale"), program->cashSales(), "11");
    QString shownName, shownRef;
    // The zero timer fires inside the modal loop that the click starts. It records the modal
    // window's name and its EdSaleRef text, then closes the window so the click returns. If no
    // modal window shows, both values stay empty and the checks fail.
    QTimer::singleShot(0, [&] {
        if (QWidget* sale = QApplication::activeModalWidget()) {
            shownName = sale->objectName();
            if (auto* ref = sale->findChild<QLineEdit*>("EdSaleRef"))
                shownRef = ref->text();
            sale->close();
        }
    });
    child<QPushButton>(*program, "BtnDetCshSale")->click();
    EXPECT_EQ(shownName, "TFSales");
    EXPECT_EQ(shownRef, "11");
}

TEST_P(SalesReportsWindowTest, ListsPrintAndExport) {
    auto w = open();
    auto* pages = child<QTabWidget>(*w, "PageControl1");
    QString chosen = QDir(tc().folder()).filePath("march");
    QStringList offered;
    // The chooser hook records the suggested name and returns a path with no extension.
    w->chooseExportFile = [&](const QString& suggested) {
        offered << suggested;
        return chosen;
    };

    // Empty lists print and export nothing.
    for (const char* button : {"BtnCshExport", "BtnInvPrint", "BtnInvExport", "BtnStatPrint"})
        child<QPushButton>(*w, button)->click();
    EXPECT_TRUE(pdfs().isEmpty());
    EXPECT_TRUE(offered.isEmpty());

    // The cash list as CSV: the titles, then the values as stored; ".csv" added to the name.
    child<QDateEdit>(*w, "DTPFromDate")->setDate(kFrom);
    child<QPushButton>(*w, "BtnCshSaleQry")->click();
    child<QPushButton>(*w, "BtnCshExport")->click();
    // The suggested file is CashSales.csv in the working folder.
    EXPECT_EQ(offered, QStringList{QDir(tc().folder()).filePath("CashSales.csv")});
    QFile file(chosen + ".csv");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // CRLF ends each line, amounts are written as stored (110.5, 50), and dates are in ISO form,
    // unlike the grid.
    EXPECT_EQ(QString::fromUtf8(file.readAll()),
              "Reference,Contract,Gross Amount,Net Amount,Paid Amount,Paid,Delivered,UserId,Date,"
              "Billed\r\n"
              "12,CT2,55,50,50,YES,YES,AGT2,2024-03-20,YES\r\n"
              "11,CT1,110.5,100,100,YES,YES,QZK,2024-03-05,YES\r\n");
    // The status bar gives the row count and the path with ".csv" added, in native separators.
    EXPECT_EQ(child<QStatusBar>(*w, "StatusBarCsh")->currentMessage(),
              QStringLiteral("2 rows written to %1.csv").arg(QDir::toNativeSeparators(chosen)));

    // A file that cannot be written is told, and nothing else happens.
    chosen = QDir(tc().folder()).filePath("no-such-folder/list.csv");
    child<QPushButton>(*w, "BtnCshExport")->click();
    ASSERT_EQ(shown().size(), 1);
    EXPECT_TRUE(shown().first().startsWith(QStringLiteral("The list could not be written to %1 (")
                                               .arg(QDir::toNativeSeparators(chosen))))
        << shown().first().toStdString();
    EXPECT_FALSE(QFile::exists(chosen));

    // The invoice list printed with its rows and the boxes of the page.
    pages->setCurrentIndex(1);
    child<QDateEdit>(*w, "DTPinvFromDate")->setDate(kFrom);
    // With CT1 the list holds 203 and 201, whose gross adds to 220 + 110 = 330.00. The printed
    // text must carry these, the page title and the from date, and must not contain CT2.
    child<QLineEdit>(*w, "EdInvContract")->setText("CT1");
    child<QPushButton>(*w, "BtnISQuery")->click();
    child<QPushButton>(*w, "BtnInvPrint")->click();
    ASSERT_EQ(pdfs().size(), 1);
    const QString invoices = pdfText(QDir(documents()).filePath(pdfs().first()));
    for (const char* text : {"Invoices", "203", "201", "CT1", "330.00", "01/03/2024"})
        EXPECT_TRUE(invoices.contains(text)) << text << "\n" << invoices.toStdString();
    EXPECT_FALSE(invoices.contains("CT2"));

    // The statement printed.
    pages->setCurrentIndex(2);
    child<QDateEdit>(*w, "DTpSaleFromDate")->setDate(kFrom);
    child<QToolButton>(*w, "BtnQuery")->click();
    child<QPushButton>(*w, "BtnStatPrint")->click();
    // Printing the statement adds a second PDF.
    EXPECT_EQ(pdfs().size(), 2);
    EXPECT_TRUE(tc().logLines().isEmpty()) << tc().logLines().join('\n').toStdString();
}

// A list that takes a while: the progress window shows, and its Cancel stops the query; the
// list stays empty and the window works on. (On PostgreSQL another workstation holds the table;
// on SQLite, where nothing holds a reader back, the list is long and its reading is stopped.)
TEST_P(SalesReportsWindowTest, ALongListShowsProgressAndCancels) {
    auto w = open();
    // A zero delay shows the progress window as soon as the list starts.
    w->progressDelayMs = 0;
    child<QTabWidget>(*w, "PageControl1")->setCurrentIndex(1);
    child<QDateEdit>(*w, "DTPinvFromDate")->setDate(kFrom);
    // A second connection to the same database.
    std::shared_ptr<Db> other = tc().database().connect();
    std::optional<Transaction> hold;
    // On PostgreSQL the other connection holds an exclusive lock on Invoice_Head inside a
    // transaction, so the list's query waits. On SQLite, 99 001 extra invoices (numbers 1000 to
    // 100000, dated kToday) make the read long enough to cancel.
    if (other->kind() == DbKind::Postgres) {
        hold.emplace(*other);
        other->exec("LOCK TABLE Invoice_Head IN ACCESS EXCLUSIVE MODE");
    } else {
        db().exec("INSERT INTO Invoice_Head (InvoiceNo, ContNo, InvoiceDate, NetAmount) "
                  "WITH RECURSIVE n(x) AS (SELECT 1000 UNION ALL SELECT x + 1 FROM n WHERE x < "
                  "100000) SELECT x, 'BULK', ?, x FROM n",
                  {kToday});
    }
    bool sawProgress = false;
    QTimer press;
    press.setInterval(5);
    // Every 5 ms the timer looks for a visible progress window. The first time it finds one, it
    // stops itself and clicks the window's button.
    QObject::connect(&press, &QTimer::timeout, [&] {
        auto* progress = w->findChild<QProgressDialog*>("ProgressList");
        if (!progress || !progress->isVisible())
            return;
        sawProgress = true;
        press.stop();
        progress->findChild<QPushButton*>()->click();
    });
    press.start();
    // The timer's click happens while this query runs. press is stopped again afterwards in case
    // it never found the progress window.
    child<QPushButton>(*w, "BtnISQuery")->click();
    press.stop();
    // The hold ends only after the query returned, so the lock lasted through the whole run.
    hold.reset();
    EXPECT_TRUE(sawProgress);
    EXPECT_TRUE(w->invoices()->isEmpty());
    // A cancelled list leaves the grid empty, the cancel message on the status bar, and the totals
    // blank rather than zero.
    EXPECT_EQ(child<QStatusBar>(*w, "StatusBarInv")->currentMessage(),
              Msg::text(Msg::QueryCancelled));
    EXPECT_TRUE(child<QLineEdit>(*w, "EdInvNetAmt")->text().isEmpty());
    EXPECT_TRUE(tc().logLines().isEmpty()) << tc().logLines().join('\n').toStdString();

    // The window still queries afterwards: invoice 202, found by its number.
    child<QLineEdit>(*w, "EdInvNo")->setText("202");
    child<QPushButton>(*w, "BtnISQuery")->click();
    EXPECT_EQ(column(w->invoices()), QStringList{"202"});
}

MERCANTO_BACKENDS(SalesReportsWindowTest);

// ---------------------------------------------------------------------------------------------
// Reading a list in the background

class SalesReportRunTest : public DbTest {
protected:
    // Polls every 5 ms until the run reports finished, then takes its result.
    SalesReportRun::Result finish(SalesReportRun& run) {
        while (!run.finished())
            QThread::msleep(5);
        return run.take();
    }
};

TEST_P(SalesReportRunTest, ReadsTheListAndItsTotalsOnAConnectionOfItsOwn) {
    db().exec("INSERT INTO Invoice_Head (InvoiceNo, ContNo, NetAmount) VALUES (1, 'A', 10.5), "
              "(2, 'B', 4), (3, 'A', 1)");
    // The run gets a connection spec rather than the test's connection. The list and totals
    // statements each bind "A".
    SalesReportRun run(
        db().spec(),
        {"SELECT InvoiceNo, ContNo FROM Invoice_Head WHERE ContNo = ? ORDER BY "
         "InvoiceNo",
         {"A"}},
        {"SELECT SUM(NetAmount), COUNT(*), NULL FROM Invoice_Head WHERE ContNo = ?", {"A"}});
    SalesReportRun::Result r = finish(run);
    EXPECT_FALSE(r.cancelled);
    ASSERT_EQ(r.fields.size(), 2);
    // Field names are compared in lower case, since PostgreSQL folds unquoted names to lower case.
    EXPECT_EQ(r.fields.at(0).toLower(), "invoiceno");
    ASSERT_EQ(r.rows.size(), 2);
    EXPECT_EQ(r.rows.at(1).at(0).toInt(), 3);
    EXPECT_EQ(run.rowsRead(), 2);
    ASSERT_TRUE(r.totals.has_value());
    // Rows 1 and 3 belong to A: SUM 10.5 + 1 = 11.5 and COUNT 2, and the NULL third column comes
    // back as 0.
    EXPECT_EQ(*r.totals, (SalesReportRun::Totals{11.5, 2, 0}));
}

TEST_P(SalesReportRunTest, FailuresOfTheListAndOfTheTotalsAreKeptApart) {
    SalesReportRun badList(db().spec(), {"SELECT * FROM NoSuchTable", {}}, {"SELECT 1, 2, 3", {}});
    while (!badList.finished())
        QThread::msleep(5);
    // A failing list statement makes take throw Failure.
    EXPECT_THROW(badList.take(), Failure);

    SalesReportRun badTotals(db().spec(), {"SELECT InvoiceNo FROM Invoice_Head", {}},
                             {"SELECT SUM(x) FROM NoSuchTable", {}});
    // A failing totals statement does not throw. Instead, totals are absent and totalsFailure is
    // set.
    SalesReportRun::Result r = finish(badTotals);
    EXPECT_TRUE(r.rows.isEmpty());
    EXPECT_FALSE(r.totals.has_value());
    EXPECT_TRUE(r.totalsFailure);

    SalesReportRun noStatement(db().spec(), {}, {});
    while (!noStatement.finished())
        QThread::msleep(5);
    // Empty statements also end in Failure from take.
    EXPECT_THROW(noStatement.take(), Failure);
}

// A statement that would run for a minute, or never end, is stopped by the cancel: the run ends
// cancelled, with nothing read kept. (Not stopped, it would finish whole and not cancelled.)
TEST_P(SalesReportRunTest, CancelStopsAStatementThatWouldNotEnd) {
    const bool postgres = db().kind() == DbKind::Postgres;
    // On PostgreSQL a sixty-second sleep; on SQLite a recursive query with no end.
    const SalesReportRun::Statement endless =
        postgres ? SalesReportRun::Statement{"SELECT pg_sleep(60)", {}}
                 : SalesReportRun::Statement{"WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT "
                                             "x + 1 FROM n) SELECT x FROM n",
                                             {}};
    SalesReportRun run(db().spec(), endless, {"SELECT 1, 2, 3", {}});
    // On SQLite, waiting for the first row ensures the cancel meets a statement that is already
    // reading.
    if (!postgres)
        while (run.rowsRead() == 0)
            QThread::msleep(5);
    // Cancelled again until it ends: the first cancel may come before the statement started.
    while (!run.finished()) {
        run.cancel(db());
        QThread::msleep(50);
    }
    SalesReportRun::Result r = run.take();
    EXPECT_TRUE(r.cancelled);
    EXPECT_TRUE(r.rows.isEmpty());
    EXPECT_FALSE(r.totals.has_value());
    // The test's own connection still answers after the cancel.
    EXPECT_EQ(db().scalar("SELECT 7").toInt(), 7);
}

MERCANTO_BACKENDS(SalesReportRunTest);

// ---------------------------------------------------------------------------------------------
// The menu of the main window

// Reports > Sales Report opens the window modally over the main window, a new one each time, in
// both builds.
TEST(SalesReportsMenuTest, OpensANewWindowEachTime) {
    // The same steps run for both editions, each with a context of its own.
    for (Edition edition : {Edition::Mercanto, Edition::Tillane}) {
        TestContext tc(edition);
        TMainForm w(tc.ctx());
        QStringList shown;
        // showModal is replaced so the dialog is recorded instead of run: its class, object name,
        // title and whether its parent is the main window.
        w.showModal = [&](QDialog& d) {
            shown << QString::fromLatin1(d.metaObject()->className()) + "/" + d.objectName() + "/" +
                         d.windowTitle() + (d.parent() == &w ? "/on the main window" : "");
        };
        QAction* menu = w.findChild<QAction*>("MSalesReports");
        ASSERT_TRUE(menu);
        // Two triggers must record two dialogs, and afterwards none named FSalesReports remains
        // among the main window's children.
        menu->trigger();
        menu->trigger();
        const QString expected = "TFSalesReports/FSalesReports/Sales Report/on the main window";
        EXPECT_EQ(shown, QStringList({expected, expected}));
        EXPECT_TRUE(w.findChildren<QDialog*>("FSalesReports").isEmpty());
        EXPECT_EQ(tc.logLines(), QStringList());
    }
}

// ---------------------------------------------------------------------------------------------
// CSV text

TEST(SalesReportsCsvTest, QuotesWhatNeedsQuotingAndWritesValuesAsStored) {
    const QStringList header{"Plain", "With, comma", "With \"quotes\""};
    // The rows cover commas, quotes, newline and carriage return, a null value, a number, a date,
    // a 64-bit integer, a sum that is inexact in binary, and non-ASCII text.
    const QVector<QVariantList> rows{
        {QString("a"), QString("x,y"), QString("say \"hi\"")},
        {QVariant(), QString("two\nlines"), QString("cr\rhere")},
        {10.5, QDate(2024, 3, 1), qlonglong(42)},
        {0.1 + 0.2, QString(""), QString("é ß")},
    };
    // Fields with a comma, quote, LF or CR are quoted, with inner quotes doubled. Nulls and empty
    // strings become empty fields. 10.5 and 42 keep their plain form, the date is ISO, and 0.1 +
    // 0.2 comes out as 0.3. The accented text stays unquoted as UTF-8, and every record ends in
    // CRLF.
    EXPECT_EQ(QString::fromUtf8(SalesReports::csv(header, rows)),
              "Plain,\"With, comma\",\"With \"\"quotes\"\"\"\r\n"
              "a,\"x,y\",\"say \"\"hi\"\"\"\r\n"
              ",\"two\nlines\",\"cr\rhere\"\r\n"
              "10.5,2024-03-01,42\r\n"
              "0.3,,é ß\r\n");
}

} // namespace
