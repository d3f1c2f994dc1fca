/*
 * Runs the sales reports dialog, with three pages: cash sales, invoices and a sales statement,
 * each with search boxes, a query button, a grid over its own SalesReportListModel, totals,
 * navigation and an export. A query turns the filled boxes into a mask, gets a list and a totals
 * statement from SalesReportQueries, and readList runs them in a SalesReportRun while a nested
 * event loop keeps the window painted and offers a cancel; showList and setTotals then fill the
 * grid and boxes. Leaving a search box, seen by eventFilter through m_exits, completes or clears
 * the boxes related to it.
 */
#include "SalesReportsWindow.h"

#include "SalesReportListModel.h"
#include "SalesReports.h"
#include "core/AppContext.h"
#include "core/CodeLists.h"
#include "core/Messages.h"
#include "core/StoredCodes.h"
#include "data/ReferenceLists.h"
#include "printing/ReportRunner.h"
#include "refdata/CustomerLookups.h"
#include "sale/SaleLookups.h"
#include "sale/SaleWindow.h"
#include "stock/GridNavigator.h"
#include "ui_SalesReportsWindow.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QProgressDialog>
#include <QRegularExpressionValidator>
#include <QTimer>

#include <algorithm>

// The pictures live in a static library, whose resources are registered by hand.
static void initReportsResources() {
    Q_INIT_RESOURCE(reports);
}

namespace {

// Names a location for the guarded calls; e.g. at("FormShow") gives TFSalesReports.FormShow.
QString at(const char* handler) {
    return QStringLiteral("TFSalesReports.") + QLatin1String(handler);
}

using Kind = SalesReportListModel::Kind;
using Column = SalesReportListModel::Column;

// keyPressEvent maps F5 to the query button of whichever page is current.
const QKeyCombination kQueryKey = Qt::Key_F5;
const QKeyCombination kBillingKey = Qt::Key_F12; // as in the day cash sale billing window

// Typed text in capitals, whatever the keyboard gives.
class UpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Always Acceptable: only the case changes, so any text may be typed.
    State validate(QString& input, int&) const override {
        input = input.toUpper();
        return Acceptable;
    }
};

// Boxes are read trimmed, so a box of spaces counts as empty.
QString boxText(const QLineEdit* box) {
    return box->text().trimmed();
}

// E.g. hint of a text T and F5 gives "T (F5)", the key written as the platform shows it.
QString hint(const QString& text, QKeyCombination key) {
    return QStringLiteral("%1 (%2)").arg(text,
                                         QKeySequence(key).toString(QKeySequence::NativeText));
}

} // namespace

// Each model gets its columns as stored field name, title and kind; the field names are the ones
// passed later to value(row, ...), such as SaleRef, Reserved and InvoiceNo.
TFSalesReports::TFSalesReports(AppContext& ctx, QWidget* parent)
    : QDialog(parent)
    , m_ctx(ctx)
    , m_ui(std::make_unique<Ui::SalesReportsWindow>())
    , m_cashModel(new SalesReportListModel(
          ctx,
          {{QStringLiteral("SaleRef"), Msg::text(Msg::Reference), Kind::Number},
           {QStringLiteral("ContNo"), Msg::text(Msg::Contract), Kind::Text},
           {QStringLiteral("GrossAmount"), Msg::text(Msg::GrossAmount), Kind::Amount},
           {QStringLiteral("NetAmount"), Msg::text(Msg::NetAmount), Kind::Amount},
           {QStringLiteral("PaidAmount"), Msg::text(Msg::PaidAmount), Kind::Amount},
           {QStringLiteral("Paid"), Msg::text(Msg::Paid), Kind::Text},
           {QStringLiteral("Delivered"), Msg::text(Msg::Delivered), Kind::Text},
           {QStringLiteral("UserLogin"), Msg::text(Msg::UserId), Kind::Text},
           {QStringLiteral("SaleDate"), Msg::text(Msg::Date), Kind::Date},
           {QStringLiteral("Billed"), Msg::text(Msg::Billed), Kind::Text}},
          this))
    , m_invoiceModel(new SalesReportListModel(
          ctx,
          {{QStringLiteral("InvoiceNo"), Msg::text(Msg::InvoiceNoLabel), Kind::Number},
           {QStringLiteral("ContNo"), Msg::text(Msg::Contract), Kind::Text},
           {QStringLiteral("ClientCode"), Msg::text(Msg::Client), Kind::Text},
           {QStringLiteral("ServNumber"), Msg::text(Msg::ServiceNo), Kind::Text},
           {QStringLiteral("InvoiceDate"), Msg::text(Msg::Date), Kind::Date},
           {QStringLiteral("InvoiceType"), Msg::text(Msg::Type), Kind::Text},
           {QStringLiteral("AcctType"), Msg::text(Msg::AccountType), Kind::Text},
           {QStringLiteral("GrossAmount"), Msg::text(Msg::GrossAmount), Kind::Amount},
           {QStringLiteral("TaxAmount"), Msg::text(Msg::TaxAmount), Kind::Amount},
           {QStringLiteral("DiscAmount"), Msg::text(Msg::DiscountAmount), Kind::Amount},
           {QStringLiteral("NetAmount"), Msg::text(Msg::NetAmount), Kind::Amount},
           {QStringLiteral("PaidAmount"), Msg::text(Msg::PaidAmount), Kind::Amount},
           {QStringLiteral("Reserved"), Msg::text(Msg::StatusReserved), Kind::Text},
           {QStringLiteral("Paymt_Status"), Msg::text(Msg::PaymentStatus), Kind::Text},
           {QStringLiteral("Assign_Lvl"), Msg::text(Msg::AssignLevel), Kind::Text}},
          this))
    , m_statementModel(new SalesReportListModel(
          ctx,
          {{QStringLiteral("InvoiceNo"), Msg::text(Msg::InvoiceNoLabel), Kind::Number},
           {QStringLiteral("ContNo"), Msg::text(Msg::Contract), Kind::Text},
           {QStringLiteral("ProductCode"), Msg::text(Msg::Product), Kind::Text},
           {QStringLiteral("InvoiceDate"), Msg::text(Msg::Date), Kind::Date},
           {QStringLiteral("Quantity"), Msg::text(Msg::Quantity), Kind::Number},
           {QStringLiteral("GrossAmount"), Msg::text(Msg::GrossAmount), Kind::Amount},
           {QStringLiteral("TaxAmount"), Msg::text(Msg::TaxAmount), Kind::Amount},
           {QStringLiteral("DiscAmount"), Msg::text(Msg::DiscountAmount), Kind::Amount},
           {QStringLiteral("NetAmount"), Msg::text(Msg::NetAmount), Kind::Amount}},
          this))
    , m_saleKind(Code::AllUpper)
    , m_cashView(SalesReportQueries::kBilledView) {
    // Registered before setCaptions loads the query picture from :/reports/query.svg.
    initReportsResources();
    m_ui->setupUi(this);
    // "De&tails" shows the sale in a sale window of its own.
    openSale = [this](const QString& saleRef) { TFSales::showSale(m_ctx, saleRef, this); };
    // Runs after setupUi, since captions and wiring need the widgets.
    FormCreate();
}

