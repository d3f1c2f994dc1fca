/*
 * Main window shared by the till build (isTillane) and the full build, which differ in their tabs,
 * menus and the source of reference data. The constructor installs window rights and the till's
 * data cache. FormCreate then builds the pane, the nine tool buttons, the tab pages, colours,
 * captions and validators, and hands the sale and payment tabs to SaleScreen and PaymentScreen.
 * The first show runs FormShow, which sets session values and queues BtnOpenDBClick to connect and
 * fill the lists and trees. Tool buttons dispatch through DoToolButtonClick on m_currentTab, which
 * TSPaymentChange keeps in step with the page control.
 */
#include "MainForm.h"

#include "AboutBox.h"
#include "ComboFillers.h"
#include "WindowRights.h"
#include "billing/DayCashSaleBillingWindow.h"
#include "core/AppContext.h"
#include "core/CodeLists.h"
#include "core/ConfigFiles.h"
#include "core/Messages.h"
#include "core/StoredCodes.h"
#include "data/Connections.h"
#include "payments/PaymentScreen.h"
#include "printing/DocumentDialogs.h"
#include "refdata/NavigationTrees.h"
#include "refdata/RefDataCache.h"
#include "reports/SalesReportsWindow.h"
#include "sale/AbandonedSales.h"
#include "sale/SaleScreen.h"
#include "stock/OperatorImport.h"
#include "stock/StockReportsWindow.h"
#include "transcodes/SalesTransTab.h"
#include "ui_MainForm.h"
#include "ui_PaymentTab.h"
#include "ui_SaleTab.h"
#include "ui_SalesTransTab.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QResizeEvent>
#include <QScrollArea>
#include <QShowEvent>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <span>

// The pictures live in a static library, whose resources are registered by hand.
static void initAppResources() {
    // Q_INIT_RESOURCE cannot be used inside a namespace, so it sits in this plain static function
    // outside the anonymous namespace. The constructor calls it before setupUi loads any picture.
    Q_INIT_RESOURCE(app);
}

namespace {

// Where a handler of this window logs its failures.
QString at(const char* handler) {
    // For example, at("FormShow") gives "TMainForm.FormShow".
    return QStringLiteral("TMainForm.") + QLatin1String(handler);
}

// Width of the navigation pane.
constexpr int kPaneWidth = 170;
// Below this window width the pane narrows, so that the sale tab's fields keep their width (a
// 1024-pixel screen).
constexpr int kNarrowWindow = 1100;
// When the window is narrower than kNarrowWindow, fitPane sets the pane to this width instead of
// kPaneWidth.
constexpr int kNarrowPaneWidth = 110;

// Picture of each tool button, by index.
const char* const kToolPictures[] = {
    ":/icons/add.svg",     ":/icons/edit.svg", ":/icons/refresh.svg",
    ":/icons/remove.svg",  ":/icons/next.svg", ":/icons/next.svg",
    ":/icons/serials.svg", ":/icons/tax.svg",  ":/icons/cancel.svg",
};
// These three asserts tie the picture, hint and key tables to kToolButtonCount. A new button needs
// an entry in each table, or the build stops.
static_assert(std::size(kToolPictures) == TMainForm::kToolButtonCount);

// Hint of each tool button, by index; buttons 4 and 5 carry the same one.
constexpr Msg::Id kToolHints[] = {
    Msg::InsertNewRecord,
    Msg::EditRecord,
    Msg::GoToPreviousRecord,
    Msg::DeleteRecord,
    Msg::GoToNextRecord,
    Msg::GoToNextRecord,
    Msg::DisplayItemSerialNumberRange,
    Msg::DisplayTaxDetails,
    Msg::CancelCurrentOperation,
};
static_assert(std::size(kToolHints) == TMainForm::kToolButtonCount);

// The key of each tool button, by index: a till is worked from the keyboard.
const QKeyCombination kToolKeys[] = {
    Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_F5,  Qt::Key_F6,
    Qt::Key_F7, Qt::Key_F8, Qt::Key_F9, Qt::Key_F11,
};
static_assert(std::size(kToolKeys) == TMainForm::kToolButtonCount);

// Enabled state of buttons 0 to 7 on the sale tab and on the transactions tab (which the till
// build also applies to its payment tab). Button 8 is never changed.
constexpr int kSwitchedButtons = 8;
// Index i is the enabled state of tool button i. On the sale tab buttons 1, 4 and 5 are off; on
// the transactions tab buttons 3, 6 and 7 are off.
constexpr bool kSaleTabStates[kSwitchedButtons] = {true,  false, true, true,
                                                   false, false, true, true};
constexpr bool kTransTabStates[kSwitchedButtons] = {true, true, true,  false,
                                                    true, true, false, false};

// The navigation style: the header colour of the tool panel, used for the tab pages' panels
// and group boxes, and the darker captions of the panel and the pane's dividers.
constexpr QRgb kPanelColour = 0xDDE7F4;
// The grid's rows use this lighter colour, alternating with the panel colour.
constexpr QRgb kGridColour = 0xF3F7FC;
const char* const kPanelCaptionStyle =
    "background:#2F5C8F; color:white; font-weight:bold; padding:5px 8px;";
const char* const kDividerStyle = "background:#C9D8EC; color:#1D3A5F; font-weight:bold;"
                                  " padding:4px 6px; border-bottom:1px solid #9DB4D2;";

// A caption for a control of any kind that shows one.
struct Caption {
    // Held as a QObject so that actions, which are not widgets, fit in the same list as labels,
    // buttons, group boxes and menus.
    QObject* control;
    Msg::Id text;
};

// Each control is tried against the kinds that show text. A control of any other kind throws,
// which ends the calling guarded handler and leaves the later captions in the list unset.
void applyCaptions(std::initializer_list<Caption> captions) {
    for (const Caption& c : captions) {
        const QString text = Msg::text(c.text);
        if (auto* label = qobject_cast<QLabel*>(c.control))
            label->setText(text);
        else if (auto* button = qobject_cast<QAbstractButton*>(c.control))
            button->setText(text);
        else if (auto* group = qobject_cast<QGroupBox*>(c.control))
            group->setTitle(text);
        else if (auto* menu = qobject_cast<QMenu*>(c.control))
            menu->setTitle(text);
        else if (auto* action = qobject_cast<QAction*>(c.control))
            action->setText(text);
        else
            throw Failure(QStringLiteral("No caption for a control of this kind"));
    }
}

// The grids get their column titles before any data is bound to them.
void setGridTitles(QTableView* grid, std::initializer_list<Msg::Id> titles) {
    // The model has no rows and one column per title, and the grid owns it, so the model is
    // deleted with the grid.
    auto* model = new QStandardItemModel(0, int(titles.size()), grid);
    QStringList labels;
    for (Msg::Id id : titles)
        labels << Msg::text(id);
    model->setHorizontalHeaderLabels(labels);
    grid->setModel(model);
    // Columns start as wide as their titles; the last one takes what is left.
    // (the stretched last one never goes below the default size).
    grid->horizontalHeader()->setDefaultSectionSize(40);
    grid->horizontalHeader()->setStretchLastSection(true);
    // With no rows yet, fitting to contents sizes each column to its title.
    grid->horizontalHeader()->resizeSections(QHeaderView::ResizeToContents);
    // Each row is the font's line height plus 8 pixels.
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 8);
    grid->verticalHeader()->setVisible(false);
}

