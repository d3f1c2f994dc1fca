/*
 * Runs a sales window where a cashier opens a sale, enters its seller, customer, transaction,
 * lines and payment, and records it. It can also call a recorded sale back by its reference, and a
 * second tab holds the sales transaction codes through SalesTransTab. Widget signals and the event
 * filter (focus-out, Enter) lead to the handlers, and each handler runs inside m_ctx.guardedVoid
 * under a location built by at(). A handler reads the fields it needs, calls m_sale (SaleCore),
 * then redraws through m_display (SaleDisplay). The window is in one of three states: between
 * sales with entry disabled, an open sale after New, or query mode on a recorded sale;
 * setEntryEnabled and queryMode switch between them. Every way of closing goes through
 * FormCloseQuery, which cancels a sale that is still open.
 */
#include "SaleWindow.h"

#include "SaleLookups.h"
#include "core/AppContext.h"
#include "core/CodeLists.h"
#include "core/Messages.h"
#include "core/StoredCodes.h"
#include "data/ReferenceLists.h"
#include "pricing/TaxDetailsWindow.h"
#include "stock/SerialNoWindow.h"
#include "stock/SerialRanges.h"
#include "transcodes/SalesTransTab.h"
#include "ui_SaleWindow.h"
#include "ui_SalesTransTab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

namespace {

// Used both as the class name handed to SaleCore and as the prefix of every log location built by
// at().
const QString kClassName = QStringLiteral("TFSales");

// What the window's line grid shows, column by column.
const QVector<SaleDisplay::Column> kLineColumns = {
    SaleDisplay::Column::Product,   SaleDisplay::Column::FirstSerial, SaleDisplay::Column::Quantity,
    SaleDisplay::Column::UnitPrice, SaleDisplay::Column::Gross,       SaleDisplay::Column::Discount,
    SaleDisplay::Column::Tax};

// The title naming the sale of a transaction's sale type, or of a recorded sale's type.
QString titleOf(const QString& code) {
    // A transaction's invoice code and a recorded sale's type code give the same title; for
    // example both InvCashSale and CashSale give the cash sale title.
    if (code == Code::InvCashSale || code == Code::CashSale)
        return Msg::text(Msg::CashSale);
    if (code == Code::InvIndirectSale || code == Code::IndirectSale)
        return Msg::text(Msg::IndirectSale);
    if (code == Code::InvDebitNote)
        return Msg::text(Msg::DebitNote);
    if (code == Code::InvProforma)
        return Msg::text(Msg::ProformaInvoice);
    if (code == Code::InvDeposit)
        return Msg::text(Msg::Deposit);
    // Any other code gives an empty title. DisplaySaleTypeDetail returns before calling this for
    // such codes, but DisplaySale puts the result on PTitle whatever it is.
    return QString();
}

// Picks the setter by the control's class: a label's text, then any button's text (push buttons,
// check boxes, tool buttons), then a group box's title; any other widget is left unchanged without
// notice.
void setCaption(QWidget* control, Msg::Id id) {
    const QString text = Msg::text(id);
    if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->setText(text);
    else if (auto* group = qobject_cast<QGroupBox*>(control))
        group->setTitle(text);
}

// The model is parented to the grid and starts with no rows and one column per title. The grid is
// made read-only with single whole-row selection, and each row is the font height plus 8 pixels.
QStandardItemModel* titledModel(QTableView* grid, std::initializer_list<Msg::Id> titles) {
    auto* model = new QStandardItemModel(0, int(titles.size()), grid);
    QStringList labels;
    for (Msg::Id id : titles)
        labels << Msg::text(id);
    model->setHorizontalHeaderLabels(labels);
    grid->setModel(model);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 8);
    grid->verticalHeader()->setVisible(false);
    return model;
}

// A button's key, shown in its hint.
void giveKey(QAbstractButton* button, QKeyCombination key) {
    // The shortcut is set first so the hint can read it back in the platform's own spelling.
    // Mnemonic '&' markers are dropped, so "&New" with F2 gives the hint "New (F2)".
    button->setShortcut(QKeySequence(key));
    const QString hint =
        QStringLiteral("%1 (%2)").arg(button->text().remove(QLatin1Char('&')),
                                      button->shortcut().toString(QKeySequence::NativeText));
    button->setToolTip(hint);
    button->setStatusTip(hint);
}

// CodeLists chooses the item. Empty text then forces no selection at all, and an editable combo
// whose text still differs gets the text typed into its edit, so it shows a value even when that
// value is not in the list.
void setComboText(QComboBox* combo, const QString& text) {
    CodeLists::setComboText(combo, text);
    if (text.isEmpty())
        combo->setCurrentIndex(-1);
    if (combo->isEditable() && combo->currentText() != text)
        combo->setEditText(text);
}

} // namespace

// setupUi has to run before FormCreate, which reads every control from m_ui.
TFSales::TFSales(AppContext& ctx, QWidget* parent)
    : QDialog(parent)
    , m_ctx(ctx)
    , m_ui(std::make_unique<Ui::SaleWindow>())
    , m_transUi(std::make_unique<Ui::SalesTransTab>())
    , m_sale(ctx, kClassName)
    , m_display(ctx) {
    // The default shows a window modally with exec; a replacement receives the same dialog object,
    // already filled in.
    showModal = [](QDialog& d) { d.exec(); };
    m_ui->setupUi(this);
    // The window keeps the seller of the workstation, not its customer.
    m_sale.setRemembersCustomer(false);
    FormCreate();
}

// Destroying the window also gives back an open sale, including when done() was never reached;
// FormCloseQuery returns at once when no sale is open.
TFSales::~TFSales() {
    FormCloseQuery();
}

// For example at("FormCreate") gives "TFSales.FormCreate", the location guardedVoid receives.
QString TFSales::at(const char* handler) const {
    return kClassName + QLatin1Char('.') + QLatin1String(handler);
}

// Trimmed so that spaces around a code do not make it compare unequal to the sale's value in the
// handlers' "unchanged" checks.
QString TFSales::text(const QComboBox* combo) const {
    return combo->currentText().trimmed();
}

// The reference is stored before exec, so FormShow, which runs on the first show, finds it and
// opens straight on that recorded sale.
void TFSales::showSale(AppContext& ctx, const QString& reference, QWidget* parent) {
    TFSales window(ctx, parent);
    window.queryOnShow(reference);
    window.exec();
}

void TFSales::queryOnShow(const QString& reference) {
    // An empty reference means FormShow leaves the window waiting on New.
    m_queryRef = reference.trimmed();
}

// ---------------------------------------------------------------------------------------------
// Creation