TFSalesReports::~TFSalesReports() = default;

void TFSalesReports::FormCreate() {
    m_ctx.guardedVoid(at("FormCreate"), 0, [&] {
        setCaptions();
        wireControls();
    });
}

void TFSalesReports::setCaptions() {
    Ui::SalesReportsWindow& u = *m_ui;
    setWindowTitle(Msg::text(Msg::SalesReport));
    // Tabs are found by their page widget, not by position, so their captions follow the pages
    // whatever their order in the form.
    u.PageControl1->setTabText(u.PageControl1->indexOf(u.TSCashSales), Msg::text(Msg::CashSale));
    u.PageControl1->setTabText(u.PageControl1->indexOf(u.TSIndirectSales),
                               Msg::text(Msg::Invoices));
    u.PageControl1->setTabText(u.PageControl1->indexOf(u.TSSaleStat),
                               Msg::text(Msg::SalesStatment));
    for (QGroupBox* group : {u.GbCshSearch, u.GbInvSearch, u.GbStatSearch})
        group->setTitle(Msg::text(Msg::SearchBy));
    for (QGroupBox* group : {u.GbCshTotal, u.GbInvTotal, u.GbStatTotal})
        group->setTitle(Msg::text(Msg::Total));
    // Label and message pairs, set in one loop below.
    const struct {
        QLabel* label;
        Msg::Id text;
    } labels[] = {
        {u.LbCshSaleRef, Msg::SaleNo},       {u.LbCshContNo, Msg::Contract},
        {u.LbCshClient, Msg::Client},        {u.LbValidStatus, Msg::Status},
        {u.LbCshFromDate, Msg::From},        {u.LbCshToDate, Msg::To},
        {u.LbCshGrossAmt, Msg::GrossAmount}, {u.LbCshNetAmt, Msg::NetAmount},
        {u.LbCshPaidAmt, Msg::PaidAmount},   {u.LbInvNo, Msg::InvoiceNoLabel},
        {u.LbInvContract, Msg::Contract},    {u.LbInvClt, Msg::Client},
        {u.LbInvServNo, Msg::ServiceNo},     {u.LbInvStatus, Msg::Status},
        {u.LbInvFromDate, Msg::From},        {u.LbInvToDate, Msg::To},
        {u.LbInvGrossAmt, Msg::GrossAmount}, {u.LbInvNetAmt, Msg::NetAmount},
        {u.LbInvPaidAmt, Msg::PaidAmount},   {u.LbContract, Msg::Contract},
        {u.LbClient, Msg::Client},           {u.LbProduct, Msg::Product},
        {u.LbStatus, Msg::Status},           {u.LbSaleAgent, Msg::SalesAgent},
        {u.LbSaleFromDate, Msg::From},       {u.LbSaleToDate, Msg::To},
        {u.LbStatQty, Msg::Quantity},        {u.LbStatGrossAmt, Msg::GrossAmount},
        {u.LbStatNetAmt, Msg::NetAmount},
    };
    for (const auto& l : labels)
        l.label->setText(Msg::text(l.text));
    const struct {
        QAbstractButton* button;
        Msg::Id text;
    } buttons[] = {
        {u.BtnCshSaleQry, Msg::Query},          {u.BtnISQuery, Msg::Query},
        {u.RbtnBilledCSH, Msg::Billed},         {u.RbtnUnbilledCSH, Msg::Unbilled},
        {u.BtnDelCshSale, Msg::DeleteSale},     {u.BtnDetCshSale, Msg::DetailsButton},
        {u.BtnBilledCS, Msg::Billing},          {u.BtnCloseCshSale, Msg::CloseButton},
        {u.BtnInvDet, Msg::DetailsButton},      {u.BtnInvPrint, Msg::Print},
        {u.BtnCancelReserv, Msg::CancelReserv}, {u.BtnInvClose, Msg::CloseButton},
        {u.BtnStatPrint, Msg::Print},           {u.BtnStatClose, Msg::CloseButton},
        {u.RbtnSales, Msg::AllSales},           {u.RbtnIndSales, Msg::IndirectSale},
        {u.RbtnCshSales, Msg::CashSale},        {u.chkProforma, Msg::Proforma},
        {u.BtnCshExport, Msg::Export},          {u.BtnInvExport, Msg::Export},
        {u.BtnStatExport, Msg::Export},
    };
    for (const auto& b : buttons)
        b.button->setText(Msg::text(b.text));

    // The statement's query button is a picture.
    u.BtnQuery->setText(QString());
    u.BtnQuery->setIcon(QIcon(QStringLiteral(":/reports/query.svg")));
    // The three query buttons share one tooltip naming the key keyPressEvent maps to the current
    // page's query button.
    for (QAbstractButton* query :
         {static_cast<QAbstractButton*>(u.BtnCshSaleQry),
          static_cast<QAbstractButton*>(u.BtnISQuery), static_cast<QAbstractButton*>(u.BtnQuery)})
        query->setToolTip(hint(Msg::text(Msg::Query), kQueryKey));
    // The billing key only acts on the cash page.
    u.BtnBilledCS->setToolTip(hint(Msg::text(Msg::Billing), kBillingKey));
    for (QPushButton* exportButton : {u.BtnCshExport, u.BtnInvExport, u.BtnStatExport})
        exportButton->setToolTip(Msg::text(Msg::ExportHint));
    for (QToolButton* nav : {u.DBNavCshPrior, u.DBNavInvPrior, u.DBNavStatPrior})
        nav->setToolTip(Msg::text(Msg::GoToPreviousRecord));
    for (QToolButton* nav : {u.DBNavCshNext, u.DBNavInvNext, u.DBNavStatNext})
        nav->setToolTip(Msg::text(Msg::GoToNextRecord));
}