void colourPanel(QWidget* panel) {
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, QColor(kPanelColour));
    panel->setPalette(palette);
    // A plain widget does not paint its Window colour unless auto-fill is on, so the palette
    // change would not show without it.
    panel->setAutoFillBackground(true);
}

void colourGrid(QTableView* grid) {
    QPalette palette = grid->palette();
    palette.setColor(QPalette::Base, QColor(kGridColour));
    palette.setColor(QPalette::AlternateBase, QColor(kPanelColour));
    grid->setPalette(palette);
}

} // namespace

TMainForm::TMainForm(AppContext& ctx, QWidget* parent)
    : QMainWindow(parent)
    , m_ctx(ctx)
    , m_ui(std::make_unique<Ui::MainForm>())
    , m_saleUi(std::make_unique<Ui::SaleTab>())
    , m_paymentUi(std::make_unique<Ui::PaymentTab>()) {
    // The report and billing windows of the menu are shown through this member instead of calling
    // exec directly.
    showModal = [](QDialog& d) { d.exec(); };
    initAppResources();
    // Installed before setupUi creates the widgets.
    WindowRights::install(m_ctx);
    // The till keeps its reference data in memory (its own data module).
    if (m_ctx.isTillane() && !m_ctx.posCache())
        m_ctx.setPosCache(std::make_shared<RefDataCache>(m_ctx));
    m_ui->setupUi(this);
    // FormCreate works on the designed widgets, so it runs after setupUi.
    FormCreate();
}

TMainForm::~TMainForm() = default;

QTabWidget* TMainForm::pageControl() const {
    return m_ui->JvgPageControl1;
}

QToolButton* TMainForm::toolButton(int index) const {
    // An index out of range gives nullptr instead of reading past the array.
    return index >= 0 && index < kToolButtonCount ? m_toolButtons[index] : nullptr;
}

QTreeWidget* TMainForm::customerTree() const {
    return m_ui->TViewCustomer;
}

QTreeWidget* TMainForm::productTree() const {
    return m_ui->TViewProduct;
}

// ---------------------------------------------------------------------------------------------
// Creation

void TMainForm::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    fitPane();
}

// A pane the user has not dragged follows the window's width.
void TMainForm::fitPane() {
    QSplitter* splitter = m_ui->JvOutlookSplitter1;
    const QList<int> sizes = splitter->sizes();
    // The pane is left alone unless it is at one of the two preset widths; any other width means
    // the user dragged it.
    if (sizes.size() != 2 || (sizes[0] != kPaneWidth && sizes[0] != kNarrowPaneWidth))
        return;
    // For example, a window 1000 wide with the pane at 170 gets 110. The right side gets the rest
    // of the splitter's total, but never less than the pane width.
    const int wanted = width() < kNarrowWindow ? kNarrowPaneWidth : kPaneWidth;
    if (sizes[0] != wanted)
        splitter->setSizes({wanted, std::max(sizes[0] + sizes[1] - wanted, wanted)});
}