void TFSales::FormCreate() {
    // Captions, grids, key filters, sizes, shortcuts, the event filter and every signal connection
    // are set up here, all inside one guarded call.
    m_ctx.guardedVoid(at("FormCreate"), 0, [&] {
        const Ui::SaleWindow& u = *m_ui;
        setWindowTitle(Msg::text(Msg::Sales));
        setSizeGripEnabled(true);
        u.PageControl->setTabText(u.PageControl->indexOf(u.TSSales), Msg::text(Msg::Sales));
        const std::initializer_list<std::pair<QWidget*, Msg::Id>> captions = {
            {u.BtnSaleNew, Msg::NewButton},    {u.BtnSaleSearch, Msg::Query},
            {u.BtnHelp, Msg::HelpMenu},        {u.BtnClose, Msg::CloseButton},
            {u.LbUserPdk, Msg::Paydesk},       {u.LbSaleDate, Msg::Date},
            {u.GbCustomer, Msg::Sale},         {u.LbContractNo, Msg::Contract},
            {u.LbSaleRef, Msg::SaleNo},        {u.LbClient, Msg::Client},
            {u.LbCltBalance, Msg::Balance},    {u.LbSaleTrans, Msg::Transaction},
            {u.LbOperStatus, Msg::Status},     {u.LbSalerContract, Msg::Contract},
            {u.LbSalerWH, Msg::Warehouse},     {u.LbSalerBin, Msg::Bin},
            {u.LbProduct, Msg::Product},       {u.LbAvailQtyTitle, Msg::QtyOnHand},
            {u.LbTariff, Msg::Tariff},         {u.LbUnitPrice, Msg::UnitPrice},
            {u.LbProdTaxGp, Msg::Tax},         {u.LbDiscount, Msg::Discount},
            {u.LbBillCode, Msg::BillCode},     {u.Lb1stSN, Msg::StartSN},
            {u.LbSaleQty, Msg::Quantity},      {u.LbNetAmount, Msg::Amount},
            {u.BtnSNRange, Msg::SNRange},      {u.BtnTaxDet, Msg::TaxDetails},
            {u.BtnDelItems, Msg::RemoveItem},  {u.GBStkIssue, Msg::AssignmentInformation},
            {u.LbStockIssue, Msg::TransferNo}, {u.LbPayMode, Msg::Mode},
            {u.LbCurrency, Msg::Currency},     {u.LbReceiptNo, Msg::ReceiptNoLabel},
            {u.ChkbBilled, Msg::Billed},       {u.LbProfValidity, Msg::ProformaInvoiceValidity},
            {u.LbProfDays, Msg::Days},         {u.LbNote, Msg::Note},
            {u.LbSaleGrossAmt, Msg::Total},    {u.LbDiscAmount, Msg::Discount},
            {u.LbTaxAmount, Msg::Tax},         {u.LbCollectFees, Msg::CollectionFee},
            {u.LbNetToPay, Msg::NetPayable},   {u.LbBalance, Msg::Balance},
            {u.LbPaidAmount, Msg::Paid},       {u.LbChange, Msg::Change},
            {u.LbDelivered, Msg::Delivered},   {u.BtnSaleValid, Msg::OkPlain},
        };
        for (const auto& [control, id] : captions)
            setCaption(control, id);
        // The window first looks like a cash sale; DisplaySaleTypeDetail and DisplaySale change
        // the title later.
        u.PTitle->setText(Msg::text(Msg::CashSale));
        u.PTitle->setStyleSheet(
            QStringLiteral("background:#2F5C8F; color:white; padding:2px 8px; border-radius:2px;"));
        u.GBSaleLine->setTitle(QString());

        // These seven titles follow the order of kLineColumns, which SaleDisplay uses to fill the
        // columns; changing one list without the other moves the headers off their data.
        m_lines =
            titledModel(u.DBGSaleDet, {Msg::Product, Msg::FirstSerialNo, Msg::Qty, Msg::UnitPrice,
                                       Msg::GrossAmount, Msg::DiscAmountShort, Msg::TaxAmount});
        // Five columns, filled by SaleDisplay::showTransfer from the sale's transfer lines.
        m_transfer = titledModel(
            u.DBGStkIssueDet, {Msg::Items, Msg::Qty, Msg::Selected, Msg::Declared, Msg::Returned});
        // Binds the seven read-only total fields to SaleDisplay::Totals in the struct's member
        // order; showTotals and showPayment write only through this.
        m_totals = {u.EdSaleGrossAmt, u.EdTaxAmount,   u.EdDiscAmount, u.EdNetToPay,
                    u.EdBalance,      u.EdCollectFees, u.EdChange};

        // Read-only fields are shown, not visited.
        for (QLineEdit* e :
             {u.EdContractDesc, u.EdCltName, u.EdCltAddr, u.EdCltBalance, u.EdSalerContDesc,
              u.EdUnitPrice, u.EdReceiptNo, u.EdProfValidity, u.EdSaleGrossAmt, u.EdDiscAmount,
              u.EdTaxAmount, u.EdNetToPay, u.EdBalance, u.EdCollectFees, u.EdChange}) {
            // Read-only and without focus, so Tab and the Enter chain skip these fields.
            e->setReadOnly(true);
            e->setFocusPolicy(Qt::NoFocus);
        }
        // The tariff follows the product (showProduct) and the pay mode follows the transaction
        // (CbSaleTransChange), so the cashier cannot pick either.
        u.CbTariff->setEnabled(false);
        u.CbPayMode->setEnabled(false);
        // Key filters: digits, or amounts typed with the workstation's decimal separator.
        SaleDisplay::digitsOnly(u.EdSaleRef);
        // The quantity takes digits only, so a quantity is a whole number.
        SaleDisplay::digitsOnly(u.EdSaleQty, 7);
        SaleDisplay::digitsOnly(u.EdProfValidity);
        for (QLineEdit* e : {u.EdPaidAmount, u.EdNetAmount, u.EdCollectFees})
            m_display.amountOnly(e);
        // Ten characters, matching the ten-digit sample used to size the serial number field
        // below.
        u.EdContractNo->setMaxLength(10);
        u.Ed1stSN->setMaxLength(10);
        // Codes and dates are shown whole; lists are as wide as the layout gives them.
        const QFontMetrics metrics(font());
        // Minimum width is the sample's width in the window font plus 20 pixels, so a seven-digit
        // reference such as "0000000" is never cut off.
        const auto fit = [&](QWidget* w, const char* sample) {
            w->setMinimumWidth(metrics.horizontalAdvance(QLatin1String(sample)) + 20);
        };
        fit(u.EdSaleRef, "0000000");
        fit(u.Ed1stSN, "0000000000");
        fit(u.DTPSaleDate, "0000/00/00");
        // Only the combos that exist now are sized here; createTransactionsTab runs later, so the
        // combos on the transactions tab keep their own policy.
        for (QComboBox* c : findChildren<QComboBox*>()) {
            c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            c->setMinimumContentsLength(5);
        }
        // Set after the loop so that the bin list alone is wider than the five characters the loop
        // gave every combo.
        u.CbSalerBin->setMinimumContentsLength(10); // "COUNTER" and the like, whole
        // A dialog clicks its default button on Enter: here Enter moves through a line instead.
        for (QPushButton* b : findChildren<QPushButton*>()) {
            b->setAutoDefault(false);
            b->setDefault(false);
        }
        // giveKey shows each key in the button's tooltip and status tip.
        giveKey(u.BtnSaleNew, Qt::Key_F2);
        giveKey(u.BtnSaleSearch, Qt::Key_F4);
        giveKey(u.BtnDelItems, Qt::Key_F5);
        giveKey(u.BtnSNRange, Qt::Key_F8);
        giveKey(u.BtnTaxDet, Qt::Key_F9);
        giveKey(u.BtnSaleValid, Qt::Key_F12);
        // Close gets only a hint: Esc already closes a dialog, and the clicked connection below
        // routes Close through QDialog::close.
        u.BtnClose->setToolTip(u.BtnClose->text().remove(QLatin1Char('&')) +
                               QStringLiteral(" (Esc)"));

        // Leaving a field runs its exit; Enter moves on.
        for (QObject* o : std::initializer_list<QObject*>{
                 u.EdSalerContract, u.CbSalerWH, u.EdContractNo, u.CbSaleTrans, u.CbProduct,
                 u.Ed1stSN, u.EdSaleQty, u.EdNetAmount, u.EdPaidAmount, u.EdSaleRef})
            o->installEventFilter(this);
        connect(u.BtnSaleNew, &QPushButton::clicked, this, [this] { BtnSaleNewClick(); });
        connect(u.BtnSaleSearch, &QPushButton::clicked, this, [this] { BtnSaleSearchClick(); });
        connect(u.BtnClose, &QPushButton::clicked, this, &QDialog::close);
        // TSSalesEnter and showSellerAndCustomer block this combo's signals while they refill it,
        // so only a cashier's choice reaches CbUserPdkChange.
        connect(u.CbUserPdk, &QComboBox::currentTextChanged, this, [this] { CbUserPdkChange(); });
        connect(u.CbClient, &QComboBox::currentTextChanged, this, [this] { CbClientChange(); });
        // A list's item picked: that item is the text the handler reads.
        connect(u.CbSaleTrans, &QComboBox::textActivated, this, [this](const QString& picked) {
            setComboText(m_ui->CbSaleTrans, picked);
            CbSaleTransChange();
        });
        connect(u.CbStockIssue, &QComboBox::textActivated, this, [this](const QString& picked) {
            setComboText(m_ui->CbStockIssue, picked);
            CbStockIssueChange();
        });
        // The bin goes straight to the sale. The places that refill the bin list block its
        // signals, so a refill does not send the sale a bin.
        connect(u.CbSalerBin, &QComboBox::currentTextChanged, this,
                [this](const QString& bin) { m_sale.setBin(bin); });
        connect(u.CbCurrency, &QComboBox::currentTextChanged, this, [this] { CbCurrencyChange(); });
        // textEdited fires only on typing, so setting the field from code (a deposit's "0") does
        // not run EdNetToPayChange.
        connect(u.EdPaidAmount, &QLineEdit::textEdited, this, [this] { EdNetToPayChange(); });
        connect(u.DBGStkIssueDet, &QTableView::clicked, this,
                [this](const QModelIndex& index) { DBGStkIssueDetCellClick(index.row()); });
        // Dates set by InitSale and DisplaySale are set with signals blocked, and BtnSaleNewClick
        // sends the date itself once the sale is open.
        connect(u.DTPSaleDate, &QDateEdit::dateChanged, this, [this](const QDate& day) {
            if (m_sale.isOpen())
                m_sale.setSaleDate(day);
        });
        connect(u.BtnSaleValid, &QPushButton::clicked, this, [this] { BtnSaleValidClick(); });
        connect(u.BtnSNRange, &QPushButton::clicked, this, [this] { BtnSNRangeClick(); });
        connect(u.BtnTaxDet, &QPushButton::clicked, this, [this] { BtnTaxDetClick(); });
        connect(u.BtnDelItems, &QPushButton::clicked, this, [this] { BtnDelItemsClick(); });

        // The transactions tab is added before currentChanged is connected. Switching tabs then
        // runs TSSalesEnter for the sale tab and the transactions tab's own enter for any other
        // page.
        createTransactionsTab();
        connect(u.PageControl, &QTabWidget::currentChanged, this, [this](int index) {
            QWidget* page = m_ui->PageControl->widget(index);
            if (page == m_ui->TSSales)
                TSSalesEnter();
            else if (m_transTab)
                m_transTab->TSSalesTransEnter();
        });
        // Nothing can be entered yet; FormShow disables entry again after its own setup.
        setEntryEnabled(false);
    });
}

