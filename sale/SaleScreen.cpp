/*
 * Drives one sale tab. It binds the tab's named controls, sizes them for a small screen, and turns
 * focus-outs, Enter presses and combo or button signals into calls on the SaleCore in m_sale, then
 * repaints fields and grids from it through m_display. SetNewSale starts a sale and fills its
 * lists. Line entry runs from product to first serial to quantity, and EdSaleQtyExit adds the
 * line. BtnSaleValidClick copies the payment fields into the sale and validates it, then starts
 * the next sale through the host or SetNewSale. Starting, cancelling, validating, adding or
 * removing lines and looking up a sale enter m_busy through SaleBusy, and they return without
 * effect when it cannot be entered.
 */
#include "SaleScreen.h"

#include "SaleLookups.h"
#include "core/AppContext.h"
#include "core/CodeLists.h"
#include "core/Failure.h"
#include "core/Messages.h"
#include "core/StoredCodes.h"
#include "core/ValueFormats.h"
#include "pricing/TaxDetailsWindow.h"
#include "stock/SerialNoWindow.h"
#include "stock/SerialRanges.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QKeySequence>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTableView>

namespace {

// Columns of the line grid.
enum LineColumn {
    // The order must match kLineColumns. LProduct is read back by DisplayTaxDet and
    // DisplaySNRange, and LColumnCount sizes the fallback line model.
    LProduct,
    LUnitPrice,
    LQuantity,
    LFirstSN,
    LGross,
    LTaxGroup,
    LTax,
    LDiscCode,
    LDiscAmount,
    LNet,
    LColumnCount
};

// What the tab's line grid shows, column by column.
const QVector<SaleDisplay::Column> kLineColumns = {
    SaleDisplay::Column::Product,     SaleDisplay::Column::UnitPrice, SaleDisplay::Column::Quantity,
    SaleDisplay::Column::FirstSerial, SaleDisplay::Column::Gross,     SaleDisplay::Column::TaxGroup,
    SaleDisplay::Column::Tax,         SaleDisplay::Column::DiscCode,  SaleDisplay::Column::Discount,
    SaleDisplay::Column::Net};

// Sets amounts and quantities flush right and vertically centred.
void rightAligned(std::initializer_list<QLineEdit*> fields) {
    for (QLineEdit* e : fields)
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

} // namespace

// Searches every descendant of the tab for an object name. A missing control throws Failure, so
// the constructor stops instead of keeping a null pointer.
template <class T> T* SaleScreen::find(const char* name) const {
    T* w = m_tab->findChild<T*>(QLatin1String(name));
    if (!w)
        throw Failure(QStringLiteral("The sale tab has no control %1").arg(QLatin1String(name)));
    return w;
}

// Requires every named control on the tab except the seller field, which may be named either
// EdSalerLogin or EdSalerContract.
SaleScreen::SaleScreen(AppContext& ctx, QWidget* tab, Host host)
    : QObject(tab)
    , m_ctx(ctx)
    , m_tab(tab)
    , m_host(std::move(host))
    , m_sale(ctx, m_host.className)
    , m_display(ctx) {
    // showModal is a plain member that can be reassigned; by default it blocks in exec() until the
    // dialog closes.
    showModal = [](QDialog& d) { d.exec(); };
    m_gbCustomer = find<QWidget>("GbCustomer");
    // EdSalerLogin is tried first without throwing, and only when it is absent is EdSalerContract
    // required.
    m_seller = m_tab->findChild<QLineEdit*>(QStringLiteral("EdSalerLogin"));
    if (!m_seller)
        m_seller = find<QLineEdit>("EdSalerContract");
    m_salerWH = find<QLineEdit>("edSalerWH");
    m_salerBin = find<QComboBox>("CbSalerBin");
    m_userPdk = find<QLineEdit>("EdUserPdk");
    m_saleRef = find<QLineEdit>("EdSaleRef");
    m_saleTrans = find<QComboBox>("CbSaleTrans");
    m_saleDate = find<QLineEdit>("EDSaleDate");
    m_contractNo = find<QLineEdit>("EdContractNo");
    m_contractDesc = find<QLineEdit>("EdContractDesc");
    m_client = find<QComboBox>("CbClient");
    m_cltName = find<QLineEdit>("EdCltName");
    m_cltAddr = find<QLineEdit>("EdCltAddr");
    m_product = find<QComboBox>("CbProduct");
    m_prodName = find<QLineEdit>("EdProdName");
    m_availQty = find<QLineEdit>("edAvailQty");
    m_tariff = find<QComboBox>("CbTariff");
    m_prodTaxGp = find<QLineEdit>("EdProdTaxGp");
    m_firstSN = find<QLineEdit>("Ed1stSN");
    m_saleQty = find<QLineEdit>("EdSaleQty");
    m_netAmount = find<QLineEdit>("EdNetAmount");
    m_unitPrice = find<QLineEdit>("EdUnitPrice");
    m_lineGrid = find<QTableView>("DBGSaleDet");
    m_stkIssueGroup = find<QGroupBox>("GBStkIssue");
    m_stockIssue = find<QComboBox>("CbStockIssue");
    m_transferGrid = find<QTableView>("DBGStkIssueDet");
    m_other = find<QWidget>("POther");
    m_payMode = find<QComboBox>("CbPayMode");
    m_currency = find<QComboBox>("CbCurrency");
    m_receiptNo = find<QLineEdit>("EdReceiptNo");
    m_profValidity = find<QLineEdit>("EdProfValidity");
    m_billed = find<QCheckBox>("ChkbBilled");
    m_note = find<QLineEdit>("EdNote");
    m_saleValid = find<QPushButton>("BtnSaleValid");
    m_grossAmt = find<QLineEdit>("EdSaleGrossAmt");
    m_discAmount = find<QLineEdit>("EdDiscAmount");
    m_taxAmount = find<QLineEdit>("EdTaxAmount");
    m_netToPay = find<QLineEdit>("EdNetToPay");
    m_balance = find<QLineEdit>("EdBalance");
    m_collectFees = find<QLineEdit>("EdCollectFees");
    m_paidAmount = find<QLineEdit>("EdPaidAmount");
    m_change = find<QLineEdit>("EdChange");
    m_delivered = find<QComboBox>("CBDelivered");
    // These seven amount fields are handed to m_display, in this order, by showTotals and
    // showPayment.
    m_totals = {m_grossAmt, m_taxAmount,   m_discAmount, m_netToPay,
                m_balance,  m_collectFees, m_change};

    // The grids keep the titled models the window gave them.
    m_lines = qobject_cast<QStandardItemModel*>(m_lineGrid->model());
    // The fallback model has LColumnCount (ten) untitled columns and is owned by the grid.
    if (!m_lines) {
        m_lines = new QStandardItemModel(0, LColumnCount, m_lineGrid);
        m_lineGrid->setModel(m_lines);
    }
    m_transfer = qobject_cast<QStandardItemModel*>(m_transferGrid->model());
    if (!m_transfer) {
        // The transfer fallback model has five columns.
        m_transfer = new QStandardItemModel(0, 5, m_transferGrid);
        m_transferGrid->setModel(m_transfer);
    }
    for (QTableView* grid : {m_lineGrid, m_transferGrid}) {
        // Rows are selected whole and one at a time and are never edited in place, because
        // currentRow and the transfer click work with a row index.
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
    }
    // The tariff and pay mode only display values that the product and the transaction set.
    m_tariff->setEnabled(false);
    m_payMode->setEnabled(false);
    // Read-only fields are shown, not visited: Tab goes from one field that takes input to the
    // next.
    for (QLineEdit* e :
         {m_saleDate, m_contractDesc, m_cltName, m_cltAddr, m_prodName, m_availQty, m_prodTaxGp,
          m_unitPrice, m_receiptNo, m_profValidity, m_grossAmt, m_discAmount, m_taxAmount,
          m_netToPay, m_balance, m_collectFees, m_change}) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    }
    rightAligned({m_availQty, m_saleQty, m_netAmount, m_unitPrice, m_grossAmt, m_discAmount,
                  m_taxAmount, m_netToPay, m_balance, m_collectFees, m_paidAmount, m_change});
    // Contract numbers longer than 10 characters cannot be typed.
    m_contractNo->setMaxLength(10);
    // The seller and customer rows are the widest: closer columns let them fit a 1024-pixel
    // screen.
    if (auto* grid = qobject_cast<QGridLayout*>(m_gbCustomer->layout()))
        grid->setHorizontalSpacing(3);
    // Codes, dates and serial numbers are shown whole.
    const QFontMetrics metrics(m_tab->font());
    const auto fit = [&](QWidget* w, const char* sample) {
        // Each field is at least as wide as its sample in the tab's font, plus 16 pixels of
        // margin; the 19-digit serial sample, for example, sets the width of the serial field.
        w->setMinimumWidth(metrics.horizontalAdvance(QLatin1String(sample)) + 16);
    };
    fit(m_saleDate, "0000/00/00");
    fit(m_firstSN, "8923701000010450000");
    fit(m_salerWH, "00000000");
    // A list keeps room for its arrow instead of the margins of a field.
    m_salerBin->setMinimumWidth(metrics.horizontalAdvance(QLatin1String("COUNTER")) + 10 +
                                m_salerBin->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    fit(m_userPdk, "000000");
    fit(m_saleRef, "0000000");
    // Long captions take two lines rather than widen the tab.
    for (const char* name : {"LbProfValidity", "LbCollectFees", "LbNetToPay"}) {
        // Captions missing from the tab are skipped rather than treated as a failure.
        if (auto* label = m_tab->findChild<QLabel*>(QLatin1String(name)))
            label->setWordWrap(true);
    }
    // Lists as wide as the layout gives them, not as their longest item: the tab fits a small
    // screen.
    for (QComboBox* c : m_tab->findChildren<QComboBox*>()) {
        // Six characters is the least each combo asks for; the layout may give it more room.
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        c->setMinimumContentsLength(6);
    }

    // Leaving a field runs its exit; Enter moves on.
    for (QObject* o : std::initializer_list<QObject*>{m_seller, m_salerWH, m_contractNo, m_client,
                                                      m_product, m_firstSN, m_saleQty, m_netAmount,
                                                      m_paidAmount, m_saleRef})
        o->installEventFilter(this);
    // The paydesk is passed to the sale on every keystroke, not on leaving the field.
    connect(m_userPdk, &QLineEdit::textChanged, this, [this] { EdUserPdkChange(); });
    // The client follows every text change, and on a till CbClientChange also runs when the combo
    // loses focus.
    connect(m_client, &QComboBox::currentTextChanged, this, [this] { CbClientChange(); });
    // textActivated fires only when the user chooses an entry, so setting the text from code
    // through setComboText does not run the transaction change again; the stock issue works the
    // same way.
    connect(m_saleTrans, &QComboBox::textActivated, this, [this] { CbSaleTransChange(); });
    connect(m_stockIssue, &QComboBox::textActivated, this, [this] { CbStockIssueChange(); });
    // Bin changes go straight to the sale. showSellerAndCustomer blocks this signal while it
    // refills the list.
    connect(m_salerBin, &QComboBox::currentTextChanged, this,
            [this](const QString& bin) { m_sale.setBin(bin); });
    // textEdited fires only on typing, so clearing or setting the paid field from code does not
    // recompute the payment.
    connect(m_paidAmount, &QLineEdit::textEdited, this, [this] { EdPaidAmountChange(); });
    connect(m_transferGrid, &QTableView::clicked, this,
            [this](const QModelIndex& index) { DBGStkIssueDetCellClick(index.row()); });
    // F12 validates the sale just as a click does.
    m_saleValid->setShortcut(QKeySequence(Qt::Key_F12));
    connect(m_saleValid, &QPushButton::clicked, this, [this] { BtnSaleValidClick(); });
}

SaleScreen::~SaleScreen() = default;

// Names guarded operations as the host's class name, a dot, and the operation.
QString SaleScreen::at(const char* operation) const {
    return m_host.className + QLatin1Char('.') + QLatin1String(operation);
}

QString SaleScreen::text(const QComboBox* c) const {
    return c->currentText().trimmed();
}

QString SaleScreen::money(double value) const {
    return m_display.money(value);
}

double SaleScreen::amountOf(const QString& text) const {
    return m_display.amountOf(text);
}

// On a till with a sale status bar the text replaces the bar's message, even when the text is
// empty. Elsewhere only a non-empty text opens a message prompt.
void SaleScreen::showStockMessage(const QString& text) {
    if (m_ctx.isTillane() && m_host.saleStatusBar)
        m_host.saleStatusBar->showMessage(text);
    else if (!text.isEmpty())
        m_ctx.prompt().message(text);
}

int SaleScreen::currentRow() const {
    return SaleDisplay::currentRow(m_lineGrid, m_lines);
}

bool SaleScreen::eventFilter(QObject* watched, QEvent* event) {
    // Returns true only for the Enter presses it handles, so every other event, focus-outs
    // included, still reaches the field.
    if (event->type() == QEvent::FocusOut) {
        // A focus change to a message box or a popup of the field itself is not leaving it.
        auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Only a focus-out for another reason, such as Tab or a mouse click, runs the field's exit
        // handler.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
            // The seller and the contract share one exit, which tells them apart by the watched
            // object. The client's exit runs on focus-out only on a till. The product is looked up
            // again only when its text differs from the sale's current product code.
            if (watched == m_seller || watched == m_contractNo)
                EdSalerContractExit(static_cast<QLineEdit*>(watched));
            else if (watched == m_salerWH)
                edSalerWHExit();
            else if (watched == m_client && m_ctx.isTillane())
                CbClientChange();
            else if (watched == m_product && text(m_product) != m_sale.product().code)
                CbProductExit();
            else if (watched == m_netAmount)
                EdNetAmountExit();
            else if (watched == m_paidAmount)
                EdPaidAmountExit();
            else if (watched == m_saleRef)
                EdSaleRefExit();
        }
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter takes the cashier through a line: product, first serial number (scanned),
            // quantity; Enter in the quantity stores the line.
            if (watched == m_product) {
                // The product is looked up before focus moves, so the serial field's enabled state
                // is up to date. An enabled, empty serial field takes focus; otherwise the
                // quantity does.
                CbProductExit();
                if (m_firstSN->isEnabled() && m_firstSN->text().trimmed().isEmpty())
                    m_firstSN->setFocus(Qt::TabFocusReason);
                else
                    m_saleQty->setFocus(Qt::TabFocusReason);
                m_saleQty->selectAll();
                // Returning true consumes the Enter, so the widget does not also act on it.
                return true;
            }
            if (watched == m_firstSN) {
                m_saleQty->setFocus(Qt::TabFocusReason);
                m_saleQty->selectAll();
                return true;
            }
            if (watched == m_saleQty) {
                // Enter in the quantity stores the line. Leaving the quantity by focus adds
                // nothing, because it has no focus-out branch.
                EdSaleQtyExit();
                return true;
            }
            if (watched == m_saleRef) {
                EdSaleRefExit();
                // After a looked-up reference, focus moves to the line grid.
                m_lineGrid->setFocus(Qt::TabFocusReason);
                return true;
            }
            if (watched == m_seller || watched == m_contractNo || watched == m_salerWH) {
                // Enter acts as Tab here, and the focus-out that follows runs the field's exit.
                static_cast<QWidget*>(watched)->nextInFocusChain()->setFocus(Qt::TabFocusReason);
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Start, seller, customer, transaction

void SaleScreen::fillLists() {
    // Each call builds a fresh SaleLookups over the context.
    SaleLookups lookups(m_ctx);
    CodeLists::setItems(m_saleTrans, lookups.transactionList());
    CodeLists::setItems(m_product, lookups.productList());
    CodeLists::setItems(m_tariff, lookups.tariffList());
    // Nothing chosen: the first scan fills the product.
    m_product->setCurrentIndex(-1);
    m_product->setEditText(QString());
    m_tariff->setCurrentIndex(-1);
}

void SaleScreen::SetNewSale() {
    m_ctx.guardedVoid(at("SetNewSale"), 0, [&] {
        // Nothing changes if another busy operation is running or if the current sale cannot be
        // left.
        SaleBusy busy(m_busy);
        if (!busy.entered() || !m_sale.leave())
            return;
        // The screen is cleared before start(), so a failed start still leaves empty fields.
        InitSale();
        const bool started = m_sale.start();
        if (started)
            fillLists();
        // Without a sale nothing can be entered; tool button 0 tries again.
        m_gbCustomer->setEnabled(started);
        m_other->setEnabled(started);
        m_saleTrans->setEnabled(started);
        // The reference shows the new sale's TransID, but it stays disabled until SaleQuery
        // enables it.
        m_saleRef->setText(started ? QString::number(m_sale.TransID()) : QString());
        m_saleRef->setEnabled(false);
        m_saleValid->setEnabled(true);
        m_contractNo->setEnabled(true);
        if (!started)
            return;
        showSellerAndCustomer();
        DisplaySaleTypeDetail(m_sale.transactionSaleType());
        showLines();
        showTotals();
        m_delivered->setEnabled(true);
        // Delivered defaults to its second entry when there are at least two, otherwise to the
        // first; with three entries, for example, index 1 is chosen.
        m_delivered->setCurrentIndex(m_delivered->count() > 1 ? 1 : 0);
        m_product->setFocus();
    });
}

void SaleScreen::InitSale() {
    m_ctx.guardedVoid(at("InitSale"), 0, [&] {
        m_client->clear();
        m_client->setEditText(QString());
        // The date shows today in ISO form until a recorded sale with a valid date is displayed.
        m_saleDate->setText(ValueFormats(m_ctx).DateToISOStr(m_ctx.clock().today()));
        m_product->setCurrentIndex(-1);
        m_product->setEditText(QString());
        m_prodName->clear();
        m_tariff->setCurrentIndex(-1);
        m_unitPrice->clear();
        m_prodTaxGp->clear();
        m_availQty->setText(QStringLiteral("0"));
        m_firstSN->setEnabled(true);
        m_firstSN->clear();
        m_saleQty->setEnabled(true);
        m_saleQty->clear();
        m_netAmount->clear();
        // The currency returns to the base currency for each sale.
        CodeLists::setComboText(m_currency, m_ctx.values().BaseCurr);
        m_billed->setEnabled(true);
        m_billed->setChecked(false);
        m_profValidity->setText(QStringLiteral("0"));
        m_receiptNo->clear();
        m_note->clear();
        m_paidAmount->setText(QStringLiteral("0"));
        m_change->setText(money(0));
        m_stockIssue->setEnabled(true);
        // Both grids lose every row, but their columns and titles stay.
        m_lines->removeRows(0, m_lines->rowCount());
        m_transfer->removeRows(0, m_transfer->rowCount());
        if (m_host.saleStatusBar)
            m_host.saleStatusBar->clearMessage();
    });
}

void SaleScreen::showSellerAndCustomer() {
    // Repaints the seller, customer and transaction fields from the sale. The list refills run
    // with signals blocked, so they do not echo back into setBin or CbClientChange.
    const SaleCore& s = m_sale;
    m_seller->setText(s.seller());
    m_salerWH->setText(s.warehouse());
    {
        const QSignalBlocker quiet(m_salerBin);
        CodeLists::setItems(m_salerBin, s.bins());
        CodeLists::setComboText(m_salerBin, s.bin());
    }
    // A bin the sale holds that is not in the list is appended and selected, so the screen never
    // shows a bin other than the sale's. Signals are live at this point, so setBin receives the
    // bin the sale already has.
    if (m_salerBin->currentText() != s.bin() && !s.bin().isEmpty()) {
        m_salerBin->addItem(s.bin());
        m_salerBin->setCurrentIndex(m_salerBin->count() - 1);
    }
    m_userPdk->setText(s.CurrentPaydesk());
    {
        const QSignalBlocker quiet(m_stockIssue);
        CodeLists::setItems(m_stockIssue, s.stockIssues());
        CodeLists::setComboText(m_stockIssue, s.stockIssue());
        // An empty stock issue, like an empty client below, leaves nothing selected instead of the
        // list's first entry.
        if (s.stockIssue().isEmpty())
            m_stockIssue->setCurrentIndex(-1);
    }
    m_contractNo->setText(s.customer());
    m_contractDesc->setText(s.customerName());
    {
        const QSignalBlocker quiet(m_client);
        CodeLists::setItems(m_client, s.clients());
        CodeLists::setComboText(m_client, s.client());
        if (s.client().isEmpty())
            m_client->setCurrentIndex(-1);
    }
    m_cltName->setText(s.clientName());
    m_cltAddr->setText(s.clientAddress());
    CodeLists::setComboText(m_saleTrans, s.saleTransaction());
    CodeLists::setComboText(m_payMode, s.payMode());
}

// A seller or contract the sale refuses is cleared from its field. Either way the whole block is
// repainted, which also refreshes the customer name, clients and bins.
void SaleScreen::EdSalerContractExit(QLineEdit* sender) {
    m_ctx.guardedVoid(at("EdSalerContractExit"), 0, [&] {
        if (sender == m_seller) {
            if (!m_sale.setSeller(sender->text()))
                sender->clear();
        } else if (sender == m_contractNo) {
            if (!m_sale.setCustomer(sender->text()))
                sender->clear();
        } else {
            // Any other sender is ignored, with no repaint.
            return;
        }
        showSellerAndCustomer();
    });
}

void SaleScreen::edSalerWHExit() {
    // The warehouse is passed without checking a result; the repaint shows whatever the sale kept.
    m_sale.setWarehouse(m_salerWH->text());
    showSellerAndCustomer();
}

void SaleScreen::EdUserPdkChange() {
    m_sale.setPaydesk(m_userPdk->text());
}

void SaleScreen::CbClientChange() {
    // Skipped when the client is unchanged and its name is already loaded, so a till's focus-out
    // does not repeat the lookup. An unchanged client without a name is looked up again.
    if (text(m_client) == m_sale.client() && !m_sale.clientName().isEmpty())
        return;
    m_sale.setClient(text(m_client));
    m_cltName->setText(m_sale.clientName());
    m_cltAddr->setText(m_sale.clientAddress());
}

void SaleScreen::CbSaleTransChange() {
    m_ctx.guardedVoid(at("CbSaleTransChange"), 0, [&] {
        if (!m_sale.setTransaction(text(m_saleTrans))) {
            // Refused: the transaction in force stays on the screen.
            CodeLists::setComboText(m_saleTrans, m_sale.saleTransaction());
            m_saleTrans->setFocus();
            return;
        }
        // An accepted transaction brings its pay mode and decides which fields its sale type uses.
        CodeLists::setComboText(m_payMode, m_sale.payMode());
        DisplaySaleTypeDetail(m_sale.transactionSaleType());
        showTotals();
    });
}

// Cash, indirect and proforma sales take lines, while debit notes and deposits take only a net
// amount. Any other code leaves the screen as it was. The work is guarded under the name
// CbOperTypeChange.
void SaleScreen::DisplaySaleTypeDetail(const QString& code) {
    m_ctx.guardedVoid(at("CbOperTypeChange"), 0, [&] {
        const bool cash = code == Code::InvCashSale;
        const bool indirect = code == Code::InvIndirectSale;
        const bool proforma = code == Code::InvProforma;
        const bool amountOnly = code == Code::InvDebitNote || code == Code::InvDeposit;
        if (!cash && !indirect && !proforma && !amountOnly)
            return;
        const bool lines = cash || indirect || proforma;
        m_stkIssueGroup->setEnabled(indirect);
        // The transfer panel only for the sale that takes from a transfer: the lines get its room.
        m_stkIssueGroup->setVisible(indirect);
        // Only a cash sale enables the product here; other types leave it as it was.
        if (cash)
            m_product->setEnabled(true);
        m_salerWH->setEnabled(cash || proforma);
        m_salerBin->setEnabled(cash || proforma);
        m_delivered->setEnabled(cash);
        // A proforma keeps its delivered choice while disabled, and the other non-cash types clear
        // it.
        if (!cash && !proforma)
            m_delivered->setCurrentIndex(-1);
        m_billed->setEnabled(cash);
        m_firstSN->setEnabled(lines);
        m_saleQty->setEnabled(lines);
        m_netAmount->setEnabled(amountOnly);
        m_paidAmount->setEnabled(!proforma);
        // A deposit starts with a paid amount of zero.
        if (code == Code::InvDeposit)
            m_paidAmount->setText(QStringLiteral("0"));
        if (indirect)
            m_stockIssue->setFocus();
        else if (code == Code::InvDebitNote)
            m_paidAmount->setFocus();
    });
}

void SaleScreen::DisplaySaleDetail() {
    m_ctx.guardedVoid(at("DisplaySaleDetail"), 0, [&] {
        // reload() refreshes the sale's state first, and the grid is then redrawn from it.
        m_sale.reload();
        showLines();
    });
}

void SaleScreen::showLines() {
    m_display.showLines(m_sale, m_lineGrid, m_lines, kLineColumns);
}

void SaleScreen::ProcessSaleCancel() {
    m_ctx.guardedVoid(at("ProcessSaleCancel"), 0, [&] {
        SaleBusy busy(m_busy);
        if (!busy.entered() || !m_sale.cancel())
            return;
        InitSale();
        showTotals();
    });
    // Runs outside the guard and after m_busy is released. The next sale starts whenever isOpen()
    // is false, whatever cancel() returned.
    if (!m_sale.isOpen()) {
        if (m_host.startNewSale)
            m_host.startNewSale();
        else
            SetNewSale();
    }
}

void SaleScreen::BtnSaleValidClick() {
    // recorded stays false when the guarded block returns early, so a busy or refused validation
    // only redraws the screen.
    bool recorded = false;
    m_ctx.guardedVoid(at("BtnSaleValidClick"), 0, [&] {
        SaleBusy busy(m_busy);
        if (!busy.entered())
            return;
        // Screen values are pushed into the sale just before validate(). The delivered code counts
        // only while its list is enabled, and billing only while its box is enabled and checked.
        m_sale.setPaidAmount(amountOf(m_paidAmount->text()));
        m_sale.setNote(m_note->text().trimmed());
        m_sale.setDelivered(m_delivered->isEnabled() ? CodeLists::currentCode(m_delivered)
                                                     : QString());
        m_sale.setBillNow(m_billed->isEnabled() && m_billed->isChecked());
        m_sale.setCurrency(text(m_currency));
        recorded = m_sale.validate();
    });
    // A refused validation keeps what was entered and redraws the lines and totals.
    if (!recorded) {
        showLines();
        showTotals();
        return;
    }
    m_billed->setChecked(false);
    m_note->clear();
    m_paidAmount->clear();
    m_saleValid->setEnabled(true);
    m_contractNo->setEnabled(true);
    m_shownRef.clear();
    if (m_host.startNewSale)
        m_host.startNewSale();
    else
        SetNewSale();
}

bool SaleScreen::LeaveSale() {
    return m_sale.leave();
}

// Only when the current sale can be left is the screen cleared and the reference made editable and
// focused; Enter or leaving that field then runs EdSaleRefExit.
void SaleScreen::SaleQuery() {
    if (!m_sale.leave())
        return;
    InitSale();
    showTotals();
    m_shownRef.clear();
    m_saleRef->clear();
    m_saleRef->setEnabled(true);
    m_saleRef->setReadOnly(false);
    m_saleRef->setFocus();
}

void SaleScreen::EdSaleRefExit() {
    // Nothing is looked up when referenceToLookUp returns an empty text.
    const QString typed = SaleDisplay::referenceToLookUp(m_saleRef, m_shownRef);
    if (typed.isEmpty())
        return;
    m_ctx.guardedVoid(at("EdSaleRefExit"), 0, [&] {
        SaleBusy busy(m_busy);
        if (!busy.entered())
            return;
        // lookUp's outcome is not checked; DisplaySale paints whatever the sale now holds.
        m_sale.lookUp(typed);
        DisplaySale();
    });
}

// The displayed recorded sale: its customer, amounts and lines; only what it still takes (a
// delivery, a payment) can be changed.
void SaleScreen::DisplaySale() {
    // The contract and transaction are always disabled. Payment and the other panel follow
    // saved.payable. Delivery is enabled only for a shown cash sale that is still deliverable, and
    // validation only when canSaveDisplayed() allows it.
    const SaleCore::Saved& saved = m_sale.saved();
    m_contractNo->setText(m_sale.customer());
    showSellerAndCustomer();
    m_note->setText(saved.shown ? m_sale.note() : QString());
    showLines();
    showTotals();
    m_paidAmount->clear();
    m_paidAmount->setEnabled(saved.payable);
    m_other->setEnabled(saved.payable);
    // Delivered shows the saved choice only for a shown cash sale; otherwise nothing is selected.
    const bool cash = saved.shown && m_sale.CurrentSaleType() == Code::CashSale;
    if (cash)
        CodeLists::setCurrentCode(m_delivered, saved.delivered);
    else
        m_delivered->setCurrentIndex(-1);
    m_delivered->setEnabled(cash && saved.deliverable);
    // An invalid saved date keeps the date already on screen.
    if (saved.date.isValid())
        m_saleDate->setText(m_ctx.formats().DateToISOStr(saved.date));
    m_saleValid->setEnabled(m_sale.canSaveDisplayed());
    m_contractNo->setEnabled(false);
    m_saleTrans->setEnabled(false);
}

// ---------------------------------------------------------------------------------------------
// Lines

void SaleScreen::showProduct(const SaleCore::Product& p) {
    // Nothing of the previous product stays on the screen.
    m_prodName->setText(p.name);
    // The product name also becomes the combo's tooltip.
    m_product->setToolTip(p.name);
    CodeLists::setComboText(m_tariff, p.tariff);
    // A tariff not among the list's entries is appended and selected, and an empty tariff leaves
    // nothing selected.
    if (!p.tariff.isEmpty() && m_tariff->currentText() != p.tariff) {
        m_tariff->addItem(p.tariff);
        m_tariff->setCurrentIndex(m_tariff->count() - 1);
    }
    if (p.tariff.isEmpty())
        m_tariff->setCurrentIndex(-1);
    m_prodTaxGp->setText(p.taxGroup);
    // The unit price is cleared here; EdSaleQtyExit fills it after a line is added.
    m_unitPrice->clear();
    // Availability shows with no decimals, so 12.6 shows as 13, and an unknown product shows 0.
    m_availQty->setText(p.known ? QString::number(p.available, 'f', 0) : QStringLiteral("0"));
    // The serial field is enabled only for a serialized product outside proforma mode.
    m_firstSN->setEnabled(p.serialized && !m_sale.ProformaMode());
    m_firstSN->setText(p.firstSerial);
    // The bar is cleared first, so an earlier stock message never stays on screen.
    if (m_host.saleStatusBar)
        m_host.saleStatusBar->clearMessage();
    if (p.known && !p.stockMessage.isEmpty())
        showStockMessage(p.stockMessage);
}

void SaleScreen::CbProductExit() {
    const QString product = text(m_product);
    // An empty product combo is not looked up.
    if (product.isEmpty())
        return;
    showProduct(m_sale.showProduct(product));
}

void SaleScreen::CbStockIssueChange() {
    m_ctx.guardedVoid(at("CbStockIssueChange"), 0, [&] {
        // The chosen stock issue goes to the sale, and the transfer grid is redrawn from it.
        m_sale.chooseTransfer(text(m_stockIssue));
        showTransfer();
    });
}

void SaleScreen::showTransfer() {
    m_display.showTransfer(m_sale, m_transfer);
    // The stock-issue list is disabled once the sale reports it locked.
    m_stockIssue->setEnabled(!m_sale.stockIssueLocked());
    // While the transfer has lines, the sale's warehouse and bin are shown, and a bin missing from
    // the list is appended.
    if (!m_sale.transferLines().isEmpty()) {
        m_salerWH->setText(m_sale.warehouse());
        CodeLists::setComboText(m_salerBin, m_sale.bin());
        if (m_salerBin->currentText() != m_sale.bin()) {
            m_salerBin->addItem(m_sale.bin());
            m_salerBin->setCurrentIndex(m_salerBin->count() - 1);
        }
    }
}

void SaleScreen::DBGStkIssueDetCellClick(int row) {
    // The clicked transfer row becomes the current product, and its fields fill the product area.
    const SaleCore::Product p = m_sale.takeTransferLine(row);
    CodeLists::setComboText(m_product, p.code);
    showProduct(p);
}

void SaleScreen::EdSaleQtyExit() {
    m_ctx.guardedVoid(at("EdSaleQtyExit"), 0, [&] {
        SaleBusy busy(m_busy);
        // No line is added while busy or when no sale is open.
        if (!busy.entered() || !m_sale.isOpen())
            return;
        // A product typed and never left is looked up first.
        if (text(m_product) != m_sale.product().code)
            CbProductExit();
        // addLine receives the raw quantity and serial text. The grid, the totals and, for an
        // indirect sale, the transfer panel are redrawn whether it succeeded or not.
        const bool added = m_sale.addLine(m_saleQty->text(), m_firstSN->text());
        showLines();
        showTotals();
        if (m_sale.CurrentSaleType() == Code::IndirectSale)
            showTransfer();
        if (!added)
            return; // the fields keep what was typed
        // On success the quantity and net are cleared, the product fields are refreshed from the
        // sale, and the added line's unit price is shown.
        m_saleQty->clear();
        m_netAmount->clear();
        showProduct(m_sale.product());
        m_unitPrice->setText(money(m_sale.lastUnitPrice()));
        nextLine();
    });
}

void SaleScreen::nextLine() {
    // The next scan replaces the product code.
    m_product->setFocus(Qt::TabFocusReason);
    // lineEdit() is null for a combo that is not editable.
    if (m_product->lineEdit())
        m_product->lineEdit()->selectAll();
}

void SaleScreen::UpdateSaleCumul() {
    // Reloads the sale before showing its totals.
    m_sale.reload();
    showTotals();
}

void SaleScreen::showTotals() {
    m_display.showTotals(m_sale, m_totals);
}

void SaleScreen::showPayment() {
    m_display.showPayment(m_sale, m_totals);
}

void SaleScreen::EdNetAmountExit() {
    // Only DisplaySaleTypeDetail enables this field, and it does so only for debit notes and
    // deposits.
    if (!m_netAmount->isEnabled())
        return;
    m_sale.setNetAmount(amountOf(m_netAmount->text()));
    showTotals();
    m_lineGrid->setFocus();
}

void SaleScreen::EdPaidAmountChange() {
    // Each typed change recomputes only the payment figures; the full totals wait until the field
    // is left.
    m_sale.setPaidAmount(amountOf(m_paidAmount->text()));
    showPayment();
}

void SaleScreen::EdPaidAmountExit() {
    // An empty paid field is left alone on exit.
    if (m_paidAmount->text().trimmed().isEmpty())
        return;
    m_sale.setPaidAmount(amountOf(m_paidAmount->text()));
    m_sale.paidAmountLeft();
    showTotals();
}

void SaleScreen::RemoveSaleItem() {
    m_ctx.guardedVoid(at("RemoveSaleItem"), 0, [&] {
        SaleBusy busy(m_busy);
        if (!busy.entered())
            return;
        // Removes the selected row, then redraws as after adding a line. The product fields
        // refresh only while the sale still has a product code.
        m_sale.removeLine(currentRow());
        showLines();
        showTotals();
        if (m_sale.CurrentSaleType() == Code::IndirectSale)
            showTransfer();
        if (!m_sale.product().code.isEmpty())
            showProduct(m_sale.product());
    });
}

void SaleScreen::DisplayTaxDet() {
    m_ctx.guardedVoid(at("DisplayTaxDet"), 0, [&] {
        const int row = currentRow();
        // With no selected row, no window opens.
        if (row < 0)
            return;
        TFTaxDet window(m_ctx, m_tab->window());
        window.SaleType = m_sale.CurrentSaleType();
        window.TransID = m_sale.TransID();
        // The product code is read from the LProduct column of the selected row.
        window.ProductCode = m_lines->item(row, LProduct)->text();
        // Mode is 0 while the sale mode is dsInsert and 1 otherwise.
        window.Mode = m_sale.SaleMode() == QLatin1String("dsInsert") ? 0 : 1;
        showModal(window);
    });
}

void SaleScreen::DisplaySNRange() {
    m_ctx.guardedVoid(at("DisplaySNRange"), 0, [&] {
        const int row = currentRow();
        if (row < 0)
            return;
        const QString product = m_lines->item(row, LProduct)->text();
        // A product without serial numbers gets a message instead of the serial window.
        if (!SerialRanges(m_ctx).IsSerializedProd(product)) {
            m_ctx.prompt().message(Msg::text(Msg::ProductNotSerialized));
            return;
        }
        TFSerialNo window(m_ctx, m_tab->window());
        window.OperType = m_sale.CurrentSaleType();
        window.TransID = m_sale.TransID();
        // The serial window also learns whether the sale is billed.
        window.Billed = m_sale.SaleBilled();
        window.ProductCode = product;
        window.Mode = m_sale.SaleMode() == QLatin1String("dsInsert") ? 0 : 1;
        showModal(window);
    });
}