void TMainForm::FormCreate() {
    m_ctx.guardedVoid(QStringLiteral("UUtils."), 0, [&] {
        // A till with no local data folder set gets the cache's default folder.
        if (m_ctx.isTillane() && m_ctx.values().LocalDataFolder.isEmpty())
            m_ctx.values().LocalDataFolder = RefDataCache::defaultLocalDataFolder();
        // The pane keeps its width when the window grows; the tool panel takes the rest.
        QSplitter* splitter = m_ui->JvOutlookSplitter1;
        splitter->setStretchFactor(0, 0);
        splitter->setStretchFactor(1, 1);
        // For a window 1280 wide this gives {170, 1110}. The right side is never set narrower than
        // the pane.
        splitter->setSizes({kPaneWidth, std::max(width() - kPaneWidth, kPaneWidth)});

        // The order matters. createPages makes the pages and the transactions form that setColours
        // and setCaptions use, and the tool buttons must exist before the sale screen's host can
        // trigger them.
        createNavigationTrees();
        createToolButtons();
        createPages();
        setColours();
        setCaptions();
        setValidators();
        // Created once, and reused each time About is chosen from the Help menu.
        m_aboutBox = new TAboutBox(this);
        // The document dialogs exist, hidden, for the whole run.
        new TFSaleTicket(m_ctx, this);
        new TFReceipt(m_ctx, this);
        if (m_ctx.isTillane())
            m_ui->MAbout->setObjectName(QStringLiteral("About"));

        connect(m_ui->BtnOpenDB, &QPushButton::clicked, this, &TMainForm::BtnOpenDBClick);
        // Connected after createPages, so the currentChanged signal sent while the tabs are added
        // does not reach TSPaymentChange; createPages sets m_currentTab itself.
        connect(m_ui->JvgPageControl1, &QTabWidget::currentChanged, this,
                &TMainForm::TSPaymentChange);
        connect(m_ui->MExit, &QAction::triggered, this, &TMainForm::FileExit1Execute);
        connect(m_ui->MAbout, &QAction::triggered, this, &TMainForm::HelpAbout1Execute);
        // The menu handlers run through runMenuHook, which logs a failure under the handler's
        // name.
        connect(m_ui->MStockReports, &QAction::triggered, this,
                [this] { runMenuHook("MStockReportsClick", &TMainForm::MStockReportsClick); });
        connect(m_ui->MSalesReports, &QAction::triggered, this,
                [this] { runMenuHook("MSalesReportsClick", &TMainForm::MSalesReportsClick); });
        connect(m_ui->MCshSaleBill, &QAction::triggered, this,
                [this] { runMenuHook("MCshSaleBillClick", &TMainForm::MCshSaleBillClick); });
        // "Payment" and "Payment Reports" have no command.
        if (!m_ctx.isTillane()) {
            // The stock update exists in the full build only, which reaches the operator's
            // stock database.
            auto* stockUpdate = new QAction(Msg::text(Msg::StockUpdate), this);
            stockUpdate->setObjectName(QStringLiteral("MStockUpdate"));
            m_ui->MSales->addSeparator();
            m_ui->MSales->addAction(stockUpdate);
            connect(stockUpdate, &QAction::triggered, this, &TMainForm::btnStockUpdClick);
        }

        // The host gives the sale screen the window's class name for its logs and the till's
        // status bar, which is null in the full build. It also gives a way to start a new sale
        // that takes the same path as tool button 0 (F2).
        SaleScreen::Host host;
        host.className = QStringLiteral("TMainForm");
        host.saleStatusBar = m_saleStatusBar;
        host.startNewSale = [this] { DoToolButtonClick(0); };
        m_sale = new SaleScreen(m_ctx, m_saleTab, host);
        m_payment = new PaymentScreen(m_ctx, m_paymentTab);

        // Only the full build creates the transactions form, so only that build gets the
        // SalesTransTab and the connections of its buttons.
        if (m_salesTransUi) {
            m_transTab = new SalesTransTab(m_ctx, m_salesTransTab, SalesTransTab::Host::MainWindow,
                                           QStringLiteral("TMainForm"));
            connect(m_salesTransUi->BtnTransSave, &QPushButton::clicked, m_transTab,
                    &SalesTransTab::Save);
            connect(m_salesTransUi->BtnTransQry, &QPushButton::clicked, m_transTab,
                    &SalesTransTab::Search);
            connect(m_salesTransUi->EdTransValue, &QLineEdit::returnPressed, m_transTab,
                    &SalesTransTab::Search);
        }
    });
}

void TMainForm::createNavigationTrees() {
    // Both builds' trees are built from the reference data once the database is open
    // (DrawNavigationTrees): the till's from its cache, the full build's from the database.
    if (m_ctx.isTillane())
        m_ui->JvPage1->setObjectName(QStringLiteral("JvPageSales"));
    // The product tree opens fully expanded, and the pane starts on its first page.
    m_ui->TViewProduct->expandAll();
    m_ui->JvPane->setCurrentWidget(m_ui->JvPage1);
    // Their clicks put a contract or a product into the sale screen.
    m_ui->TViewCustomer->viewport()->installEventFilter(this);
    m_ui->TViewProduct->viewport()->installEventFilter(this);
}

void TMainForm::createToolButtons() {
    for (int i = 0; i < kToolButtonCount; ++i) {
        auto* button = new QToolButton(m_ui->NTButtons);
        // The buttons are named ToolBtn0 to ToolBtn8.
        button->setObjectName(QStringLiteral("ToolBtn%1").arg(i));
        button->setIcon(QIcon(QString::fromLatin1(kToolPictures[i])));
        button->setIconSize(QSize(20, 20));
        button->setMinimumSize(QSize(34, 32));
        button->setAutoRaise(true);
        button->setShortcut(QKeySequence(kToolKeys[i]));
        // The hint is the message text followed by the key in brackets, in the platform's native
        // key notation, such as "<hint> (F2)".
        const QString hint = QStringLiteral("%1 (%2)").arg(
            GetToolBtnHint(i), button->shortcut().toString(QKeySequence::NativeText));
        button->setToolTip(hint);
        button->setStatusTip(hint);
        // Each button is inserted at position i, so the buttons come first in the layout, in index
        // order, ahead of any designed items.
        m_ui->toolButtonsLayout->insertWidget(i, button);
        // i is captured by value, so each button keeps its own index.
        connect(button, &QToolButton::clicked, this, [this, i] { DoToolButtonClick(i); });
        m_toolButtons[i] = button;
    }
}