void TFSalesReports::wireControls() {
    Ui::SalesReportsWindow& u = *m_ui;

    // Search boxes: digits only for the numbers, capitals for codes.
    const QRegularExpression digits(QStringLiteral("[0-9]*"));
    // The validator matches the whole text, so only digits or nothing can be typed; toLongLong
    // later reads the number.
    for (QLineEdit* box : {u.EdCshSaleRef, u.EdInvNo})
        box->setValidator(new QRegularExpressionValidator(digits, box));
    for (QLineEdit* box : {u.EdCshClient, u.EdInvClt, u.EdInvServNo, u.EdClient})
        box->setValidator(new UpperCaseValidator(box));
    // Dates are shown in the user's short date format.
    for (QDateEdit* date : {u.DTPFromDate, u.DTPToDate, u.DTPinvFromDate, u.DTPinvToDate,
                            u.DTpSaleFromDate, u.DTpSaleToDate})
        date->setDisplayFormat(m_ctx.regional().shortDateFormat);

    // Leaving a box, and Enter moving on to the next box.
    m_exits = {
        {u.EdCshSaleRef, &TFSalesReports::EdCshSaleRefExit},
        {u.EdCshContNo, &TFSalesReports::EdCshContNoExit},
        {u.EdCshClient, &TFSalesReports::EdCshClientExit},
        {u.EdInvNo, &TFSalesReports::EdInvNoExit},
        {u.EdInvContract, &TFSalesReports::EdInvContractExit},
        {u.EdInvClt, &TFSalesReports::EdInvCltExit},
        {u.EdInvServNo, &TFSalesReports::EdInvServNoExit},
        {u.EdClient, &TFSalesReports::EdClientExit},
    };
    // Every box here gets Enter handling in eventFilter; for the cash and invoice grids Enter
    // clicks Details.
    for (QWidget* box : std::initializer_list<QWidget*>{
             u.EdCshSaleRef, u.EdCshContNo,    u.EdCshClient,   u.CbValidStatus,   u.DTPFromDate,
             u.DTPToDate,    u.EdInvNo,        u.EdInvContract, u.EdInvClt,        u.EdInvServNo,
             u.CbInvStatus,  u.DTPinvFromDate, u.DTPinvToDate,  u.EdContract,      u.EdClient,
             u.CbProduct,    u.CbStatus,       u.CbSaleAgent,   u.DTpSaleFromDate, u.DTpSaleToDate,
             u.DBgCshSale,   u.DBGInv})
        box->installEventFilter(this);

    // Grids: read-only, whole rows.
    const struct {
        QTableView* grid;
        SalesReportListModel* model;
        QToolButton* prior;
        QToolButton* next;
    } grids[] = {
        {u.DBgCshSale, m_cashModel, u.DBNavCshPrior, u.DBNavCshNext},
        {u.DBGInv, m_invoiceModel, u.DBNavInvPrior, u.DBNavInvNext},
        {u.DBGStatement, m_statementModel, u.DBNavStatPrior, u.DBNavStatNext},
    };
    // Each grid gets its model and its prior and next buttons; the lambdas capture the grid
    // pointer by value, since g belongs to the loop.
    for (const auto& g : grids) {
        g.grid->setModel(g.model);
        g.grid->verticalHeader()->hide();
        g.grid->horizontalHeader()->setStretchLastSection(true);
        g.grid->resizeColumnsToContents();
        QTableView* grid = g.grid;
        connect(g.prior, &QToolButton::clicked, this, [grid] { GridNavigator::step(grid, -1); });
        connect(g.next, &QToolButton::clicked, this, [grid] { GridNavigator::step(grid, 1); });
    }

    // Entering a page refills its lists, keeping the choice made.
    connect(u.PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        QWidget* page = m_ui->PageControl1->widget(index);
        if (page == m_ui->TSCashSales)
            TSCashSalesEnter();
        else if (page == m_ui->TSIndirectSales)
            TSIndirectSalesEnter();
        else if (page == m_ui->TSSaleStat)
            TSSaleStatEnter();
    });
    connect(u.BtnCshSaleQry, &QPushButton::clicked, this, &TFSalesReports::BtnCshSaleQryClick);
    connect(u.BtnISQuery, &QPushButton::clicked, this, &TFSalesReports::BtnISQueryClick);
    connect(u.BtnQuery, &QToolButton::clicked, this, &TFSalesReports::BtnQueryClick);
    // clicked, not toggled: the handlers run on a user click only, not when FormShow checks a
    // radio button with setChecked.
    connect(u.RbtnBilledCSH, &QRadioButton::clicked, this, [this] { RbtnBilledCSHClick(true); });
    connect(u.RbtnUnbilledCSH, &QRadioButton::clicked, this, [this] { RbtnBilledCSHClick(false); });
    connect(u.RbtnSales, &QRadioButton::clicked, this, [this] { RbtnSalesClick(Code::AllUpper); });
    connect(u.RbtnIndSales, &QRadioButton::clicked, this,
            [this] { RbtnSalesClick(Code::IndirectSale); });
    connect(u.RbtnCshSales, &QRadioButton::clicked, this,
            [this] { RbtnSalesClick(Code::CashSale); });
    connect(u.chkProforma, &QCheckBox::clicked, this, &TFSalesReports::chkProformaClick);
    connect(u.BtnDetCshSale, &QPushButton::clicked, this, &TFSalesReports::BtnBilledCshDetClick);
    connect(u.BtnInvDet, &QPushButton::clicked, this, &TFSalesReports::BtnInvDetClick);
    connect(u.BtnBilledCS, &QPushButton::clicked, this, &TFSalesReports::BtnBilledCSClick);
    connect(u.BtnInvPrint, &QPushButton::clicked, this, &TFSalesReports::BtnInvPrintClick);
    connect(u.BtnStatPrint, &QPushButton::clicked, this, &TFSalesReports::BtnStatPrintClick);
    connect(u.BtnCancelReserv, &QPushButton::clicked, this, &TFSalesReports::BtnCancelReservClick);
    connect(u.BtnCshExport, &QPushButton::clicked, this, [this] {
        exportList(m_ui->StatusBarCsh, m_cashModel, QStringLiteral("CashSales.csv"));
    });
    connect(u.BtnInvExport, &QPushButton::clicked, this, [this] {
        exportList(m_ui->StatusBarInv, m_invoiceModel, QStringLiteral("Invoices.csv"));
    });
    connect(u.BtnStatExport, &QPushButton::clicked, this, [this] {
        exportList(m_ui->StatusBarStat, m_statementModel, QStringLiteral("SalesStatement.csv"));
    });
    // The cash page's "&Delete" does nothing.
    for (QPushButton* close : {u.BtnCloseCshSale, u.BtnInvClose, u.BtnStatClose})
        connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