// The second tab: the sales transaction codes, on the layout the main window's tab has, with
// the window's own command buttons, navigator and status bar.
void TFSales::createTransactionsTab() {
    // The page has no parent until addTab puts it into PageControl.
    auto* page = new QWidget;
    m_transUi->setupUi(page);
    const Ui::SalesTransTab& t = *m_transUi;
    // The command row, built in code: New, Edit and Delete, two record arrows, a stretch, the
    // designer's Save, then Close.
    auto* commands = new QHBoxLayout;
    commands->setObjectName(QStringLiteral("transCommandLayout"));
    commands->setSpacing(6);
    const auto button = [&](const char* name, Msg::Id caption) {
        auto* b = new QPushButton(Msg::text(caption), page);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        commands->addWidget(b);
        return b;
    };
    QPushButton* add = button("BtnNewTrans", Msg::NewButton);
    QPushButton* edit = button("BtnEditTrans", Msg::EditButton);
    QPushButton* remove = button("BtnDelTrans", Msg::DeleteButton);
    const auto navigator = [&](const char* name, Qt::ArrowType arrow, Msg::Id hint) {
        auto* b = new QToolButton(page);
        b->setObjectName(QLatin1String(name));
        b->setArrowType(arrow);
        b->setToolTip(Msg::text(hint));
        commands->addWidget(b);
        return b;
    };
    QToolButton* prior = navigator("DBNavTransPrior", Qt::LeftArrow, Msg::PriorRecord);
    QToolButton* next = navigator("DBNavTransNext", Qt::RightArrow, Msg::NextRecord);
    commands->addStretch(1);
    // The window's Save stays outside the detail panel, enabled whatever the mode.
    commands->addWidget(t.BtnTransSave);
    QPushButton* close = button("BtnTransClose", Msg::CloseButton);
    t.transTabLayout->addLayout(commands);
    // The tab's own status bar, handed to SalesTransTab for its messages.
    m_transBar = new QStatusBar(page);
    m_transBar->setObjectName(QStringLiteral("SaleTransBar"));
    m_transBar->setSizeGripEnabled(false);
    t.transTabLayout->addWidget(m_transBar);

    const std::initializer_list<std::pair<QWidget*, Msg::Id>> captions = {
        {t.LbTransSearch, Msg::SearchBy},   {t.BtnTransQry, Msg::Query},
        {t.LbTransNo, Msg::Number},         {t.LbTransCode, Msg::TransactionCode},
        {t.LbTransDesc, Msg::Description},  {t.LbAcctType, Msg::AccountType},
        {t.LbSaleType, Msg::SaleTypeTitle}, {t.LbPayMod, Msg::PaymentMode},
        {t.LbTransBillCode, Msg::BillCode}, {t.LbTransAmtRange, Msg::AmountRange},
        {t.BtnTransSave, Msg::SaveButton},
    };
    for (const auto& [control, id] : captions)
        setCaption(control, id);
    // As on the sale tab, Enter must not press these buttons.
    t.BtnTransSave->setAutoDefault(false);
    t.BtnTransQry->setAutoDefault(false);
    t.DBGTrans->verticalHeader()->setVisible(false);
    t.DBGTrans->verticalHeader()->setDefaultSectionSize(t.DBGTrans->fontMetrics().height() + 8);
    m_ui->PageControl->addTab(page, Msg::text(Msg::SalesTransactions));

    // The buttons are wired only once SalesTransTab exists, each to the slot of the same name.
    m_transTab =
        new SalesTransTab(m_ctx, page, SalesTransTab::Host::SaleWindow, kClassName, m_transBar);
    connect(add, &QPushButton::clicked, m_transTab, &SalesTransTab::New);
    connect(edit, &QPushButton::clicked, m_transTab, &SalesTransTab::Edit);
    connect(remove, &QPushButton::clicked, m_transTab, &SalesTransTab::Delete);
    connect(prior, &QToolButton::clicked, m_transTab, &SalesTransTab::Prior);
    connect(next, &QToolButton::clicked, m_transTab, &SalesTransTab::Next);
    connect(t.BtnTransSave, &QPushButton::clicked, m_transTab, &SalesTransTab::Save);
    connect(t.BtnTransQry, &QPushButton::clicked, m_transTab, &SalesTransTab::Search);
    // Enter in the search value runs the same search as the Query button.
    connect(t.EdTransValue, &QLineEdit::returnPressed, m_transTab, &SalesTransTab::Search);
    // The tab's Close closes the whole window, so FormCloseQuery runs for the sale tab too.
    connect(close, &QPushButton::clicked, this, &QDialog::close);
}