// A tab page whose designed content scrolls when the window is smaller than the content: the
// window fits a 1024 x 768 screen and nothing is cut off.
template <class Ui> QWidget* scrollingPage(Ui& ui) {
    // The page has no parent until addTab takes it.
    auto* page = new QWidget;
    auto* content = new QWidget;
    ui.setupUi(content);
    // The page takes the designed form's object name, the inner widget gets "Content" appended and
    // the scroll area gets "Scroll". A form named X gives X, XContent and XScroll, so the three
    // names differ.
    page->setObjectName(content->objectName());
    content->setObjectName(content->objectName() + QStringLiteral("Content"));
    auto* area = new QScrollArea(page);
    area->setObjectName(page->objectName() + QStringLiteral("Scroll"));
    area->setWidget(content);
    // The content stretches with the area but keeps its minimum size, so the scroll bars appear
    // only when the area is smaller than that.
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(area);
    return page;
}

void TMainForm::createPages() {
    QTabWidget* pages = m_ui->JvgPageControl1;
    // The tabs go sale, transactions (full build only), payment. The code compares page widgets,
    // never tab indexes, because the payment tab's index differs between builds.
    m_saleTab = scrollingPage(*m_saleUi);
    pages->addTab(m_saleTab, Msg::text(Msg::Invoicing));
    if (!m_ctx.isTillane()) {
        m_salesTransUi = std::make_unique<Ui::SalesTransTab>();
        m_salesTransTab = scrollingPage(*m_salesTransUi);
        pages->addTab(m_salesTransTab, Msg::text(Msg::Transactions));
    }
    m_paymentTab = scrollingPage(*m_paymentUi);
    pages->addTab(m_paymentTab, Msg::text(Msg::Payment));
    pages->setCurrentWidget(m_saleTab);
    // Set by hand, because the currentChanged connection is made later, in FormCreate.
    m_currentTab = m_saleTab;

    if (m_ctx.isTillane()) {
        // The seller is an agent login, and stock messages go to a status bar of the panel.
        m_saleUi->EdSalerContract->setObjectName(QStringLiteral("EdSalerLogin"));
        // Only the till build has this bar, so m_saleStatusBar stays null in the full build and
        // the code that uses it checks for that.
        m_saleStatusBar = new QStatusBar(m_ui->NT);
        m_saleStatusBar->setObjectName(QStringLiteral("SaleStatusBar"));
        m_saleStatusBar->setSizeGripEnabled(false);
        m_ui->ntLayout->addWidget(m_saleStatusBar);
    }
}

void TMainForm::setColours() {
    m_ui->NTCaption->setStyleSheet(QString::fromLatin1(kPanelCaptionStyle));
    m_ui->DivCustomerList->setStyleSheet(QString::fromLatin1(kDividerStyle));
    m_ui->DivProducts->setStyleSheet(QString::fromLatin1(kDividerStyle));
    colourPanel(m_ui->NTButtons);

    const Ui::SaleTab& s = *m_saleUi;
    const Ui::PaymentTab& p = *m_paymentUi;
    // Each element is cast to QWidget so that the braced list has a single element type.
    for (QWidget* panel :
         {static_cast<QWidget*>(s.GbCustomer), static_cast<QWidget*>(s.Panel1),
          static_cast<QWidget*>(s.POther), static_cast<QWidget*>(s.GBStkIssue),
          static_cast<QWidget*>(p.PPayContract), static_cast<QWidget*>(p.GbPayAlloc),
          static_cast<QWidget*>(p.GbPayDistrib), static_cast<QWidget*>(p.pPayBtn)})
        colourPanel(panel);
    colourGrid(s.DBGSaleDet);
    if (m_salesTransUi) {
        colourPanel(m_salesTransUi->Panel6);
        colourPanel(m_salesTransUi->PTransDet);
    }
}