// ---------------------------------------------------------------------------------------------
// Showing the window and entering the pages

void TFSalesReports::showEvent(QShowEvent* event) {
    // FormShow runs at the first show only; a window hidden and shown again keeps its boxes and
    // lists.
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    FormShow();
}

void TFSalesReports::FormShow() {
    m_ctx.guardedVoid(at("FormShow"), 0, [&] {
        Ui::SalesReportsWindow& u = *m_ui;
        m_ctx.applyWindowRights(this);
        m_saleKind = Code::AllUpper;
        u.RbtnSales->setChecked(true);
        m_cashView = SalesReportQueries::kBilledView;
        u.RbtnBilledCSH->setChecked(true);
        // The status box starts empty and disabled, since the billed view is chosen;
        // RbtnBilledCSHClick enables it for the unbilled view.
        u.CbValidStatus->setCurrentIndex(-1);
        u.CbValidStatus->setEnabled(false);
        // A valid session date wins over the clock, so all six dates start on the session's day.
        const QDate today = m_ctx.values().SessionDate.isValid() ? m_ctx.values().SessionDate
                                                                 : m_ctx.clock().now().date();
        for (QDateEdit* date : {u.DTPFromDate, u.DTPToDate, u.DTPinvFromDate, u.DTPinvToDate,
                                u.DTpSaleFromDate, u.DTpSaleToDate})
            date->setDate(today);
        // setCurrentWidget emits currentChanged only on a change, so the cash page, already
        // current, is entered by hand; otherwise the signal enters it.
        if (u.PageControl1->currentWidget() == u.TSCashSales)
            TSCashSalesEnter();
        else
            u.PageControl1->setCurrentWidget(u.TSCashSales);
        // Focus starts in the cash grid, where Enter shows the chosen sale.
        u.DBgCshSale->setFocus();
    });
}

namespace {

// Fills a status box with a fixed list (stored codes as item data), keeping the choice made.
// An empty first item lets the user go back to "any status".
void fillStatusBox(CodeLists& lists, const char* listName, QComboBox* box) {
    // The chosen code is read before FillCombo replaces the items; after the empty item goes in at
    // 0, findData finds the code again, or gives -1 when the new list lacks it.
    const QString chosen = box->currentIndex() >= 0 ? CodeLists::currentCode(box) : QString();
    lists.FillCombo(QLatin1String(listName), box);
    box->insertItem(0, QString());
    const int index = chosen.isEmpty() ? -1 : box->findData(chosen);
    box->setCurrentIndex(index);
}

// Fills a list box with a column of a table, keeping the text typed or chosen.
void fillTableBox(ReferenceLists& lists, ReferenceLists::Table table, const char* column,
                  QComboBox* box) {
    // The text, not a code, is kept: these boxes hold text typed or chosen.
    const QString chosen = box->currentText();
    CodeLists::setItems(box, lists.FillComboWithTableValue(table, QLatin1String(column)));
    box->setCurrentIndex(-1);
    // An empty previous text leaves the box with no choice.
    if (!chosen.isEmpty())
        CodeLists::setComboText(box, chosen);
}

} // namespace

void TFSalesReports::TSCashSalesEnter() {
    m_ctx.guardedVoid(at("TSCashSalesEnter"), 0, [&] {
        CodeLists lists(m_ctx);
        // Refilled on each entry, so the cash status list follows changes to OPER_STATUS.
        fillStatusBox(lists, "OPER_STATUS", m_ui->CbValidStatus);
    });
}

void TFSalesReports::TSIndirectSalesEnter() {
    m_ctx.guardedVoid(at("FormShow"), 0, [&] {
        CodeLists lists(m_ctx);
        // The invoice status box lists the INVOICETYPE codes.
        fillStatusBox(lists, "INVOICETYPE", m_ui->CbInvStatus);
    });
}

void TFSalesReports::TSSaleStatEnter() {
    m_ctx.guardedVoid(at("TSSaleStatEnter"), 0, [&] {
        ReferenceLists tables(m_ctx);
        // Products by ProdCode, agents by Login, statuses from INVOICETYPE.
        fillTableBox(tables, ReferenceLists::Table::Products, "ProdCode", m_ui->CbProduct);
        fillTableBox(tables, ReferenceLists::Table::Users, "Login", m_ui->CbSaleAgent);
        CodeLists lists(m_ctx);
        fillStatusBox(lists, "INVOICETYPE", m_ui->CbStatus);
    });
}

// ---------------------------------------------------------------------------------------------
// Keys and leaving the search boxes

// The page's query key and the billing key, wherever the focus is in the window, as the buttons
// would.
void TFSalesReports::keyPressEvent(QKeyEvent* event) {
    QAbstractButton* button = nullptr;
    QWidget* page = m_ui->PageControl1->currentWidget();
    // The query key picks the button of the current page; any page other than cash and invoices
    // gets the statement's button.
    if (event->keyCombination() == kQueryKey)
        button = page == m_ui->TSCashSales ? static_cast<QAbstractButton*>(m_ui->BtnCshSaleQry)
                 : page == m_ui->TSIndirectSales ? static_cast<QAbstractButton*>(m_ui->BtnISQuery)
                                                 : static_cast<QAbstractButton*>(m_ui->BtnQuery);
    else if (event->keyCombination() == kBillingKey && page == m_ui->TSCashSales)
        button = m_ui->BtnBilledCS;
    // Any other key, and the billing key outside the cash page, goes on to QDialog.
    if (!button) {
        QDialog::keyPressEvent(event);
        return;
    }
    // A disabled button is not clicked, but the key is accepted all the same, so it goes no
    // further.
    if (button->isEnabled())
        button->click();
    event->accept();
}

bool TFSalesReports::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Enter with Shift, Ctrl or another modifier is left alone.
        if (enter && key->modifiers() == Qt::NoModifier) {
            // In a list, Enter shows the chosen sale; in a search box it moves to the next box.
            if (watched == m_ui->DBgCshSale) {
                m_ui->BtnDetCshSale->click();
                return true;
            }
            if (watched == m_ui->DBGInv) {
                m_ui->BtnInvDet->click();
                return true;
            }
            auto* combo = qobject_cast<QComboBox*>(watched);
            if (combo && combo->view()->isVisible())
                return false; // choosing in the open list
            // focusNextChild follows the dialog's tab order; returning true also keeps QDialog
            // from pressing its default button on Enter.
            focusNextChild();
            return true;
        }
    } else if (event->type() == QEvent::FocusOut) {
        // Leaving the box for another control of the window, not for another window.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        const auto exit = m_exits.constFind(watched);
        if (exit != m_exits.constEnd() && reason != Qt::ActiveWindowFocusReason &&
            reason != Qt::PopupFocusReason)
            (this->*exit.value())();
    }
    // Every event still goes on to QDialog, so the box handles its own focus and keys as usual.
    return QDialog::eventFilter(watched, event);
}