// ---------------------------------------------------------------------------------------------
// Showing and closing

void TFSales::showEvent(QShowEvent* event) {
    // m_shown makes FormShow run once per window, even when the window is hidden and shown again.
    QDialog::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

// Order matters: rights, the sale tab and its paydesks, the code lists, blank fields, the cash
// sale look, and entry disabled last so no earlier step re-enables it.
void TFSales::FormShow() {
    m_ctx.guardedVoid(at("FormShow"), 0, [&] {
        m_ctx.applyWindowRights(this);
        m_ui->PageControl->setCurrentWidget(m_ui->TSSales);
        TSSalesEnter();
        fillLists();
        InitSale();
        // The default look before any sale is that of a cash sale.
        DisplaySaleTypeDetail(Code::InvCashSale);
        // Nothing can be entered before "New" opens a sale.
        setEntryEnabled(false);
        if (!m_queryRef.isEmpty()) {
            // The search is started before the reference is typed because BtnSaleSearchClick
            // clears EdSaleRef; EdSaleRefExit then looks up and shows the sale.
            BtnSaleSearchClick();
            m_ui->EdSaleRef->setText(m_queryRef);
            EdSaleRefExit();
            m_ui->DBGSaleDet->setFocus();
        } else {
            m_ui->BtnSaleNew->setFocus();
        }
    });
}

// Accept, reject and close all pass here, so an open sale is given back before the dialog hides.
void TFSales::done(int result) {
    FormCloseQuery();
    QDialog::done(result);
}

// Closing, in every state: what the open sale took is given back (its items, the quantities it
// selected on its transfer, its temporary rows). A recorded sale on display has nothing to give.
void TFSales::FormCloseQuery() {
    // A recorded sale on display, or the window between sales, has nothing to give back.
    if (!m_sale.isOpen())
        return;
    m_ctx.guardedVoid(at("FormCloseQuery"), 0, [&] { m_sale.cancel(false); });
}

// The paydesk of an open sale wins over the workstation's current one. Signals stay blocked while
// the list is refilled so that CbUserPdkChange does not run. The status and yes/no lists are
// filled only the first time, when they are still empty.
void TFSales::TSSalesEnter() {
    m_ctx.guardedVoid(at("CbSaleTransChange"), 0, [&] {
        const Ui::SaleWindow& u = *m_ui;
        const QString paydesk =
            m_sale.isOpen() ? m_sale.CurrentPaydesk() : m_ctx.values().CurrentPaydesk;
        {
            const QSignalBlocker quiet(u.CbUserPdk);
            CodeLists::setItems(u.CbUserPdk, ReferenceLists(m_ctx).FillUserPaydesksCombo(
                                                 m_ctx.values().CurrentUserLogin));
            setComboText(u.CbUserPdk, paydesk);
        }
        CodeLists lists(m_ctx);
        if (u.CbOperStatus->count() == 0)
            lists.FillCombo(QStringLiteral("OPER_STATUS"), u.CbOperStatus);
        if (u.CBDelivered->count() == 0)
            lists.FillCombo(QStringLiteral("YESNO"), u.CBDelivered);
    });
}

// Each list is refilled with signals blocked and left with no item chosen, so no change handler
// runs and nothing looks selected before the sale sets it.
void TFSales::fillLists() {
    const Ui::SaleWindow& u = *m_ui;
    const SaleCore::Choices c = m_sale.choices();
    const auto fill = [](QComboBox* combo, const QStringList& items) {
        const QSignalBlocker quiet(combo);
        CodeLists::setItems(combo, items);
        combo->setCurrentIndex(-1);
    };
    fill(u.CbSaleTrans, c.transactions);
    fill(u.CbProduct, c.products);
    fill(u.CbTariff, c.tariffs);
    fill(u.CbProdTaxGp, c.taxGroups);
    fill(u.CbDiscount, c.discounts);
    fill(u.CbBillCode, c.billCodes);
    fill(u.CbPayMode, c.payModes);
    fill(u.CbCurrency, c.currencies);
}

// Everything of a sale, or nothing of it, can be entered: the window between sales.
void TFSales::setEntryEnabled(bool enabled) {
    const Ui::SaleWindow& u = *m_ui;
    // EdSaleRef is not in this list; BtnSaleNewClick and queryMode set it on their own.
    for (QWidget* w : std::initializer_list<QWidget*>{
             u.GbCustomer, u.pSalerInfos, u.pProduct, u.GBSaleLine, u.POther, u.PTotals,
             u.BtnSaleValid, u.BtnDelItems, u.BtnSNRange, u.BtnTaxDet, u.DTPSaleDate, u.GBStkIssue})
        w->setEnabled(enabled);
}

// Resets every field to the look of a blank sale. It tells the sale nothing: the date is set with
// signals blocked, and the sale gets it from BtnSaleNewClick.
void TFSales::InitSale() {
    m_ctx.guardedVoid(at("InitSale"), 0, [&] {
        const Ui::SaleWindow& u = *m_ui;
        // The product panel stays disabled until DisplaySaleTypeDetail enables it for a cash sale
        // or a proforma.
        u.pProduct->setEnabled(false);
        u.CbOperStatus->setEnabled(false);
        {
            // Cleared with signals blocked so CbClientChange does not run on an empty client.
            const QSignalBlocker quiet(u.CbClient);
            u.CbClient->clear();
            u.CbClient->setEditText(QString());
        }
        u.EdCltName->clear();
        u.EdCltAddr->clear();
        u.EdCltBalance->clear();
        {
            const QSignalBlocker quiet(u.DTPSaleDate);
            const QDate session = m_ctx.values().SessionDate;
            // The session date when the context has a valid one, otherwise today by the context's
            // clock.
            u.DTPSaleDate->setDate(session.isValid() ? session : m_ctx.clock().today());
        }
        for (QComboBox* c : {u.CbProduct, u.CbTariff, u.CbProdTaxGp, u.CbDiscount, u.CbBillCode})
            setComboText(c, QString());
        u.CbProduct->setToolTip(QString());
        u.EdUnitPrice->clear();
        u.LbAvailQty->setText(QStringLiteral("0"));
        u.Ed1stSN->setEnabled(true);
        u.Ed1stSN->clear();
        u.EdSaleQty->setEnabled(true);
        u.EdSaleQty->clear();
        u.EdNetAmount->clear();
        // Pay mode "CH" and the base currency are the defaults of a blank sale. CbCurrencyChange
        // is called directly so the currency label is updated even when the text did not change.
        setComboText(u.CbPayMode, QStringLiteral("CH"));
        setComboText(u.CbCurrency, m_ctx.values().BaseCurr);
        CbCurrencyChange();
        u.ChkbBilled->setEnabled(true);
        u.ChkbBilled->setChecked(false);
        u.EdProfValidity->setText(QStringLiteral("0"));
        u.EdReceiptNo->clear();
        u.EdNote->clear();
        for (QLineEdit* e : {u.EdSaleGrossAmt, u.EdDiscAmount, u.EdTaxAmount})
            e->clear();
        for (QLineEdit* e :
             {u.EdNetToPay, u.EdPaidAmount, u.EdCollectFees, u.EdBalance, u.EdChange})
            e->setText(QStringLiteral("0"));
        u.CBDelivered->setEnabled(true);
        u.CBDelivered->setCurrentIndex(0);
        u.CbStockIssue->setEnabled(true);
        // Both grids are emptied; showLines and showTransfer refill them from the sale.
        m_lines->removeRows(0, m_lines->rowCount());
        m_transfer->removeRows(0, m_transfer->rowCount());
        u.DBGSaleDet->setFocus();
    });
}

// ---------------------------------------------------------------------------------------------
// New sale, query

void TFSales::BtnSaleNewClick() {
    // When busy.entered() is false the click does nothing. If m_sale.leave() refuses, the current
    // sale stays as it is.
    m_ctx.guardedVoid(at("BtnSaleNewClick"), 0, [&] {
        SaleBusy busy(m_busy);
        // A sale with lines is left only once the cashier agrees to give it back.
        if (!busy.entered() || !m_sale.leave())
            return;
        const Ui::SaleWindow& u = *m_ui;
        fillLists();
        InitSale();
        m_shownRef.clear();
        // start() decides everything that follows: on failure entry stays disabled and the
        // reference field is empty.
        const bool started = m_sale.start();
        setEntryEnabled(started);
        u.EdSaleRef->setText(started ? QString::number(m_sale.TransID()) : QString());
        u.EdSaleRef->setEnabled(false);
        if (!started)
            return;
        // InitSale set the date with signals blocked and the date handler ignores a closed sale,
        // so the new sale gets its date here.
        m_sale.setSaleDate(u.DTPSaleDate->date());
        // These fields are enabled again because queryMode and DisplaySale disable them.
        for (QWidget* w : std::initializer_list<QWidget*>{u.EdContractNo, u.CbClient, u.CbSaleTrans,
                                                          u.EdPaidAmount, u.CBDelivered})
            w->setEnabled(true);
        u.CbOperStatus->setEnabled(false);
        showSellerAndCustomer();
        // The layout follows the sale type of the transaction the sale started with.
        DisplaySaleTypeDetail(m_sale.transactionSaleType());
        showLines();
        showTotals();
        CbCurrencyChange();
        u.CBDelivered->setCurrentIndex(0); // "NO"
        u.EdContractNo->setFocus();
    });
}

// Query mode: a recorded sale is called back by its reference; nothing of it but its payment
// and delivery can be changed.
void TFSales::queryMode() {
    // Turns everything on, then turns off what a recorded sale cannot change. It hides the
    // transfer panel and makes the status and reference editable, so a reference can be typed.
    const Ui::SaleWindow& u = *m_ui;
    setEntryEnabled(true);
    for (QWidget* w : std::initializer_list<QWidget*>{
             u.EdContractNo, u.CbClient, u.DTPSaleDate, u.CbSaleTrans, u.pProduct, u.GBSaleLine,
             u.POther, u.pSalerInfos, u.BtnDelItems, u.BtnSaleValid, u.EdPaidAmount, u.CBDelivered})
        w->setEnabled(false);
    u.GBStkIssue->setVisible(false);
    u.CbOperStatus->setEnabled(true);
    u.EdSaleRef->setEnabled(true);
    u.EdSaleRef->setReadOnly(false);
}

void TFSales::BtnSaleSearchClick() {
    m_ctx.guardedVoid(at("BtnSaleSearchClick"), 0, [&] {
        // If the open sale cannot be left, the window stays on it and query mode is not entered.
        if (!m_sale.leave())
            return;
        // InitSale clears the fields, showTotals draws the sale's totals, and queryMode comes last
        // so its enabled states are the ones kept.
        InitSale();
        showTotals();
        queryMode();
        // With no sale shown, the next reference typed is always looked up.
        m_shownRef.clear();
        m_ui->EdSaleRef->clear();
        m_ui->EdSaleRef->setFocus();
    });
}

void TFSales::EdSaleRefExit() {
    // SaleDisplay decides from the field and the reference already shown whether there is anything
    // to look up; an empty answer ends the exit without a look-up.
    const QString typed = SaleDisplay::referenceToLookUp(m_ui->EdSaleRef, m_shownRef);
    if (typed.isEmpty())
        return;
    m_ctx.guardedVoid(at("EdSaleRefExit"), 0, [&] {
        SaleBusy busy(m_busy);
        if (!busy.entered())
            return;
        // DisplaySale reads the look-up's result through m_sale.saved(), including whether a sale
        // was found (saved.shown).
        m_sale.lookUp(typed);
        DisplaySale();
    });
}

// The recorded sale on display: its customer, amounts, date and lines; only what it still takes
// (a payment, a cash sale's delivery) can be entered.
void TFSales::DisplaySale() {
    // Every field is drawn from SaleCore::Saved. When nothing was found (shown false), the
    // balance, note and delivery are left empty.
    const Ui::SaleWindow& u = *m_ui;
    const SaleCore::Saved& saved = m_sale.saved();
    showSellerAndCustomer();
    if (saved.shown)
        showBalance();
    else
        u.EdCltBalance->clear();
    u.EdNote->setText(saved.shown ? m_sale.note() : QString());
    showLines();
    showTotals();
    u.EdPaidAmount->clear();
    // The payment can be entered only when the recorded sale still takes one.
    u.EdPaidAmount->setEnabled(saved.payable);
    // Only a recorded cash sale shows its delivery, and only a deliverable one lets it be changed.
    const bool cash = saved.shown && m_sale.CurrentSaleType() == Code::CashSale;
    if (cash)
        CodeLists::setCurrentCode(u.CBDelivered, saved.delivered);
    else
        u.CBDelivered->setCurrentIndex(-1);
    u.CBDelivered->setEnabled(cash && saved.deliverable);
    // The date is set with signals blocked so the date handler does not send it to the sale; an
    // invalid date leaves the field as it was.
    if (saved.date.isValid()) {
        const QSignalBlocker quiet(u.DTPSaleDate);
        u.DTPSaleDate->setDate(saved.date);
    }
    if (saved.shown) {
        setComboText(u.CbPayMode, m_sale.payMode());
        u.PTitle->setText(titleOf(m_sale.CurrentSaleType()));
    }
    // The sale decides whether the displayed sale has anything that can be saved.
    u.BtnSaleValid->setEnabled(m_sale.canSaveDisplayed());
    u.EdContractNo->setEnabled(false);
    u.CbClient->setEnabled(false);
    u.CbSaleTrans->setEnabled(false);
}

// After a recording the window stays on the sale recorded, in query mode.
void TFSales::showRecorded(int reference, int receipt) {
    // queryMode comes first so that DisplaySale's enabled states are the ones kept. m_shownRef
    // takes the same text as the field; EdSaleRefExit hands it to referenceToLookUp.
    const Ui::SaleWindow& u = *m_ui;
    queryMode();
    u.EdSaleRef->setText(QString::number(reference));
    m_shownRef = u.EdSaleRef->text();
    m_sale.lookUp(m_shownRef);
    DisplaySale();
    // A receipt number is shown only when positive; 0 leaves the field empty.
    u.EdReceiptNo->setText(receipt > 0 ? QString::number(receipt) : QString());
}

// ---------------------------------------------------------------------------------------------
// Seller, customer, transaction

void TFSales::showSellerAndCustomer() {
    // Redraws every seller and customer field from the sale. Each list is refilled with signals
    // blocked so its change handler (bin, paydesk, client) does not feed the value back to the
    // sale. CbSaleTrans reacts only to textActivated, which setting it from code does not emit.
    const Ui::SaleWindow& u = *m_ui;
    const SaleCore& s = m_sale;
    u.EdSalerContract->setText(s.seller());
    u.EdSalerContDesc->setText(s.sellerName());
    {
        const QSignalBlocker quiet(u.CbSalerWH);
        // No seller, no warehouses: the list is empty rather than looked up with an empty
        // contract.
        CodeLists::setItems(u.CbSalerWH,
                            s.seller().isEmpty()
                                ? QStringList()
                                : SaleLookups(m_ctx).GetContractWarehouses(s.seller()));
        setComboText(u.CbSalerWH, s.warehouse());
    }
    {
        const QSignalBlocker quiet(u.CbSalerBin);
        CodeLists::setItems(u.CbSalerBin, s.bins());
        setComboText(u.CbSalerBin, s.bin());
    }
    {
        const QSignalBlocker quiet(u.CbUserPdk);
        setComboText(u.CbUserPdk, s.CurrentPaydesk());
    }
    {
        const QSignalBlocker quiet(u.CbStockIssue);
        CodeLists::setItems(u.CbStockIssue, s.stockIssues());
        setComboText(u.CbStockIssue, s.stockIssue());
    }
    u.EdContractNo->setText(s.customer());
    u.EdContractDesc->setText(s.customerName());
    {
        const QSignalBlocker quiet(u.CbClient);
        CodeLists::setItems(u.CbClient, s.clients());
        setComboText(u.CbClient, s.client());
    }
    u.EdCltName->setText(s.clientName());
    u.EdCltAddr->setText(s.clientAddress());
    setComboText(u.CbSaleTrans, s.saleTransaction());
    setComboText(u.CbPayMode, s.payMode());
}

// The customer's balance: the contract's whole account, or one customer code's.
void TFSales::showBalance(const QString& client) {
    // No balance from the sale leaves the field empty. Called without a client it shows the whole
    // contract's account, as EdSalerContractExit and DisplaySale do.
    const std::optional<double> balance = m_sale.customerBalance(client);
    m_ui->EdCltBalance->setText(balance ? m_display.money(*balance) : QString());
}

// One exit serves both contract fields, told apart by sender. A refused contract empties the field
// before the redraw, so the screen shows what the sale kept.
void TFSales::EdSalerContractExit(QLineEdit* sender) {
    m_ctx.guardedVoid(at("EdSalerContractExit"), 0, [&] {
        const Ui::SaleWindow& u = *m_ui;
        if (!m_sale.isOpen())
            return;
        const QString typed = sender->text().trimmed();
        if (sender == u.EdSalerContract) {
            // An unchanged, non-empty seller is not sent again; an empty one always is.
            if (typed == m_sale.seller() && !typed.isEmpty())
                return;
            if (!m_sale.setSeller(typed))
                sender->clear();
            showSellerAndCustomer();
        } else if (sender == u.EdContractNo) {
            // The customer is sent again unless it is unchanged and already known to the sale.
            if (typed == m_sale.customer() && m_sale.customerKnown())
                return;
            if (!m_sale.setCustomer(typed))
                sender->clear();
            showSellerAndCustomer();
            // The balance as soon as the contract is accepted: the whole contract's account.
            if (m_sale.customerKnown())
                showBalance();
            else
                u.EdCltBalance->clear();
        }
    });
}

void TFSales::CbSalerWHExit() {
    m_ctx.guardedVoid(at("CbSalerWHExit"), 0, [&] {
        // Only a warehouse that differs from the sale's is sent, so leaving the field unchanged
        // does not redraw it.
        if (!m_sale.isOpen() || text(m_ui->CbSalerWH) == m_sale.warehouse())
            return;
        m_sale.setWarehouse(text(m_ui->CbSalerWH));
        showSellerAndCustomer();
    });
}

void TFSales::CbUserPdkChange() {
    // Sent as it is, outside any guard, whether or not a sale is open.
    m_sale.setPaydesk(text(m_ui->CbUserPdk));
}

// Another customer code of the contract: its name and address, and its own balance.
void TFSales::CbClientChange() {
    m_ctx.guardedVoid(at("CbClientChange"), 0, [&] {
        const Ui::SaleWindow& u = *m_ui;
        const QString client = text(u.CbClient);
        // Nothing happens without an open sale, or when the same client is picked again and its
        // name is already shown.
        if (!m_sale.isOpen() || (client == m_sale.client() && !m_sale.clientName().isEmpty()))
            return;
        m_sale.setClient(client);
        u.EdCltName->setText(m_sale.clientName());
        u.EdCltAddr->setText(m_sale.clientAddress());
        // An empty client is still sent to the sale but gets no balance.
        if (!client.isEmpty())
            showBalance(client);
    });
}

void TFSales::CbSaleTransChange() {
    m_ctx.guardedVoid(at("CbSaleTransChange"), 0, [&] {
        const Ui::SaleWindow& u = *m_ui;
        if (!m_sale.isOpen())
            return;
        // The sale decides whether the transaction is allowed.
        if (!m_sale.setTransaction(text(u.CbSaleTrans))) {
            // Refused: the transaction in force stays on the screen.
            setComboText(u.CbSaleTrans, m_sale.saleTransaction());
            u.CbSaleTrans->setFocus();
            return;
        }
        // An accepted transaction brings its pay mode, sale type layout and totals.
        setComboText(u.CbPayMode, m_sale.payMode());
        DisplaySaleTypeDetail(m_sale.transactionSaleType());
        showTotals();
    });
}

// Sets the screen for one of five invoice codes; any other code leaves it untouched. A cash sale
// enables product, warehouse, bin, delivery, billing, serial and quantity. An indirect sale shows
// the transfer panel with serial and quantity. A proforma is like a cash sale without delivery,
// billing or payment. A debit note and a deposit take only a net amount.
void TFSales::DisplaySaleTypeDetail(const QString& code) {
    m_ctx.guardedVoid(at("CbOperTypeChange"), 0, [&] {
        const Ui::SaleWindow& u = *m_ui;
        const bool cash = code == Code::InvCashSale;
        const bool indirect = code == Code::InvIndirectSale;
        const bool proforma = code == Code::InvProforma;
        const bool debitNote = code == Code::InvDebitNote;
        const bool deposit = code == Code::InvDeposit;
        if (!cash && !indirect && !proforma && !debitNote && !deposit)
            return;
        u.PTitle->setText(titleOf(code));
        u.GBStkIssue->setEnabled(indirect);
        // The transfer panel only for the sale that takes from a transfer.
        u.GBStkIssue->setVisible(indirect);
        // An indirect sale takes its products from the transfer grid only.
        u.pProduct->setEnabled(cash || proforma);
        // Only a cash sale turns the product combo itself back on; for a proforma it keeps its
        // previous state inside the enabled panel.
        if (cash)
            u.CbProduct->setEnabled(true);
        u.CbSalerWH->setEnabled(cash || proforma);
        u.CbSalerBin->setEnabled(cash || proforma);
        u.CBDelivered->setEnabled(cash);
        // These three types have no delivery; a cash sale and a proforma keep the current choice.
        if (indirect || debitNote || deposit)
            u.CBDelivered->setCurrentIndex(-1);
        u.ChkbBilled->setEnabled(cash);
        u.Ed1stSN->setEnabled(cash || indirect || proforma);
        u.EdSaleQty->setEnabled(cash || indirect || proforma);
        u.EdNetAmount->setEnabled(debitNote || deposit);
        // A debit note takes no payment here; a deposit starts from nothing paid.
        u.EdPaidAmount->setEnabled(!debitNote && !proforma);
        // Screen and sale are both set to 0, because setting the text from code does not run
        // EdNetToPayChange.
        if (debitNote || deposit) {
            u.EdPaidAmount->setText(QStringLiteral("0"));
            m_sale.setPaidAmount(0);
        }
        // Focus goes where such a sale starts: the transfer number, or the net amount.
        if (indirect)
            u.CbStockIssue->setFocus();
        else if (debitNote)
            u.EdNetAmount->setFocus();
    });
}

void TFSales::CbCurrencyChange() {
    // The label beside the amounts shows the chosen currency code.
    m_ui->LbSaleCurrency->setText(text(m_ui->CbCurrency));
}

// ---------------------------------------------------------------------------------------------
// Lines

void TFSales::showProduct(const SaleCore::Product& p) {
    // The product's name becomes the tooltip. The unit price is cleared until a line gives one
    // through lastUnitPrice.
    const Ui::SaleWindow& u = *m_ui;
    u.CbProduct->setToolTip(p.name);
    setComboText(u.CbTariff, p.tariff);
    setComboText(u.CbProdTaxGp, p.taxGroup);
    u.EdUnitPrice->clear();
    // The quantity on hand and the next item, whatever is left: no message here.
    u.LbAvailQty->setText(p.known ? QString::number(p.available, 'f', 0) : QStringLiteral("0"));
    // A serial number can be typed only for a serialized product, and never in proforma mode.
    u.Ed1stSN->setEnabled(p.serialized && !m_sale.ProformaMode());
    u.Ed1stSN->setText(p.firstSerial);
}

void TFSales::CbProductExit() {
    m_ctx.guardedVoid(at("CbProductExit"), 0, [&] {
        const QString product = text(m_ui->CbProduct);
        // An empty product or a closed sale does nothing.
        if (product.isEmpty() || !m_sale.isOpen())
            return;
        showProduct(m_sale.showProduct(product));
        // The bill code comes from the product, after the product is shown.
        setComboText(m_ui->CbBillCode, m_sale.productBillCode(product));
    });
}

void TFSales::CbStockIssueChange() {
    m_ctx.guardedVoid(at("CbStockIssueChange"), 0, [&] {
        if (!m_sale.isOpen())
            return;
        // The sale takes the chosen transfer; showTransfer redraws its lines.
        m_sale.chooseTransfer(text(m_ui->CbStockIssue));
        showTransfer();
    });
}

void TFSales::showTransfer() {
    const Ui::SaleWindow& u = *m_ui;
    m_display.showTransfer(m_sale, m_transfer);
    u.DBGStkIssueDet->resizeColumnsToContents();
    // Once the sale locks its transfer, another one cannot be chosen.
    u.CbStockIssue->setEnabled(!m_sale.stockIssueLocked());
    // With transfer lines, the warehouse and bins come from the sale. The bin list is refilled
    // with signals blocked so setBin is not called back.
    if (!m_sale.transferLines().isEmpty()) {
        // An indirect sale sells from where its transfer went.
        setComboText(u.CbSalerWH, m_sale.warehouse());
        const QSignalBlocker quiet(u.CbSalerBin);
        CodeLists::setItems(u.CbSalerBin, m_sale.bins());
        setComboText(u.CbSalerBin, m_sale.bin());
    }
}

// The transfer line clicked is the product to sell, with its tariff, tax group and discount.
void TFSales::DBGStkIssueDetCellClick(int row) {
    m_ctx.guardedVoid(at("DBGTransferDetCellClick"), 0, [&] {
        const Ui::SaleWindow& u = *m_ui;
        // Rows outside the sale's transfer lines, including -1, are ignored.
        if (!m_sale.isOpen() || row < 0 || row >= m_sale.transferLines().size())
            return;
        const SaleCore::Product p = m_sale.takeTransferLine(row);
        setComboText(u.CbProduct, p.code);
        showProduct(p);
        // The discount is read from the same transfer row after takeTransferLine.
        setComboText(u.CbDiscount, m_sale.transferLines().at(row).discCode);
        setComboText(u.CbBillCode, m_sale.productBillCode(p.code));
    });
}

void TFSales::EdSaleQtyExit() {
    m_ctx.guardedVoid(at("EdSaleQtyExit"), 0, [&] {
        const Ui::SaleWindow& u = *m_ui;
        // When busy.entered() is false or no sale is open, nothing is added.
        SaleBusy busy(m_busy);
        if (!busy.entered() || !m_sale.isOpen())
            return;
        // A product typed and never left is looked up first (an indirect sale's comes from
        // its transfer).
        if (u.pProduct->isEnabled() && text(u.CbProduct) != m_sale.product().code)
            CbProductExit();
        // Tax group, discount and bill code go to the sale before addLine, which uses them for the
        // new line.
        m_sale.chooseLineCodes(text(u.CbProdTaxGp), text(u.CbDiscount), text(u.CbBillCode));
        // The quantity and serial texts go to the sale as typed; the sale reads them and says
        // whether a line was added.
        const bool added = m_sale.addLine(u.EdSaleQty->text(), u.Ed1stSN->text());
        showLines();
        showTotals();
        // An indirect sale's lines draw on its transfer, so the transfer grid is redrawn too.
        if (m_sale.CurrentSaleType() == Code::IndirectSale)
            showTransfer();
        if (!added) {
            // What was typed stays, to be corrected.
            u.EdSaleQty->setFocus();
            return;
        }
        // After a line is added the fields are cleared, the product is redrawn with its new
        // quantity and next serial, and the unit price of the line just added is shown.
        u.EdSaleQty->clear();
        u.EdNetAmount->clear();
        showProduct(m_sale.product());
        u.EdUnitPrice->setText(m_display.money(m_sale.lastUnitPrice()));
        // The customer can no longer change for this sale.
        u.GbCustomer->setEnabled(false);
    });
}

void TFSales::EdNetAmountExit() {
    m_ctx.guardedVoid(at("EdNetAmountExit"), 0, [&] {
        // Only a debit note or a deposit enables this field, and only an open sale takes the
        // amount.
        if (!m_ui->EdNetAmount->isEnabled() || !m_sale.isOpen())
            return;
        m_sale.setNetAmount(m_display.amountOf(m_ui->EdNetAmount->text()));
        showTotals();
    });
}

// Runs on each keystroke in the paid amount; it redraws only the payment fields, not all totals.
void TFSales::EdNetToPayChange() {
    m_ctx.guardedVoid(at("EdNetToPayChange"), 0, [&] {
        m_sale.setPaidAmount(m_display.amountOf(m_ui->EdPaidAmount->text()));
        m_display.showPayment(m_sale, m_totals);
    });
}

void TFSales::EdPaidAmountExit() {
    m_ctx.guardedVoid(at("EdPaidAmountExit"), 0, [&] {
        m_sale.setPaidAmount(m_display.amountOf(m_ui->EdPaidAmount->text()));
        // On leaving the field, paidAmountLeft runs after the amount is set, then all totals are
        // redrawn.
        m_sale.paidAmountLeft();
        showTotals();
    });
}

void TFSales::showLines() {
    // The seven columns of kLineColumns are filled in that order.
    m_display.showLines(m_sale, m_ui->DBGSaleDet, m_lines, kLineColumns);
}

void TFSales::showTotals() {
    m_display.showTotals(m_sale, m_totals);
}

int TFSales::currentRow() const {
    return SaleDisplay::currentRow(m_ui->DBGSaleDet, m_lines);
}

// Removes the selected line; the sale decides what a row with no line means. Everything that
// depends on lines is redrawn afterwards.
void TFSales::BtnDelItemsClick() {
    m_ctx.guardedVoid(at("BtnMoveRemoveClick"), 0, [&] {
        SaleBusy busy(m_busy);
        if (!busy.entered())
            return;
        m_sale.removeLine(currentRow());
        showLines();
        showTotals();
        if (m_sale.CurrentSaleType() == Code::IndirectSale)
            showTransfer();
        // The product is redrawn so its quantity on hand reflects the removed line.
        if (!m_sale.product().code.isEmpty())
            showProduct(m_sale.product());
        // Without lines the customer may change again.
        if (m_sale.lines().isEmpty() && m_sale.isOpen())
            m_ui->GbCustomer->setEnabled(true);
    });
}

void TFSales::BtnTaxDetClick() {
    m_ctx.guardedVoid(at("BtnTaxDetClick"), 0, [&] {
        const int row = currentRow();
        // Nothing happens when no valid line is selected.
        if (row < 0 || row >= m_sale.lines().size())
            return;
        TFTaxDet window(m_ctx, this);
        window.SaleType = m_sale.CurrentSaleType();
        window.TransID = m_sale.TransID();
        window.ProductCode = m_sale.lines().at(row).product;
        // Mode 0 while a sale is open, 1 for a recorded sale on display; the same rule applies to
        // the serial number window.
        window.Mode = m_sale.isOpen() ? 0 : 1;
        showModal(window);
    });
}

void TFSales::BtnSNRangeClick() {
    m_ctx.guardedVoid(at("BtnMoveSNClick"), 0, [&] {
        const int row = currentRow();
        if (row < 0 || row >= m_sale.lines().size())
            return;
        const QString product = m_sale.lines().at(row).product;
        // A product without serial numbers gets a message instead of the window.
        if (!SerialRanges(m_ctx).IsSerializedProd(product)) {
            m_ctx.prompt().message(Msg::text(Msg::ProductNotSerialized));
            return;
        }
        TFSerialNo window(m_ctx, this);
        window.OperType = m_sale.CurrentSaleType();
        window.TransID = m_sale.TransID();
        window.Billed = m_sale.SaleBilled();
        window.ProductCode = product;
        window.Mode = m_sale.isOpen() ? 0 : 1;
        showModal(window);
    });
}

// ---------------------------------------------------------------------------------------------
// Recording

void TFSales::BtnSaleValidClick() {
    // recorded is read after the guarded call, so the redraw and showRecorded run outside the
    // guard.
    bool recorded = false;
    m_ctx.guardedVoid(at("BtnSaleValidClick"), 0, [&] {
        const Ui::SaleWindow& u = *m_ui;
        SaleBusy busy(m_busy);
        if (!busy.entered())
            return;
        // Everything still on the screen goes to the sale before validate. Delivery is sent empty
        // when its combo is disabled, and billing is sent only when the check box is enabled and
        // checked.
        m_sale.setPaidAmount(m_display.amountOf(u.EdPaidAmount->text()));
        m_sale.setNote(u.EdNote->text().trimmed());
        m_sale.setDelivered(u.CBDelivered->isEnabled() ? CodeLists::currentCode(u.CBDelivered)
                                                       : QString());
        m_sale.setBillNow(u.ChkbBilled->isEnabled() && u.ChkbBilled->isChecked());
        m_sale.setCurrency(text(u.CbCurrency));
        // The date is sent only to an open sale, the same rule as the date handler.
        if (m_sale.isOpen())
            m_sale.setSaleDate(u.DTPSaleDate->date());
        recorded = m_sale.validate();
    });
    // A refused sale stays on screen as the sale now has it, so it can be corrected.
    if (!recorded) {
        showLines();
        showTotals();
        return;
    }
    // The window stays on the sale just recorded; the next one needs "New".
    showRecorded(m_sale.recordedSaleRef(), m_sale.recordedReceiptNo());
}

// ---------------------------------------------------------------------------------------------
// Keys and focus

bool TFSales::eventFilter(QObject* watched, QEvent* event) {
    // Focus-out runs the exit of the field left; FocusIn on the transaction combo marks the
    // operation pending; Enter walks the line fields. Every event then also goes to the base
    // filter, except an Enter handled here.
    const Ui::SaleWindow& u = *m_ui;
    if (event->type() == QEvent::FocusOut) {
        // A focus change to a message box or a popup of the field itself is not leaving it.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Focus leaving for the field's own popup, or because another window became active, is not
        // treated as leaving the field.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
            if (watched == u.EdSalerContract || watched == u.EdContractNo)
                EdSalerContractExit(static_cast<QLineEdit*>(watched));
            else if (watched == u.CbSalerWH)
                CbSalerWHExit();
            else if (watched == u.CbProduct && text(u.CbProduct) != m_sale.product().code)
                CbProductExit();
            else if (watched == u.EdNetAmount)
                EdNetAmountExit();
            else if (watched == u.EdPaidAmount && u.EdPaidAmount->isEnabled())
                EdPaidAmountExit();
            else if (watched == u.EdSaleRef)
                EdSaleRefExit();
        }
    } else if (event->type() == QEvent::FocusIn && watched == u.CbSaleTrans) {
        // A transaction being chosen: the operation starts pending.
        m_ctx.guardedVoid(at("CbOperTypeEnter"), 0,
                          [&] { CodeLists::setCurrentCode(u.CbOperStatus, Code::Pending); });
    } else if (event->type() == QEvent::KeyPress) {
        // Only Return and Enter are handled; other keys go on to the field.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter takes the cashier through a line: product, first serial number, quantity;
            // Enter in the quantity stores the line.
            if (watched == u.CbProduct) {
                // The product is looked up first. Focus then goes to an empty serial field when
                // one is allowed, otherwise to the quantity.
                CbProductExit();
                if (u.Ed1stSN->isEnabled() && u.Ed1stSN->text().trimmed().isEmpty())
                    u.Ed1stSN->setFocus(Qt::TabFocusReason);
                else
                    u.EdSaleQty->setFocus(Qt::TabFocusReason);
                // Consuming Enter keeps it from reaching the dialog and the field.
                return true;
            }
            if (watched == u.Ed1stSN) {
                u.EdSaleQty->setFocus(Qt::TabFocusReason);
                // All of the quantity is selected so a new one replaces the old.
                u.EdSaleQty->selectAll();
                return true;
            }
            if (watched == u.EdSaleQty) {
                // Enter in the quantity stores the line; EdSaleQtyExit keeps focus there when the
                // line is refused.
                EdSaleQtyExit();
                return true;
            }
            if (watched == u.EdSaleRef) {
                // The reference is looked up, then focus moves to the line grid.
                EdSaleRefExit();
                u.DBGSaleDet->setFocus(Qt::TabFocusReason);
                return true;
            }
            if (watched == u.EdSalerContract || watched == u.EdContractNo ||
                watched == u.CbSalerWH) {
                // The focus move makes the field lose focus with TabFocusReason, so its focus-out
                // exit runs too.
                static_cast<QWidget*>(watched)->nextInFocusChain()->setFocus(Qt::TabFocusReason);
                return true;
            }
        }
    }
    // Everything not consumed above is passed on.
    return QDialog::eventFilter(watched, event);
}