void TMainForm::setCaptions() {
    setWindowTitle(Msg::text(Msg::MainCaption));
    const Ui::MainForm& m = *m_ui;
    m.JvPane->setItemText(m.JvPane->indexOf(m.JvPage1), Msg::text(Msg::SalesPage));
    m.JvPane->setItemText(m.JvPane->indexOf(m.JvPage2), Msg::text(Msg::OtherPage));
    applyCaptions({
        {m.DivCustomerList, Msg::CustomerList},
        {m.DivProducts, Msg::ProductsAndServices},
        {m.NTCaption, Msg::SelectAction},
        {m.MFile, Msg::File},
        {m.MExit, Msg::Exit},
        {m.MSales, Msg::Sales},
        {m.MCshSaleBill, Msg::DayCashSaleBilling},
        {m.MPayments, Msg::Payment},
        {m.MReports, Msg::Reports},
        {m.MStockReports, Msg::StockReports},
        {m.MSalesReports, Msg::SalesReport},
        {m.MPaymtReports, Msg::PaymentReports},
        {m.MHelp, Msg::HelpMenu},
        {m.MAbout, Msg::AboutMenu},
    });

    const Ui::SaleTab& s = *m_saleUi;
    applyCaptions({
        {s.GbCustomer, Msg::Sale},
        {s.LbSaler, m_ctx.isTillane() ? Msg::Agent : Msg::Saler},
        {s.LbSalerWH, Msg::Warehouse},
        {s.LbSalerBin, Msg::Bin},
        {s.LbUserPdk, Msg::Paydesk},
        {s.LbSaleRef, Msg::SaleRefLabel},
        {s.LbSaleDate, Msg::Date},
        {s.LbSaleTrans, Msg::Transaction},
        {s.LbContractNo, Msg::Contract},
        {s.LbClient, Msg::Client},
        {s.LbCltAddr, Msg::Address},
        {s.LbProduct, Msg::Product},
        {s.LbTariff, Msg::Tariff},
        {s.LbProdTaxGp, Msg::Tax},
        {s.LbAvailQty, Msg::QtyOnHand},
        {s.Lb1stSN, Msg::StartSN},
        {s.LbSaleQty, Msg::Quantity},
        {s.LbUnitPrice, Msg::UnitPrice},
        {s.LbNetAmount, Msg::Amount},
        {s.GBStkIssue, Msg::AssignmentInformation},
        {s.LbStockIssue, Msg::TransferNo},
        {s.LbPayMode, Msg::Mode},
        {s.LbCurrency, Msg::Currency},
        {s.LbReceiptNo, Msg::ReceiptNoLabel},
        {s.LbDelivered, Msg::Delivered},
        {s.LbProfValidity, Msg::ProformaInvoiceValidity},
        {s.LbProfDays, Msg::Days},
        {s.ChkbBilled, Msg::Billed},
        {s.LbNote, Msg::Note},
        {s.LbSaleGrossAmt, Msg::Total},
        {s.LbDiscAmount, Msg::Discount},
        {s.LbTaxAmount, Msg::Tax},
        {s.LbCollectFees, Msg::CollectionFee},
        {s.LbNetToPay, Msg::NetPayable},
        {s.LbBalance, Msg::Balance},
        {s.LbPaidAmount, Msg::Paid},
        {s.LbChange, Msg::Change},
        {s.BtnSaleValid, Msg::SavePlain},
    });
    // Ten column titles for the sale lines, and five for the stock issue lines below.
    setGridTitles(s.DBGSaleDet,
                  {Msg::Items, Msg::UnitPrice, Msg::Qty, Msg::StartSN, Msg::GrossAmount, Msg::Tax,
                   Msg::TaxAmount, Msg::DiscCode, Msg::DiscAmountShort, Msg::Total});
    setGridTitles(s.DBGStkIssueDet,
                  {Msg::Items, Msg::Qty, Msg::Selected, Msg::Declared, Msg::Returned});

    if (m_salesTransUi) {
        const Ui::SalesTransTab& t = *m_salesTransUi;
        applyCaptions({
            {t.LbTransSearch, Msg::SearchBy},
            {t.BtnTransQry, Msg::Query},
            {t.LbTransNo, Msg::Number},
            {t.LbTransCode, Msg::TransactionCode},
            {t.LbTransDesc, Msg::Description},
            {t.LbAcctType, Msg::AccountType},
            {t.LbSaleType, Msg::SaleTypeTitle},
            {t.LbPayMod, Msg::PaymentMode},
            {t.LbTransBillCode, Msg::BillCode},
            {t.LbTransAmtRange, Msg::AmountRange},
            {t.BtnTransSave, Msg::SaveButton},
        });
        setGridTitles(t.DBGTrans,
                      {Msg::Code, Msg::Description, Msg::AcctTypeShort, Msg::SaleTypeTitle,
                       Msg::PayModeTitle, Msg::BillCode, Msg::AmtRangeShort});
    }

    const Ui::PaymentTab& p = *m_paymentUi;
    applyCaptions({
        {p.LbPayContNo, Msg::Contract},
        {p.LbPayClientCode, Msg::Client},
        {p.LbPayServNumber, Msg::ServiceNo},
        {p.LbPayUser, Msg::User},
        {p.LbPayPdk, Msg::Paydesk},
        {p.LbUnbilledDue, Msg::UnbilledDue},
        {p.LbUnbilledPaid, Msg::UnbilledPaid},
        {p.LbUnbilledBal, Msg::UnbilledBalance},
        {p.LbPastDue, Msg::PastDue},
        {p.LbBilledDue, Msg::BilledDue},
        {p.LbBilledPaid, Msg::BilledPaid},
        {p.LbBilledBal, Msg::BilledBalance},
        {p.LbTotalBalance, Msg::TotalBalance},
        {p.GbPayAlloc, Msg::PaymentAllocation},
        {p.LbPayAmount, Msg::Amount},
        {p.LbPayAllocMode, Msg::Mode},
        {p.LbPayReceiptNo, Msg::ReceiptNoLabel},
        {p.LbPayCollFees, Msg::CollectionFees},
        {p.LbPayTrans, Msg::Transaction},
        {p.GbPayModeDet, Msg::PaymentModeDetails},
        {p.LbChequeNo, Msg::ChequeNo},
        {p.LbBank, Msg::Bank},
        {p.GbRevOptions, Msg::ReverseOptions},
        {p.LbRevReceiptNo, Msg::ReceiptNoLabel},
        {p.LbRevInvoiceNo, Msg::InvoiceNoLabel},
        {p.RbtnTotalRev, Msg::TotalReverse},
        {p.RbtnPartialRev, Msg::PartialReverse},
        {p.RbtnRemainingRev, Msg::RemainingReverse},
        {p.GbPayDistrib, Msg::Distribution},
        {p.LbPayAllocated, Msg::Allocated},
        {p.LbPayDistBalance, Msg::Balance},
        {p.LbPayNote, Msg::Note},
        {p.ChkbReserveAdvance, Msg::ReserveGeneratedAdvance},
        {p.BtnPayDistOK, Msg::OkPlain},
        {p.BtnPayClose, Msg::CloseButton},
        {p.BtnPaySave, Msg::SaveButton},
    });
    setGridTitles(p.DBGPayDistrib, {Msg::InvoiceNoTitle, Msg::Type, Msg::NetAmount, Msg::PaidAmount,
                                    Msg::AssignedAmount, Msg::Balance, Msg::DueDate});
}