void TFSalesReports::EdCshSaleRefExit() {
    Ui::SalesReportsWindow& u = *m_ui;
    // A sale reference alone picks the sale: the other cash boxes are cleared and their panel
    // disabled; emptying the reference enables them again.
    const bool byReference = !boxText(u.EdCshSaleRef).isEmpty();
    if (byReference) {
        for (QLineEdit* box : {u.EdCshContNo, u.EdCshContdesc, u.EdCshCltName, u.EdCshClient})
            box->clear();
        u.CbValidStatus->setCurrentIndex(-1);
    }
    u.PCshOther->setEnabled(!byReference);
}

void TFSalesReports::EdInvNoExit() {
    Ui::SalesReportsWindow& u = *m_ui;
    // An invoice number alone picks the invoice, as in BtnISQueryClick, which then ignores the
    // other boxes.
    const bool byNumber = !boxText(u.EdInvNo).isEmpty();
    if (byNumber) {
        for (QLineEdit* box : {u.EdInvContract, u.EdInvContDesc, u.EdInvClt, u.EdInvCltName})
            box->clear();
        u.CbInvStatus->setCurrentIndex(-1);
    }
    u.PInvOther->setEnabled(!byNumber);
}

// An unknown contract gives an empty text; found tells it apart from a known contract with an
// empty description.
QString TFSalesReports::contractDescription(const QString& contract, bool* found) {
    QString description;
    const bool exists = SaleLookups(m_ctx).GetContractDescription(contract, description);
    if (found)
        *found = exists;
    return exists ? description : QString();
}

void TFSalesReports::EdCshContNoExit() {
    const QString contract = boxText(m_ui->EdCshContNo);
    // An empty or unknown contract leaves the description as it was.
    if (contract.isEmpty())
        return;
    bool found = false;
    const QString description = contractDescription(contract, &found);
    if (found)
        m_ui->EdCshContdesc->setText(description);
}

void TFSalesReports::EdInvContractExit() {
    // On the invoice page an empty or unknown contract clears the description.
    m_ui->EdInvContDesc->setText(contractDescription(boxText(m_ui->EdInvContract)));
}

bool TFSalesReports::fillContractOfClient(QLineEdit* contract, const QString& client) {
    // Only an empty contract box is filled, and only from a non-empty client; true when a contract
    // was put in.
    if (!boxText(contract).isEmpty() || client.isEmpty())
        return false;
    // One contract gives it; none or several are told, and the box stays empty.
    contract->setText(ReferenceLists(m_ctx).CheckContractUniqueness(client));
    return !contract->text().isEmpty();
}

void TFSalesReports::EdCshClientExit() {
    m_ctx.guardedVoid(at("EdCshClientExit"), 0, [&] {
        Ui::SalesReportsWindow& u = *m_ui;
        const QString client = boxText(u.EdCshClient);
        // The description follows only a contract filled here; a typed contract got its
        // description when its own box was left.
        if (fillContractOfClient(u.EdCshContNo, client))
            u.EdCshContdesc->setText(contractDescription(boxText(u.EdCshContNo)));
        // The name is looked up with the contract in the box, typed or just filled; an empty
        // client clears the name.
        u.EdCshCltName->setText(
            client.isEmpty()
                ? QString()
                : CustomerLookups(m_ctx).GetClientName(boxText(u.EdCshContNo), client).trimmed());
    });
}

void TFSalesReports::EdClientExit() {
    // On the statement page only the contract box is filled.
    m_ctx.guardedVoid(at("EdSaleClientExit"), 0,
                      [&] { fillContractOfClient(m_ui->EdContract, boxText(m_ui->EdClient)); });
}

void TFSalesReports::EdInvCltExit() {
    m_ctx.guardedVoid(at("EdInvCltExit"), 0, [&] {
        Ui::SalesReportsWindow& u = *m_ui;
        const QString client = boxText(u.EdInvClt);
        if (fillContractOfClient(u.EdInvContract, client))
            u.EdInvContDesc->setText(contractDescription(boxText(u.EdInvContract)));
        u.EdInvCltName->setText(
            client.isEmpty()
                ? QString()
                : CustomerLookups(m_ctx).GetClientName(boxText(u.EdInvContract), client).trimmed());
    });
}

void TFSalesReports::EdInvServNoExit() {
    m_ctx.guardedVoid(at("EdInvServNoExit"), 0, [&] {
        Ui::SalesReportsWindow& u = *m_ui;
        const QString service = boxText(u.EdInvServNo);
        QString contract;
        QString client;
        // An empty or unknown service number changes nothing.
        if (service.isEmpty() || !SalesReports(m_ctx).getServiceNoOwner(service, contract, client))
            return;
        // Contract and client are put only into empty boxes, so typed values are never
        // overwritten; the name is looked up after the contract box may have been filled.
        if (boxText(u.EdInvContract).isEmpty() && !contract.isEmpty()) {
            u.EdInvContract->setText(contract);
            u.EdInvContDesc->setText(contractDescription(contract));
        }
        if (boxText(u.EdInvClt).isEmpty() && !client.isEmpty()) {
            u.EdInvClt->setText(client);
            u.EdInvCltName->setText(
                CustomerLookups(m_ctx).GetClientName(boxText(u.EdInvContract), client).trimmed());
        }
    });
}

// ---------------------------------------------------------------------------------------------
// Queries