void TMainForm::setValidators() {
    const Ui::SaleTab& s = *m_saleUi;
    const QRegularExpression digits(QStringLiteral("[0-9]*"));
    // Digits only, of any length; an empty field is accepted.
    s.EdSaleRef->setValidator(new QRegularExpressionValidator(digits, s.EdSaleRef));
    // A line takes at most a million items: longer numbers cannot be typed.
    s.EdSaleQty->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,7}")), s.EdSaleQty));
    // Amounts are typed with the workstation's decimal separator.
    const QRegularExpression amount(
        QStringLiteral("[0-9]*(%1[0-9]*)?")
            .arg(QRegularExpression::escape(QString(m_ctx.regional().decimalSeparator))));
    s.EdNetAmount->setValidator(new QRegularExpressionValidator(amount, s.EdNetAmount));
    s.EdPaidAmount->setValidator(new QRegularExpressionValidator(amount, s.EdPaidAmount));
}

// ---------------------------------------------------------------------------------------------
// Start-up

void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // fitPane runs on every show, FormShow only on the first.
    fitPane();
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TMainForm::FormShow() {
    m_ctx.guardedVoid(at("FormShow"), 0, [&] {
        ProgramValues& v = m_ctx.values();
        ConfigFiles files(m_ctx);
        // The report folder comes from the configuration files and the session date from the
        // server.
        v.ReportFolder = files.GetFilePath(QStringLiteral("Reports"));
        v.WorkingFolder = QDir::currentPath();
        v.SessionDate = files.GetServerDate();
        v.CurrentUserLogin = QStringLiteral("QZK");
        v.CurrentUserGroup = QStringLiteral("ADMIN");
        v.CurrentBranch = QStringLiteral("DEF");
        // The database is opened once the window is on screen, by the event loop.
        QMetaObject::invokeMethod(m_ui->BtnOpenDB, &QAbstractButton::click, Qt::QueuedConnection);
        v.CurrentSaleType = Code::CashSale;
    });
}

void TMainForm::BtnOpenDBClick() {
    m_ctx.guardedVoid(at("BtnOpenDBClick"), 0, [&] {
        // On the first failed connection a status label is created; later failures reuse it, and a
        // later success clears it.
        if (!Connections(m_ctx).Connect()) {
            // The window stays usable; every later operation logs its own failure.
            if (!m_dbStatus) {
                m_dbStatus = new QLabel(m_ui->StatusBar);
                m_dbStatus->setObjectName(QStringLiteral("LbDbStatus"));
                m_ui->StatusBar->addPermanentWidget(m_dbStatus);
            }
            m_dbStatus->setText(Msg::text(Msg::DatabaseNotAvailable));
            return;
        }
        if (m_dbStatus)
            m_dbStatus->clear();
        // What tills that are gone (this one's earlier runs among them) left reserved is given
        // back; a running till's sale is never touched.
        AbandonedSales(m_ctx).ReleaseAbandonedSales();
        if (m_ctx.isTillane()) {
            // The reference data for the sale, downloaded while the window stays responsive.
            m_ctx.posCache()->GetSetupData([this](int done, int total, const QString& table) {
                if (done < total)
                    m_ui->StatusBar->showMessage(Msg::text(Msg::DownloadingReferenceData)
                                                     .arg(table)
                                                     .arg(done + 1)
                                                     .arg(total));
                else
                    m_ui->StatusBar->clearMessage();
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            });
            FillTillPayModeAndCurrency();
            m_payment->fillLists();
            DrawNavigationTrees();
            // This return is needed because the full-build part below dereferences m_salesTransUi,
            // which the till build never creates.
            return;
        }
        DrawNavigationTrees();
        const Ui::SaleTab& s = *m_saleUi;
        const Ui::SalesTransTab& t = *m_salesTransUi;
        ComboFillers fillers(m_ctx);
        // The same pay-mode query fills both the sale tab's box and the transactions tab's box.
        const QString payModes = QStringLiteral("SELECT PayModeCode FROM PayMode ORDER BY 1");
        fillers.FillComboWithDataSet(payModes, {}, QStringLiteral("PayModeCode"), s.CbPayMode);
        fillers.FillComboWithDataSet(QStringLiteral("SELECT CurCode FROM Currency ORDER BY 1"), {},
                                     QStringLiteral("CurCode"), s.CbCurrency);
        // The base currency is selected once the box holds its items.
        CodeLists::setComboText(s.CbCurrency, m_ctx.values().BaseCurr);
        fillers.FillComboWithDataSet(payModes, {}, QStringLiteral("PayModeCode"), t.CbPayMod);
        fillers.FillComboWithDataSet(QStringLiteral("SELECT BillCode FROM BillCode ORDER BY 1"), {},
                                     QStringLiteral("BillCode"), t.CbTransBillCode);
        CodeLists lists(m_ctx);
        // The transactions tab's code-list boxes are filled from CodeLists by list name.
        lists.FillCombo(QStringLiteral("PAYACCT_TYPE"), t.CbAcctType);
        lists.FillCombo(QStringLiteral("SALE_TYPE"), t.CbSaleType);
        lists.FillCombo(QStringLiteral("PAYAMT_RANGE"), t.CbTransAmtRange);
        m_payment->fillLists();
    });
}

// Till build: the pay modes and currencies of the sale tab, from the reference-data cache.
void TMainForm::FillTillPayModeAndCurrency() {
    const Ui::SaleTab& s = *m_saleUi;
    RefDataCache* cache = m_ctx.posCache();
    cache->fillCombo(QStringLiteral("PaymodeCDS"), QStringLiteral("PayModeCode"), s.CbPayMode);
    cache->fillCombo(QStringLiteral("CurrencyCDS"), QStringLiteral("CurCode"), s.CbCurrency);
    CodeLists::setComboText(s.CbCurrency, m_ctx.values().BaseCurr);
}

void TMainForm::DrawNavigationTrees() {
    NavigationTrees trees(m_ctx);
    trees.DrawCustomerTree(m_ui->TViewCustomer);
    trees.DrawProductTree(m_ui->TViewProduct);
}

bool TMainForm::onCaption(QTreeWidget* tree, const QPoint& viewportPos) {
    QTreeWidgetItem* item = tree->itemAt(viewportPos);
    if (!item)
        return false;
    const QRect cell = tree->visualItemRect(item);
    // Only the item's text counts. The caption starts at the cell's left edge plus the focus-frame
    // margin and one pixel, and ends after the text's width, so clicks on the indent or the blank
    // part of a row are ignored.
    const int margin = tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1;
    const int left = cell.left() + margin;
    const int right = left + tree->fontMetrics().horizontalAdvance(item->text(0));
    return viewportPos.x() >= left && viewportPos.x() <= right;
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    // On the customer tree a release runs the click handler and a double click runs the
    // double-click handler. Qt sends a release after the double click too, so a double click also
    // runs the click handler. The product tree reacts to double clicks only.
    const bool release = event->type() == QEvent::MouseButtonRelease;
    const bool doubleClick = event->type() == QEvent::MouseButtonDblClick;
    if (release || doubleClick) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint pos = mouse->position().toPoint();
        if (watched == m_ui->TViewCustomer->viewport() && onCaption(m_ui->TViewCustomer, pos)) {
            m_ui->TViewCustomer->setCurrentItem(m_ui->TViewCustomer->itemAt(pos));
            if (release)
                TViewCustomerClick();
            else
                TViewCustomerDblClick();
        } else if (doubleClick && watched == m_ui->TViewProduct->viewport() &&
                   onCaption(m_ui->TViewProduct, pos)) {
            m_ui->TViewProduct->setCurrentItem(m_ui->TViewProduct->itemAt(pos));
            TViewProductDblClick();
        }
    }
    // The event is never consumed, so the tree still handles it.
    return QMainWindow::eventFilter(watched, event);
}

void TMainForm::TViewCustomerClick() {
    m_ctx.guardedVoid(at("TViewCustomerClick"), 0, [&] {
        // Does nothing unless the page control is shown with the sale tab current.
        if (!m_ui->JvgPageControl1->isVisible() || m_currentTab != m_saleTab)
            return;
        m_saleUi->EdContractNo->setText(
            NavigationTrees(m_ctx).GetSelectedNodeInfos(m_ui->TViewCustomer));
        m_saleUi->EdContractNo->setFocus();
    });
}

void TMainForm::TViewCustomerDblClick() {
    m_ctx.guardedVoid(at("TViewCustomerDblClick"), 0, [&] {
        const QString code = NavigationTrees(m_ctx).GetSelectedNodeInfos(m_ui->TViewCustomer);
        m_ui->JvgPageControl1->setCurrentWidget(m_saleTab);
        m_currentTab = m_saleTab;
        // A new sale is started first, on the sale tab that was just made current, and only then
        // is the contract code written, so the code goes into the fresh sale.
        DoToolButtonClick(0);
        const Ui::SaleTab& s = *m_saleUi;
        s.EdContractNo->setText(code);
        s.EdContractDesc->clear();
        s.CbClient->clear();
        s.CbClient->setEditText(QString());
        s.EdCltName->clear();
        s.EdCltAddr->clear();
        s.EdContractNo->setFocus();
    });
}

void TMainForm::TViewProductDblClick() {
    m_ctx.guardedVoid(at("TViewProductClick"), 0, [&] {
        // The stock message is cleared even when the click is then ignored.
        if (m_saleStatusBar)
            m_saleStatusBar->clearMessage();
        if (!m_ui->JvgPageControl1->isVisible() || m_currentTab != m_saleTab)
            return;
        CodeLists::setComboText(m_saleUi->CbProduct,
                                NavigationTrees(m_ctx).GetSelectedNodeInfos(m_ui->TViewProduct));
        m_saleUi->CbProduct->setFocus();
    });
}

// ---------------------------------------------------------------------------------------------
// Sale tab commands

void TMainForm::SetNewSale() {
    m_sale->SetNewSale();
}

void TMainForm::SaleQuery() {
    m_sale->SaleQuery();
}

void TMainForm::RemoveSaleItem() {
    m_sale->RemoveSaleItem();
}

void TMainForm::DisplaySNRange() {
    m_sale->DisplaySNRange();
}

void TMainForm::DisplayTaxDet() {
    m_sale->DisplayTaxDet();
}

void TMainForm::ProcessSaleCancel() {
    m_sale->ProcessSaleCancel();
}

// ---------------------------------------------------------------------------------------------
// Tool panel and page control

QString TMainForm::GetToolBtnHint(int Index) {
    return m_ctx.guarded(at("GetToolBtnHint"), 0, QString(), [&] {
        if (Index < 0 || Index >= kToolButtonCount)
            return QString();
        return Msg::text(kToolHints[Index]);
    });
}