std::optional<SalesReportRun::Result>
TFSalesReports::readList(const Statement& list, const Statement& totals, QStatusBar* bar) {
    // The run opens its own connection from a copy of the window's spec, so the window's
    // connection stays free to send the cancel.
    SalesReportRun run(m_ctx.db().spec(), list, totals);
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(5);
    bool cancelled = false;
    // First the list is waited for without taking input, as a quick query always was.
    connect(&poll, &QTimer::timeout, &loop, [&] {
        // A query that ends before progressDelayMs returns without any progress window.
        if (run.finished() || clock.elapsed() >= progressDelayMs)
            loop.quit();
    });
    poll.start();
    // User input is held back, not discarded: clicks and keys are delivered after this loop ends,
    // while painting and timers go on.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!run.finished()) {
        // Then with a progress window that can cancel it; the window stays blocked meanwhile.
        // Rows are counted as they arrive (a server sends them once the statement is done).
        const auto label = [&run] {
            // E.g. after 1200 rows the label is ReadingList with 1200.
            return run.rowsRead() == 0 ? Msg::text(Msg::ReadingListStarted)
                                       : Msg::text(Msg::ReadingList).arg(run.rowsRead());
        };
        // A range of 0 to 0 shows a busy bar, with no percentage.
        QProgressDialog progress(label(), Msg::text(Msg::CancelPlain), 0, 0, this);
        progress.setObjectName(QStringLiteral("ProgressList"));
        progress.setWindowTitle(windowTitle());
        // Blocks this window only, not the rest of the application.
        progress.setWindowModality(Qt::WindowModal);
        // Shown at once, since progressDelayMs has already passed.
        progress.setMinimumDuration(0);
        // No auto close or reset: the dialog lives until the function returns, and its cancel is
        // handled here.
        progress.setAutoClose(false);
        progress.setAutoReset(false);
        QElapsedTimer lastCancel;
        // Each attempt notes its time for the retries below; a failing cancel is reported by the
        // guard, and the wait goes on.
        const auto cancel = [&] {
            cancelled = true;
            lastCancel.start();
            m_ctx.guardedVoid(at("CancelQuery"), 0, [&] { run.cancel(m_ctx.db()); });
        };
        connect(&progress, &QProgressDialog::canceled, &loop, [&] {
            cancel();
            loop.quit();
        });
        // disconnect() drops the first slot before the 50 ms one is connected; otherwise both
        // would run on each tick.
        poll.disconnect();
        poll.setInterval(50);
        connect(&poll, &QTimer::timeout, &loop, [&] {
            if (run.finished()) {
                loop.quit();
                return;
            }
            // The label is refreshed every 50 ms from the run's counter.
            progress.setLabelText(label());
        });
        progress.show();
        loop.exec();
        // Still running here only after the user cancelled.
        if (!run.finished()) {
            // Cancelled: the end of the statement is waited for without input. A statement
            // that had not reached the server when first cancelled is cancelled again.
            poll.disconnect();
            // While the run goes on, the cancel is sent again whenever more than 500 ms have
            // passed since the last one, so about every half second at this 50 ms polling.
            connect(&poll, &QTimer::timeout, &loop, [&] {
                if (run.finished())
                    loop.quit();
                else if (lastCancel.elapsed() > 500)
                    cancel();
            });
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        }
    }
    poll.stop();
    // take() joins the thread and rethrows a failure of the list, which the caller's guard
    // reports.
    SalesReportRun::Result result = run.take();
    // A cancel from either side counts, so a run that ended just as the user cancelled is still
    // dropped.
    if (result.cancelled || cancelled) {
        bar->showMessage(Msg::text(Msg::QueryCancelled));
        return std::nullopt;
    }
    return result;
}

int TFSalesReports::currentRow(const QTableView* grid, const SalesReportListModel* model) {
    const QModelIndex current = grid->currentIndex();
    // -1 when no row is current or the index lies beyond the model's rows.
    return current.isValid() && current.row() < model->rowCount() ? current.row() : -1;
}

void TFSalesReports::closeList(SalesReportListModel* model, QStatusBar* bar,
                               std::initializer_list<QLineEdit*> totals) {
    // Model, count in the status bar and the given totals boxes are emptied together.
    model->clear();
    bar->clearMessage();
    for (QLineEdit* box : totals)
        box->clear();
}

void TFSalesReports::showList(SalesReportListModel* model, QTableView* grid, QStatusBar* bar,
                              SalesReportRun::Result& result, int keepRow) {
    // The result's fields and rows are moved into the model; result is left without them.
    model->setRows(std::move(result.fields), std::move(result.rows));
    grid->resizeColumnsToContents();
    CodeLists(m_ctx).AfficherNombreRecord(model->rowCount(), true, bar);
    if (model->isEmpty())
        return;
    // The noted row is clamped into the new list; e.g. row 12 with 5 rows now selects row 4, and
    // -1 selects row 0.
    const int row = std::clamp(keepRow, 0, model->rowCount() - 1);
    grid->setCurrentIndex(model->index(row, 0));
    grid->selectRow(row);
}

void TFSalesReports::setTotals(const SalesReportRun::Result& result, const char* location,
                               std::initializer_list<QLineEdit*> boxes, bool firstIsQuantity) {
    m_ctx.guardedVoid(at(location), 0, [&] {
        // A totals failure is rethrown inside the guard, so it is reported under location while
        // the list already shown stays.
        if (result.totalsFailure)
            std::rethrow_exception(result.totalsFailure);
        if (!result.totals)
            return;
        const RegionalSettings& r = m_ctx.regional();
        int i = 0;
        // Box i gets totals[i]; e.g. with firstIsQuantity a quantity of 12.0 shows as 12, and the
        // amounts follow DecimalDigits and the regional separators.
        for (QLineEdit* box : boxes) {
            const double value = (*result.totals)[i];
            box->setText(i == 0 && firstIsQuantity
                             ? ValueFormats::fixedText(value, 0)
                             : ValueFormats::amountText(value, m_ctx.values().DecimalDigits,
                                                        r.decimalSeparator, r.groupSeparator));
            ++i;
        }
    });
}

void TFSalesReports::BtnCshSaleQryClick() {
    m_ctx.guardedVoid(at("BtnCshSaleQryClick"), 0, [&] {
        Ui::SalesReportsWindow& u = *m_ui;
        using Q = SalesReportQueries;
        const QString saleRefText = boxText(u.EdCshSaleRef);
        const QString contract = boxText(u.EdCshContNo);
        const QString client = boxText(u.EdCshClient);
        const QString status = u.CbValidStatus->currentIndex() >= 0
                                   ? CodeLists::currentCode(u.CbValidStatus)
                                   : QString();
        // Each filled box adds its flag; e.g. a contract and a client give kCshContract +
        // kCshCustomer.
        int mask = 0;
        if (!saleRefText.isEmpty())
            mask += Q::kCshSaleRef;
        if (!contract.isEmpty())
            mask += Q::kCshContract;
        if (!client.isEmpty())
            mask += Q::kCshCustomer;
        // The status filter applies only to the unbilled view, where the status box is enabled.
        if (!status.isEmpty() && m_cashView == Q::kUnbilledView)
            mask += Q::kCshValidStatus;
        // -1 when no reference was typed.
        const qint64 saleRef = saleRefText.isEmpty() ? -1 : saleRefText.toLongLong();
        Statement list;
        Statement totals;
        Q(m_ctx).getCashSaleQueryText(m_cashView, mask, list, totals, status, u.DTPToDate->date(),
                                      u.DTPFromDate->date(), client, contract, saleRef);
        // The current row is noted before the list is emptied, so the cursor comes back near it.
        const int keep = currentRow(u.DBgCshSale, m_cashModel);
        // The old list goes before the read, so a cancelled or failed query leaves an empty grid.
        closeList(m_cashModel, u.StatusBarCsh, {});
        std::optional<SalesReportRun::Result> result = readList(list, totals, u.StatusBarCsh);
        // No result means a cancel, already told in the status bar.
        if (!result)
            return;
        showList(m_cashModel, u.DBgCshSale, u.StatusBarCsh, *result, keep);
        setTotals(*result, "SetCashSaleTotals", {u.EdCshGrossAmt, u.EdCshNetAmt, u.EdCshPaidAmt},
                  false);
    });
}