void TMainForm::DoToolButtonClick(int Index) {
    m_ctx.guardedVoid(at("DoToolButtonClick"), 0, [&] {
        QTabWidget* pages = m_ui->JvgPageControl1;
        // What a button does depends on m_currentTab. An index with no case here does nothing; for
        // example, button 1 on the sale tab, which that tab also disables.
        if (m_currentTab == m_saleTab) {
            pages->setVisible(true);
            pages->setCurrentWidget(m_saleTab);
            ActiveDeactiveToolBtns();
            // Filled once: a later click leaves the cashier's choice as it is.
            if (m_saleUi->CBDelivered->count() == 0)
                CodeLists(m_ctx).FillCombo(QStringLiteral("YESNO"), m_saleUi->CBDelivered);
            switch (Index) {
            case 0:
                SetNewSale();
                break;
            case 2:
                SaleQuery();
                break;
            case 3:
                RemoveSaleItem();
                break;
            case 6:
                DisplaySNRange();
                break;
            case 7:
                DisplayTaxDet();
                break;
            case 8:
                ProcessSaleCancel();
                break;
            default:
                break;
            }
        } else if (!m_ctx.isTillane() && m_currentTab == m_salesTransTab) {
            pages->setVisible(true);
            pages->setCurrentWidget(m_salesTransTab);
            ActiveDeactiveToolBtns();
            switch (Index) {
            case 0:
                SetNewSaleTransaction();
                break;
            case 1:
                SetSaleTransEdition();
                break;
            case 3:
                RemoveSaleTrans();
                break;
            case 4:
                GoToPrevSaleTrans();
                break;
            case 5:
                GoToNextSaleTrans();
                break;
            default:
                break;
            }
        } else if (m_ctx.isTillane() && m_currentTab == m_paymentTab) {
            pages->setVisible(true);
            pages->setCurrentWidget(m_paymentTab);
            ActiveDeactiveToolBtns();
        }
    });
}

void TMainForm::ActiveDeactiveToolBtns() {
    m_ctx.guardedVoid(QStringLiteral("UUtils.ActiveDeactiveToolBtns"), 0, [&] {
        const bool* states = nullptr;
        if (m_currentTab == m_saleTab)
            states = kSaleTabStates;
        else if (!m_ctx.isTillane() && m_currentTab == m_salesTransTab)
            states = kTransTabStates;
        else if (m_ctx.isTillane() && m_currentTab == m_paymentTab)
            states = kTransTabStates;
        if (!states)
            return; // the full build's payment tab keeps the states of the previous tab
        // Only buttons 0 to 7 are switched, and button 8 keeps its state.
        for (int i = 0; i < kSwitchedButtons; ++i)
            m_toolButtons[i]->setEnabled(states[i]);
    });
}

void TMainForm::TSPaymentChange() {
    m_ctx.guardedVoid(at("JvgPageControl1Change"), 0, [&] {
        // Read from the page control, so m_currentTab follows the tab just selected.
        m_currentTab = m_ui->JvgPageControl1->currentWidget();
        ActiveDeactiveToolBtns();
        // Entering the transactions tab lets SalesTransTab react to being entered.
        if (m_transTab && m_currentTab == m_salesTransTab)
            m_transTab->TSSalesTransEnter();
    });
}

void TMainForm::SetNewSaleTransaction() {
    // m_transTab is null in the till build, so these forwarders do nothing there.
    if (m_transTab)
        m_transTab->New();
}

void TMainForm::SetSaleTransEdition() {
    if (m_transTab)
        m_transTab->Edit();
}

void TMainForm::RemoveSaleTrans() {
    if (m_transTab)
        m_transTab->Delete();
}

void TMainForm::GoToPrevSaleTrans() {
    if (m_transTab)
        m_transTab->Prior();
}

void TMainForm::GoToNextSaleTrans() {
    if (m_transTab)
        m_transTab->Next();
}

// ---------------------------------------------------------------------------------------------
// Menu

void TMainForm::FileExit1Execute() {
    m_ctx.guardedVoid(at("FileExit1Execute"), 0, [&] { close(); });
}

void TMainForm::closeEvent(QCloseEvent* event) {
    // If LeaveSale does not let the current sale go, the window stays open. m_sale is null when
    // FormCreate stopped before creating it, and the close then goes ahead.
    if (m_sale && !m_sale->LeaveSale()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
    // Ends the event loop once the window has closed.
    QCoreApplication::quit();
}

void TMainForm::HelpAbout1Execute() {
    // Reuses the box made in FormCreate.
    m_ctx.guardedVoid(at("HelpAbout1Execute"), 0, [&] { m_aboutBox->exec(); });
}

void TMainForm::MStockReportsClick() {
    // The window is destroyed at the end of the function, right after exec returns.
    auto window = std::make_unique<TFStockReports>(m_ctx, this);
    window->exec();
}

// A new window for every display; "De&tails" opens the chosen sale in the sale window.
void TMainForm::MSalesReportsClick() {
    // Lives on the stack and is shown through showModal, so it is destroyed when the handler
    // returns.
    TFSalesReports window(m_ctx, this);
    showModal(window);
}

void TMainForm::MCshSaleBillClick() {
    TFCshSaleBilling window(m_ctx, this);
    showModal(window);
}

void TMainForm::btnStockUpdClick() {
    m_ctx.guardedVoid(at("btnStockUpdClick"), 0, [&] {
        int copied = 0;
        // The import reports through the pointer how many items it copied, and that count goes
        // into the done message. A false result gives the nothing-to-update message.
        if (OperatorImport(m_ctx).SetStockUpdateFromKELD(&copied))
            m_ctx.prompt().message(Msg::text(Msg::StockUpdateDone).arg(copied));
        else
            m_ctx.prompt().message(Msg::text(Msg::StockUpdateNothing));
    });
}

void TMainForm::runMenuHook(const char* handler, void (TMainForm::*hook)()) {
    // Calls the member function through its pointer, inside a guard that logs failures under
    // TMainForm.<handler>.
    m_ctx.guardedVoid(at(handler), 0, [&] { (this->*hook)(); });
}