void TFSalesReports::BtnISQueryClick() {
    m_ctx.guardedVoid(at("BtnISQueryClick"), 0, [&] {
        Ui::SalesReportsWindow& u = *m_ui;
        using Q = SalesReportQueries;
        const QString invoiceNoText = boxText(u.EdInvNo);
        const QString contract = boxText(u.EdInvContract);
        const QString client = boxText(u.EdInvClt);
        const QString service = boxText(u.EdInvServNo);
        const QString status =
            u.CbInvStatus->currentIndex() >= 0 ? CodeLists::currentCode(u.CbInvStatus) : QString();
        int mask = 0;
        // An invoice number alone is the filter: the mask is set, not added to, and the other
        // boxes are ignored.
        if (!invoiceNoText.isEmpty()) {
            mask = Q::kInvNumber;
        } else {
            if (!contract.isEmpty())
                mask += Q::kInvContract;
            if (!client.isEmpty())
                mask += Q::kInvCustomer;
            if (!service.isEmpty())
                mask += Q::kInvServiceNo;
            if (!status.isEmpty())
                mask += Q::kInvStatus;
        }
        const qint64 invoiceNo = invoiceNoText.isEmpty() ? -1 : invoiceNoText.toLongLong();
        Statement list;
        Statement totals;
        Q(m_ctx).getInvoicesQueryText(mask, invoiceNo, list, totals, u.DTPinvToDate->date(),
                                      u.DTPinvFromDate->date(), status, service, client, contract);
        const int keep = currentRow(u.DBGInv, m_invoiceModel);
        closeList(m_invoiceModel, u.StatusBarInv, {});
        std::optional<SalesReportRun::Result> result = readList(list, totals, u.StatusBarInv);
        if (!result)
            return;
        showList(m_invoiceModel, u.DBGInv, u.StatusBarInv, *result, keep);
        setTotals(*result, "SetInvoicesTotals", {u.EdInvGrossAmt, u.EdInvNetAmt, u.EdInvPaidAmt},
                  false);
    });
}

void TFSalesReports::BtnQueryClick() {
    m_ctx.guardedVoid(at("BtnQueryClick"), 0, [&] {
        Ui::SalesReportsWindow& u = *m_ui;
        using Q = SalesReportQueries;
        const QString contract = boxText(u.EdContract);
        const QString client = boxText(u.EdClient);
        // Product and agent are taken as their text, typed or chosen; the status as its code.
        const QString product = u.CbProduct->currentText().trimmed();
        const QString status =
            u.CbStatus->currentIndex() >= 0 ? CodeLists::currentCode(u.CbStatus) : QString();
        const QString agent = u.CbSaleAgent->currentText().trimmed();
        int mask = 0;
        if (!contract.isEmpty())
            mask += Q::kStatContract;
        if (!client.isEmpty())
            mask += Q::kStatCustomer;
        if (!product.isEmpty())
            mask += Q::kStatProduct;
        if (!status.isEmpty())
            mask += Q::kStatStatus;
        if (!agent.isEmpty())
            mask += Q::kStatSalesAgent;
        Statement list;
        Statement totals;
        // m_saleKind comes from the kind radio buttons; ticking proforma has already switched it
        // to indirect sales.
        Q(m_ctx).GetSaleQueryText(m_saleKind, mask, list, totals, u.chkProforma->isChecked(),
                                  u.DTpSaleToDate->date(), u.DTpSaleFromDate->date(), agent, status,
                                  product, client, contract);
        const int keep = currentRow(u.DBGStatement, m_statementModel);
        closeList(m_statementModel, u.StatusBarStat, {});
        std::optional<SalesReportRun::Result> result = readList(list, totals, u.StatusBarStat);
        if (!result)
            return;
        showList(m_statementModel, u.DBGStatement, u.StatusBarStat, *result, keep);
        // The statement's first total is a quantity, shown with no decimals.
        setTotals(*result, "SetStatmentTotals", {u.EdStatQty, u.EDStatGrossAmt, u.EdStatNetAmt},
                  true);
    });
}

// ---------------------------------------------------------------------------------------------
// Views and kinds

void TFSalesReports::RbtnBilledCSHClick(bool billed) {
    m_ctx.guardedVoid(at("RbtnBilledCSHClick"), 0, [&] {
        Ui::SalesReportsWindow& u = *m_ui;
        // A change of view empties the list and totals, so a row of one view is never billed as if
        // it were from the other.
        m_cashView = billed ? SalesReportQueries::kBilledView : SalesReportQueries::kUnbilledView;
        u.CbValidStatus->setCurrentIndex(-1);
        u.CbValidStatus->setEnabled(!billed);
        closeList(m_cashModel, u.StatusBarCsh, {u.EdCshGrossAmt, u.EdCshNetAmt, u.EdCshPaidAmt});
    });
}

void TFSalesReports::RbtnSalesClick(const QString& kind) {
    // Only the kind is kept; the list changes at the next query.
    m_ctx.guardedVoid(at("RbtnSalesClick"), 0, [&] { m_saleKind = kind; });
}

void TFSalesReports::chkProformaClick(bool ticked) {
    // Unticking proforma leaves the kind as chosen.
    if (!ticked)
        return;
    m_ui->RbtnIndSales->setChecked(true);
    RbtnSalesClick(Code::IndirectSale);
}

// ---------------------------------------------------------------------------------------------
// Row buttons

void TFSalesReports::BtnBilledCshDetClick() {
    m_ctx.guardedVoid(at("BtnListDetailClick"), 0, [&] {
        const int row = currentRow(m_ui->DBgCshSale, m_cashModel);
        const QString saleRef = m_cashModel->value(row, QStringLiteral("SaleRef")).toString();
        // Opens a sale only when a row is current and its SaleRef is not empty.
        if (row >= 0 && !saleRef.isEmpty() && openSale)
            openSale(saleRef);
    });
}

void TFSalesReports::BtnInvDetClick() {
    m_ctx.guardedVoid(at("BtnInvDetClick"), 0, [&] {
        const int row = currentRow(m_ui->DBGInv, m_invoiceModel);
        const QString saleRef = m_invoiceModel->value(row, QStringLiteral("SaleRef")).toString();
        if (row >= 0 && !saleRef.isEmpty() && openSale)
            openSale(saleRef);
    });
}

void TFSalesReports::BtnBilledCSClick() {
    m_ctx.guardedVoid(at("BtnInvPrintClick"), 0, [&] {
        const int row = currentRow(m_ui->DBgCshSale, m_cashModel);
        if (row < 0)
            return;
        // BillListedSale refuses a sale of the billed view itself, with its own message.
        const int saleRef = m_cashModel->value(row, QStringLiteral("SaleRef")).toInt();
        // A billed sale leaves the unbilled list: the list is read again.
        if (SalesReports(m_ctx).BillListedSale(m_cashView, saleRef))
            BtnCshSaleQryClick();
    });
}

void TFSalesReports::BtnCancelReservClick() {
    m_ctx.guardedVoid(at("BtnCancelReservClick"), 0, [&] {
        const int row = currentRow(m_ui->DBGInv, m_invoiceModel);
        if (row < 0)
            return;
        // An invoice the list already shows as not reserved is left without asking the database.
        if (m_invoiceModel->value(row, QStringLiteral("Reserved")).toString() == Code::ReservedNo)
            return;
        const qint64 invoiceNo =
            m_invoiceModel->value(row, QStringLiteral("InvoiceNo")).toLongLong();
        // False, when the reservation was already ended, is silent; the list is read again in both
        // cases so it shows the stored state.
        if (SalesReports(m_ctx).CancelReservation(invoiceNo))
            m_ctx.prompt().message(Msg::text(Msg::ReservationCanceled));
        BtnISQueryClick();
    });
}

void TFSalesReports::BtnInvPrintClick() {
    m_ctx.guardedVoid(at("BtnInvPrintClick"), 0, [&] {
        // An empty list prints nothing.
        if (m_invoiceModel->isEmpty())
            return;
        Ui::SalesReportsWindow& u = *m_ui;
        ValueFormats& f = m_ctx.formats();
        // The report gets the grid's rows as they stand, with no new read, and the search boxes,
        // totals and ISO dates as parameters.
        ReportConnection invoices{
            QStringLiteral("RvDSCInvoices"), m_invoiceModel->fields(), m_invoiceModel->rows(), {}};
        ReportRunner(m_ctx).run(
            QStringLiteral("ReportInvoices.rav"),
            {{QStringLiteral("Contract"), u.EdInvContract->text()},
             {QStringLiteral("Status"), u.CbInvStatus->currentText()},
             {QStringLiteral("Client"), u.EdInvClt->text()},
             {QStringLiteral("GrossAmt"), u.EdInvGrossAmt->text()},
             {QStringLiteral("DueAmt"), u.EdInvNetAmt->text()},
             {QStringLiteral("PaidAmt"), u.EdInvPaidAmt->text()},
             {QStringLiteral("FromDate"), f.DateToISOStr(u.DTPinvFromDate->date())},
             {QStringLiteral("ToDate"), f.DateToISOStr(u.DTPinvToDate->date())}},
            {invoices});
    });
}

void TFSalesReports::BtnStatPrintClick() {
    m_ctx.guardedVoid(at("BtnPrintStatmtClick"), 0, [&] {
        if (m_statementModel->isEmpty())
            return;
        Ui::SalesReportsWindow& u = *m_ui;
        ValueFormats& f = m_ctx.formats();
        QString saleType;
        // The checked kind's caption goes to the report as SaleType.
        for (QRadioButton* kind : {u.RbtnSales, u.RbtnIndSales, u.RbtnCshSales})
            if (kind->isChecked())
                saleType = kind->text();
        ReportConnection lines{QStringLiteral("RvDSCSalesStament"),
                               m_statementModel->fields(),
                               m_statementModel->rows(),
                               {}};
        ReportRunner(m_ctx).run(
            QStringLiteral("ReportSalesStatment.rav"),
            {{QStringLiteral("Contract"), u.EdContract->text()},
             {QStringLiteral("Status"), u.CbStatus->currentText()},
             {QStringLiteral("Client"), u.EdClient->text()},
             {QStringLiteral("Product"), u.CbProduct->currentText()},
             {QStringLiteral("Saler"), u.CbSaleAgent->currentText()},
             {QStringLiteral("SaleType"), saleType},
             {QStringLiteral("FromDate"), f.DateToISOStr(u.DTpSaleFromDate->date())},
             {QStringLiteral("ToDate"), f.DateToISOStr(u.DTpSaleToDate->date())}},
            {lines});
    });
}

void TFSalesReports::exportList(QStatusBar* bar, const SalesReportListModel* model,
                                const QString& name) {
    m_ctx.guardedVoid(at("BtnExportClick"), 0, [&] {
        // An empty list exports nothing.
        if (model->isEmpty())
            return;
        // The suggested file is name in the working folder.
        const QString suggested = QDir(m_ctx.values().WorkingFolder).filePath(name);
        // chooseExportFile, when set, takes the place of the file dialog.
        QString path = chooseExportFile
                           ? chooseExportFile(suggested)
                           : QFileDialog::getSaveFileName(this, Msg::text(Msg::Export), suggested,
                                                          Msg::text(Msg::CsvFiles));
        // An empty path means the choice was cancelled: nothing is written.
        if (path.isEmpty())
            return;
        // A name with no suffix gets .csv; e.g. Sales becomes Sales.csv, while Sales.txt stays as
        // it is.
        if (QFileInfo(path).suffix().isEmpty())
            path += QStringLiteral(".csv");
        // On success the status bar tells the row count and the path; a failure is already told by
        // WriteCsv.
        if (SalesReports(m_ctx).WriteCsv(path, model->titles(), model->shownRows()))
            bar->showMessage(Msg::text(Msg::ExportWritten)
                                 .arg(model->rowCount())
                                 .arg(QDir::toNativeSeparators(path)));
    });
}
