#include "SaleScreen.h"

#include "SaleLookups.h"
#include "access/AccessControl.h"
#include "core/AppContext.h"
#include "core/CodeLists.h"
#include "core/Failure.h"
#include "core/Messages.h"
#include "core/ParamsFile.h"
#include "core/ValueFormats.h"
#include "core/StoredCodes.h"
#include "data/Db.h"
#include "data/Numbering.h"
#include "data/ReferenceLists.h"
#include "payments/CollectionFees.h"
#include "pricing/Pricing.h"
#include "pricing/TaxDetailsWindow.h"
#include "pricing/Taxes.h"
#include "refdata/RefDataCache.h"
#include "stock/SerialNoWindow.h"
#include "stock/SerialRanges.h"
#include "stock/StockMovements.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTableView>

namespace {

// Columns of the line grid and the field each shows.
const char* const kLineColumns[] = {"ProductCode", "UnitPrice", "Quantity",  "FstSerialNo",
                                    "GrossAmount", "TaxGroup",  "TaxAmount", "DiscCode",
                                    "DiscAmount",  "NetAmount"};
constexpr int kLineColumnCount = int(std::size(kLineColumns));
enum LineColumn {
    LProduct,
    LUnitPrice,
    LQuantity,
    LFirstSN,
    LGross,
    LTaxGroup,
    LTax,
    LDiscCode,
    LDiscAmount,
    LNet
};

// The transfer grid shows product, quantity, selected, declared, returned; the rest of the
// transfer line rides along in data roles of the first cell.
enum TransferRole { RoleTariff = Qt::UserRole + 1, RoleTaxGroup };

// Thrown inside a line's transaction when a step refused or failed: the step has already told
// the user or written the log, and everything of the line is rolled back.
struct LineAbandoned {};

// Re-entry guard: a second click or a focus change while an operation runs does nothing.
class Busy {
public:
    explicit Busy(bool& flag)
        : m_flag(flag)
        , m_entered(!flag) {
        m_flag = true;
    }
    ~Busy() {
        if (m_entered)
            m_flag = false;
    }
    bool entered() const { return m_entered; }

private:
    bool& m_flag;
    bool m_entered;
};

} // namespace

template <class T> T* SaleScreen::find(const char* name) const {
    T* w = m_tab->findChild<T*>(QLatin1String(name));
    if (!w)
        throw Failure(QStringLiteral("The sale tab has no control %1").arg(QLatin1String(name)));
    return w;
}

SaleScreen::SaleScreen(AppContext& ctx, QWidget* tab, Host host)
    : QObject(tab)
    , m_ctx(ctx)
    , m_tab(tab)
    , m_host(std::move(host)) {
    showModal = [](QDialog& d) { d.exec(); };
    m_gbCustomer = find<QWidget>("GbCustomer");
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
    m_grossAmt = find<QLineEdit>("EdSaleGrossAmt");
    m_discAmount = find<QLineEdit>("EdDiscAmount");
    m_taxAmount = find<QLineEdit>("EdTaxAmount");
    m_netToPay = find<QLineEdit>("EdNetToPay");
    m_balance = find<QLineEdit>("EdBalance");
    m_collectFees = find<QLineEdit>("EdCollectFees");
    m_paidAmount = find<QLineEdit>("EdPaidAmount");
    m_change = find<QLineEdit>("EdChange");
    m_delivered = find<QComboBox>("CBDelivered");

    // The grids keep the titled models the window gave them.
    m_lines = qobject_cast<QStandardItemModel*>(m_lineGrid->model());
    if (!m_lines) {
        m_lines = new QStandardItemModel(0, kLineColumnCount, m_lineGrid);
        m_lineGrid->setModel(m_lines);
    }
    m_transfer = qobject_cast<QStandardItemModel*>(m_transferGrid->model());
    if (!m_transfer) {
        m_transfer = new QStandardItemModel(0, 5, m_transferGrid);
        m_transferGrid->setModel(m_transfer);
    }
    m_lineGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lineGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_lineGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_transferGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_transferGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_transferGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tariff->setEnabled(false);
    m_payMode->setEnabled(false);
    for (QLineEdit* e : {m_saleDate, m_contractDesc, m_cltName, m_cltAddr, m_availQty, m_prodTaxGp,
                         m_unitPrice, m_receiptNo, m_profValidity, m_grossAmt, m_discAmount,
                         m_taxAmount, m_netToPay, m_balance, m_collectFees, m_change})
        e->setReadOnly(true);
    m_contractNo->setMaxLength(10);

    // Leaving a field runs its exit; Enter moves on.
    for (QObject* o :
         std::initializer_list<QObject*>{m_seller, m_salerWH, m_contractNo, m_client, m_product,
                                         m_saleQty, m_netAmount, m_paidAmount, m_saleRef})
        o->installEventFilter(this);
    connect(m_userPdk, &QLineEdit::textChanged, this, [this] { EdUserPdkChange(); });
    connect(m_client, &QComboBox::currentTextChanged, this, [this] { CbClientChange(); });
    connect(m_saleTrans, &QComboBox::textActivated, this, [this] { CbSaleTransChange(); });
    connect(m_stockIssue, &QComboBox::textActivated, this, [this] { CbStockIssueChange(); });
    connect(m_paidAmount, &QLineEdit::textEdited, this, [this] { EdPaidAmountChange(); });
    connect(m_transferGrid, &QTableView::clicked, this,
            [this](const QModelIndex& index) { DBGStkIssueDetCellClick(index.row()); });
}

SaleScreen::~SaleScreen() = default;

bool SaleScreen::isTillane() const {
    return m_ctx.isTillane();
}

QString SaleScreen::at(const char* operation) const {
    return m_host.className + QLatin1Char('.') + QLatin1String(operation);
}

QString SaleScreen::text(const QComboBox* c) const {
    return c->currentText().trimmed();
}

double SaleScreen::amountOf(const QString& text) const {
    QString t = text.trimmed();
    t.replace(m_ctx.regional().decimalSeparator, QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? v : 0.0;
}

QString SaleScreen::plain(double value) const {
    QString t = ValueFormats::generalText(value);
    t.replace(QLatin1Char('.'), m_ctx.regional().decimalSeparator);
    return t;
}

QString SaleScreen::fixed(double value) const {
    return ValueFormats::fixedText(value, m_ctx.values().DecimalDigits,
                                   m_ctx.regional().decimalSeparator);
}

void SaleScreen::showStockMessage(const QString& text) {
    if (isTillane() && m_host.saleStatusBar)
        m_host.saleStatusBar->showMessage(text);
    else
        m_ctx.prompt().message(text);
}

bool SaleScreen::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        // A focus change to a message box or a popup of the field itself is not leaving it.
        auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
            if (watched == m_seller || watched == m_contractNo)
                EdSalerContractExit(static_cast<QLineEdit*>(watched));
            else if (watched == m_salerWH)
                edSalerWHExit();
            else if (watched == m_client && isTillane())
                CbClientChange();
            else if (watched == m_product)
                CbProductExit();
            else if (watched == m_saleQty && !m_saleQty->text().isEmpty())
                EdSaleQtyExit();
            else if (watched == m_netAmount)
                EdNetAmountExit();
            else if (watched == m_paidAmount)
                EdPaidAmountExit();
        }
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == m_saleQty) {
                m_paidAmount->setFocus(Qt::TabFocusReason);
                return true;
            }
            if (watched == m_saleRef) {
                m_lineGrid->setFocus(Qt::TabFocusReason);
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Start, seller, customer, transaction

void SaleScreen::fillProducts() {
    m_product->clear();
    if (isTillane() && m_ctx.posCache() && m_ctx.posCache()->isLoaded()) {
        m_ctx.posCache()->fillCombo(QStringLiteral("ProductsCDS"), QStringLiteral("ProdCode"),
                                    m_product);
        return;
    }
    CodeLists::setItems(m_product,
                        ReferenceLists(m_ctx).FillComboWithDataSet(
                            QStringLiteral("SELECT ProdCode FROM Products ORDER BY ProdCode"), {},
                            QStringLiteral("ProdCode")));
}

void SaleScreen::SetNewSale() {
    m_ctx.guardedVoid(at("SetNewSale"), 0, [&] {
        SaleMode = QStringLiteral("dsInsert");
        m_saleTrans->setEnabled(true);
        ReferenceLists refs(m_ctx);
        CodeLists::setItems(
            m_saleTrans, refs.FillComboWithDataSet(
                             QStringLiteral("SELECT Description FROM Sales_Transact ORDER BY Numb"),
                             {}, QStringLiteral("Description")));
        fillProducts();
        CodeLists::setItems(m_tariff, refs.productTariffs());
        InitSale();
        TransID = Numbering(m_ctx).GetOperationID(CurrentSaleType, m_ctx.values().CurrentUserLogin,
                                                  QString());
        m_ctx.values().TransID = TransID;
        m_ctx.values().CurrentSaleType = CurrentSaleType;
        m_saleRef->setText(QString::number(TransID));
        DisplaySaleDetail(SaleMode, CurrentSaleType, TransID, SaleBilled);
        m_gbCustomer->setEnabled(true);
        m_contractNo->setEnabled(true);
        m_other->setEnabled(true);
        m_paidAmount->setEnabled(true);
        m_delivered->setEnabled(true);
        m_saleRef->setEnabled(false);
        m_delivered->setCurrentIndex(m_delivered->count() > 1 ? 1 : 0);
        ProformaMode = false;
        m_product->setFocus();
    });
}

void SaleScreen::InitSale() {
    m_ctx.guardedVoid(at("InitSale"), 0, [&] {
        m_gbCustomer->setEnabled(false);
        m_client->setEditText(QString());
        m_client->setCurrentIndex(-1);
        m_saleDate->setText(ValueFormats(m_ctx).DateToISOStr(m_ctx.clock().today()));
        m_product->setCurrentIndex(-1);
        m_product->setEditText(QString());
        m_productShown.clear();
        m_tariff->setCurrentIndex(-1);
        m_unitPrice->clear();
        m_prodTaxGp->clear();
        m_availQty->setText(QStringLiteral("0"));
        m_firstSN->setEnabled(true);
        m_firstSN->clear();
        m_saleQty->setEnabled(true);
        m_saleQty->clear();
        m_netAmount->clear();
        CodeLists::setComboText(m_payMode, QStringLiteral("CH"));
        CodeLists::setComboText(m_currency, m_ctx.values().BaseCurr);
        m_billed->setEnabled(true);
        m_billed->setChecked(false);
        m_profValidity->setText(QString::number(ProformaValidityDays));
        m_receiptNo->clear();
        m_note->clear();
        m_grossAmt->clear();
        m_discAmount->clear();
        m_taxAmount->clear();
        for (QLineEdit* e : {m_netToPay, m_paidAmount, m_collectFees, m_balance, m_change})
            e->setText(QStringLiteral("0"));
        m_delivered->setEnabled(true);
        m_delivered->setCurrentIndex(m_delivered->count() > 1 ? 1 : 0);
        DisplayLastSalerUsefulInfos();
        SaleGross = SaleTax = SaleDiscount = SaleNet = SalePaid = 0;
        ProformaMode = false;
        m_transfer->removeRows(0, m_transfer->rowCount());
    });
}

void SaleScreen::DisplayLastSalerUsefulInfos() {
    m_ctx.guardedVoid(at("DisplayLastSalerInfos"), 0, [&] {
        ParamsFile params(m_ctx);
        LastSaler saler;
        params.GetLastSalerContractInfos(saler);
        if (saler.Login == m_ctx.values().CurrentUserLogin) {
            m_seller->setText(saler.ContractCode);
            EdSalerContractExit(m_seller);
            m_salerWH->setText(saler.WHCode);
            edSalerWHExit();
            CodeLists::setComboText(m_salerBin, saler.BINCode);
            m_userPdk->setText(saler.Paydesk);
        }
        LastClient client;
        params.GetLastClientInfos(client);
        m_contractNo->setText(client.ContractCode);
        EdSalerContractExit(m_contractNo);
        CodeLists::setComboText(m_client, client.Code);
        CbClientChange();
        CodeLists::setComboText(m_saleTrans, client.SaleTransact);
        CbSaleTransChange();
    });
}

void SaleScreen::EdSalerContractExit(QLineEdit* sender) {
    const char* name = isTillane() ? "EdSalerLoginExit" : "EdSalerContractExit";
    m_ctx.guardedVoid(at(name), 0, [&] {
        const QString contract = sender->text().trimmed();
        // The till refuses an empty contract as unknown.
        if (!isTillane() && contract.isEmpty())
            return;
        SaleLookups lookups(m_ctx);
        QString description;
        const bool found =
            !contract.isEmpty() && lookups.GetContractDescription(contract, description);
        if (sender == m_contractNo) {
            m_client->clear();
            m_client->setEditText(QString());
            if (isTillane()) {
                m_contractDesc->clear();
                m_cltName->clear();
                m_cltAddr->clear();
            }
            if (found) {
                m_contractDesc->setText(description);
                const QStringList clients = lookups.GetContractClients(contract);
                // A contract without clients leaves the list empty.
                m_client->addItems(clients);
                m_client->setCurrentIndex(clients.isEmpty() ? -1 : 0);
                return;
            }
        } else if (sender == m_seller) {
            if (found) {
                m_salerWH->clear();
                m_salerBin->clear();
                m_stockIssue->clear();
                m_stockIssue->addItems(lookups.GetContractStockIssue(contract));
                m_stockIssue->setCurrentIndex(-1);
                return;
            }
        } else {
            return;
        }
        sender->clear();
        m_ctx.prompt().message(Msg::text(Msg::UnknowContractCode));
    });
}

void SaleScreen::edSalerWHExit() {
    m_ctx.guardedVoid(at("edSalerWHExit"), 0, [&] {
        const QStringList bins = SaleLookups(m_ctx).GetWarehouseBins(m_salerWH->text().trimmed());
        if (bins.isEmpty())
            return; // the previous bins stay
        m_salerBin->clear();
        m_salerBin->addItems(bins);
    });
}

void SaleScreen::EdUserPdkChange() {
    CurrentPaydesk = m_userPdk->text();
    m_ctx.values().CurrentPaydesk = CurrentPaydesk;
}

void SaleScreen::CbClientChange() {
    m_ctx.guardedVoid(at("CbClientChange"), 0, [&] {
        QString name;
        QString address;
        const QString code = text(m_client);
        if (!code.isEmpty())
            SaleLookups(m_ctx).GetClientData(code, name, address);
        m_cltName->setText(name);
        m_cltAddr->setText(address);
    });
}

void SaleScreen::CbSaleTransChange() {
    m_ctx.guardedVoid(at("CbSaleTransChange"), 0, [&] {
        const QString transaction = text(m_saleTrans);
        if (transaction.isEmpty())
            return;
        if (!AccessControl(m_ctx).IsAuthTransForUser(QStringLiteral("SALE"), transaction,
                                                     m_ctx.values().CurrentUserLogin)) {
            m_ctx.prompt().message(Msg::text(Msg::NotAuthorisedTransaction));
            m_saleTrans->setFocus();
            return;
        }
        QString saleType;
        QString payMode;
        SaleLookups(m_ctx).GetSaleTransInfo(transaction, saleType, payMode);
        CodeLists::setComboText(m_payMode, payMode);
        DisplaySaleTypeDetail(saleType);
    });
}

void SaleScreen::DisplaySaleTypeDetail(const QString& code) {
    m_ctx.guardedVoid(at("CbOperTypeChange"), 0, [&] {
        auto lineFields = [&](bool on) {
            m_firstSN->setEnabled(on);
            m_saleQty->setEnabled(on);
        };
        auto salerStock = [&](bool on) {
            m_salerWH->setEnabled(on);
            m_salerBin->setEnabled(on);
        };
        auto noDelivery = [&] {
            m_delivered->setEnabled(false);
            m_delivered->setCurrentIndex(-1);
        };
        if (code == QLatin1String("CS") || code == QLatin1String("IS")) {
            const bool cash = code == QLatin1String("CS");
            m_stkIssueGroup->setEnabled(!cash);
            if (cash)
                m_product->setEnabled(true);
            salerStock(cash);
            if (cash)
                m_delivered->setEnabled(true);
            else
                noDelivery();
            m_billed->setEnabled(cash);
            CurrentSaleType = cash ? Code::CashSale : Code::IndirectSale;
            lineFields(true);
            m_netAmount->setEnabled(false);
            m_paidAmount->setEnabled(true);
            if (SaleMode == QLatin1String("dsInsert"))
                SaleBilled = false;
            ProformaMode = false;
            if (!cash)
                m_stockIssue->setFocus();
        } else if (code == QLatin1String("DN") || code == QLatin1String("DP")) {
            m_stkIssueGroup->setEnabled(false);
            salerStock(false);
            noDelivery();
            m_billed->setEnabled(false);
            CurrentSaleType = code;
            lineFields(false);
            m_netAmount->setEnabled(true);
            m_paidAmount->setEnabled(true);
            ProformaMode = false;
            if (code == QLatin1String("DP")) {
                m_paidAmount->setText(QStringLiteral("0"));
                SaleBilled = false;
            } else {
                m_paidAmount->setFocus();
            }
        } else if (code == QLatin1String("PF")) {
            m_stkIssueGroup->setEnabled(false);
            salerStock(true);
            m_delivered->setEnabled(false);
            m_billed->setEnabled(false);
            CurrentSaleType = code;
            lineFields(true);
            m_netAmount->setEnabled(false);
            m_paidAmount->setEnabled(false);
            ProformaMode = true;
            SaleBilled = false;
        } else if (!code.isEmpty()) {
            CurrentSaleType = code;
        }
        m_ctx.values().CurrentSaleType = CurrentSaleType;
    });
}

void SaleScreen::DisplaySaleDetail(const QString& mode, const QString& type, int reference,
                                   bool billed) {
    m_ctx.guardedVoid(at("DisplaySaleDetail"), 0, [&] {
        QString table;
        QString key = QStringLiteral("SaleRef");
        if (mode == QLatin1String("dsInsert")) {
            table = QStringLiteral("Tmp_Invoice_Det");
            key = QStringLiteral("TransID");
        } else if (mode == QLatin1String("dsBrowse") && type == QLatin1String("CSH")) {
            table = billed ? QStringLiteral("CashSales_Det") : QStringLiteral("DayCshSale_Det");
        } else if (mode == QLatin1String("dsBrowse") && type == QLatin1String("INV")) {
            table = QStringLiteral("Invoice_Det");
        } else {
            return; // the grid keeps what it shows
        }
        QStringList columns;
        for (const char* c : kLineColumns)
            columns << QLatin1String(c);
        QSqlQuery q = m_ctx.db().query(
            QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY ProductCode, UnitPrice")
                .arg(columns.join(QStringLiteral(", ")), table, key),
            {reference});
        const int current = m_lineGrid->currentIndex().row();
        QList<QList<QStandardItem*>> rows;
        while (q.next()) {
            QList<QStandardItem*> cells;
            cells.reserve(kLineColumnCount);
            for (int c = 0; c < kLineColumnCount; ++c) {
                const QVariant v = q.value(c);
                QString shown = v.toString();
                if (c == LUnitPrice || c == LGross || c == LTax || c == LDiscAmount || c == LNet)
                    shown = plain(v.toDouble());
                auto* item = new QStandardItem(shown);
                item->setData(v, Qt::UserRole);
                if (c != LProduct && c != LFirstSN && c != LTaxGroup && c != LDiscCode)
                    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                cells << item;
            }
            rows << cells;
        }
        m_lines->removeRows(0, m_lines->rowCount());
        for (auto& r : rows)
            m_lines->appendRow(r);
        if (m_lines->rowCount() > 0)
            m_lineGrid->setCurrentIndex(
                m_lines->index(std::clamp(current, 0, m_lines->rowCount() - 1), 0));
        m_lineGrid->resizeColumnsToContents();
    });
}

void SaleScreen::SaleQuery() {
    SaleMode = QStringLiteral("dsBrowse");
    m_saleRef->setEnabled(true);
    m_saleRef->setReadOnly(false);
    m_saleRef->setFocus();
}

void SaleScreen::ProcessSaleCancel() {
    m_ctx.guardedVoid(at("ProcessSaleCancel"), 0, [&] {
        Busy busy(m_busy);
        if (!busy.entered())
            return;
        if (m_ctx.prompt().confirm(Msg::text(Msg::CancelOperationQuestion),
                                   UserPrompt::Buttons::YesCancel))
            CancelCurrentSale();
    });
}

void SaleScreen::CancelCurrentSale() {
    m_ctx.guardedVoid(QStringLiteral("UUtils."), 0, [&] {
        const QString transfer = text(m_stockIssue);
        const QString saleType = CurrentSaleType;
        InitSale();
        if (SaleMode == QLatin1String("dsInsert") && TransID > 0) {
            // Everything of the sale is given back together, or nothing is.
            Db& db = m_ctx.db();
            db.transaction([&] {
                if (!SerialRanges(m_ctx).CancelSaleReservation(TransID))
                    throw Failure(QStringLiteral("The items of sale %1 could not be given back")
                                      .arg(TransID));
                bool ok = true;
                StockMovements(m_ctx).UpdateTransferQtyAfterSale(TransID, saleType, transfer, false,
                                                                 ok);
                if (!ok)
                    throw Failure(QStringLiteral("The transfer quantities of sale %1 could not "
                                                 "be given back")
                                      .arg(TransID));
                if (!Numbering(m_ctx).DeleteSaleTempTablesRecords(TransID))
                    throw Failure(QStringLiteral("The temporary rows of sale %1 could not be "
                                                 "deleted")
                                      .arg(TransID));
            });
        }
        if (m_host.startNewSale)
            m_host.startNewSale();
        else
            SetNewSale();
    });
}

// ---------------------------------------------------------------------------------------------
// Lines

void SaleScreen::CbProductExit() {
    m_ctx.guardedVoid(at("CbProductExit"), 0, [&] {
        const QString product = text(m_product);
        m_productShown = product;
        if (product.isEmpty())
            return;
        Pricing pricing(m_ctx);
        const QString tariff = pricing.GetProductTariff(product);
        CodeLists::setComboText(m_tariff, tariff);
        if (m_tariff->currentText() != tariff) {
            m_tariff->addItem(tariff);
            m_tariff->setCurrentIndex(m_tariff->count() - 1);
        }
        m_firstSN->setEnabled(SerialRanges(m_ctx).IsSerializedProd(product));
        m_prodTaxGp->setText(pricing.GetProductTaxGroup(product));
        DisplayProdAvailQty();
    });
}

void SaleScreen::DisplayProdAvailQty() {
    m_ctx.guardedVoid(at("BtnAvailQtyClick"), 0, [&] {
        const QString product = text(m_product);
        const QString bin = text(m_salerBin);
        if (product.isEmpty() || bin.isEmpty())
            return;
        if (m_host.saleStatusBar)
            m_host.saleStatusBar->clearMessage();
        const QVariant sum = m_ctx.db().scalar(
            QStringLiteral("SELECT SUM(Quantity) FROM Stock WHERE ProdCode = ? AND WH_Code = ? "
                           "AND Bin_Code = ? AND Status = ?"),
            {product, m_salerWH->text().trimmed(), bin, Code::Available});
        const qint64 quantity = sum.toLongLong();
        if (quantity <= 0) {
            showStockMessage(Msg::text(Msg::NoStockAvailable));
            return;
        }
        m_availQty->setText(QString::number(quantity));
        m_firstSN->setText(GetSale1stSerialNo());
    });
}

QString SaleScreen::GetSale1stSerialNo() {
    return m_ctx.guarded(at("GetSale1stSerialNo"), 0, QString(), [&] {
        return m_ctx.db()
            .scalar(QStringLiteral("SELECT SerialNo FROM Stock_SN WHERE ProdCode = ? AND "
                                   "Status = ? AND WH_Code = ? AND Bin_Code = ? ORDER BY ItemNo "
                                   "ASC LIMIT 1"),
                    {text(m_product), Code::Available, m_salerWH->text().trimmed(),
                     text(m_salerBin)})
            .toString();
    });
}

void SaleScreen::CbStockIssueChange() {
    m_ctx.guardedVoid(at("CbStockIssueChange"), 0, [&] {
        m_transfer->removeRows(0, m_transfer->rowCount());
        bool ok = false;
        const int issue = text(m_stockIssue).toInt(&ok);
        if (!ok)
            return;
        QSqlQuery q = m_ctx.db().query(
            QStringLiteral("SELECT Stock_Move_Head.To_WH, Stock_Move_Head.To_Bin, "
                           "Stock_Move_Det.ProductCode, Stock_Move_Det.Quantity, "
                           "Stock_Move_Det.QtySelected, Stock_Move_Det.QtyDeclared, "
                           "Stock_Move_Det.QtyReturned, Stock_Move_Det.TariffCode, "
                           "Stock_Move_Det.TaxGroup FROM Stock_Move_Head, Stock_Move_Det WHERE "
                           "Stock_Move_Head.OperNo = ? AND Stock_Move_Head.OperNo = "
                           "Stock_Move_Det.OperNo ORDER BY Stock_Move_Det.ProductCode"),
            {issue});
        bool first = true;
        while (q.next()) {
            if (first) {
                m_salerWH->setText(q.value(0).toString());
                CodeLists::setComboText(m_salerBin, q.value(1).toString());
                if (m_salerBin->currentText() != q.value(1).toString()) {
                    m_salerBin->addItem(q.value(1).toString());
                    m_salerBin->setCurrentIndex(m_salerBin->count() - 1);
                }
                first = false;
            }
            QList<QStandardItem*> cells;
            auto* product = new QStandardItem(q.value(2).toString());
            product->setData(q.value(7).toString(), RoleTariff);
            product->setData(q.value(8).toString(), RoleTaxGroup);
            cells << product;
            for (int c = 3; c <= 6; ++c) {
                auto* item = new QStandardItem(plain(q.value(c).toDouble()));
                item->setData(q.value(c).toDouble(), Qt::UserRole);
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                cells << item;
            }
            m_transfer->appendRow(cells);
        }
    });
}

void SaleScreen::DBGStkIssueDetCellClick(int row) {
    m_ctx.guardedVoid(at("DBGTransferDetCellClick"), 0, [&] {
        if (row < 0 || row >= m_transfer->rowCount())
            return;
        auto number = [&](int column) {
            return m_transfer->item(row, column)->data(Qt::UserRole).toDouble();
        };
        const QStandardItem* product = m_transfer->item(row, 0);
        CodeLists::setComboText(m_product, product->text());
        CbProductExit();
        CodeLists::setComboText(m_tariff, product->data(RoleTariff).toString());
        m_prodTaxGp->setText(product->data(RoleTaxGroup).toString());
        m_availQty->setText(plain(number(1) - (number(3) + number(2) + number(4))));
        m_firstSN->setText(GetSale1stSerialNo());
    });
}

bool SaleScreen::SaleParamOK() {
    bool result = true;
    m_ctx.guardedVoid(at("SaleParamOK"), 0, [&] {
        const QString product = text(m_product);
        // A first serial number is asked only of a serialised product: the others have none.
        const bool needsSerial = m_firstSN->isEnabled();
        if (product.isEmpty() || (needsSerial && m_firstSN->text().trimmed().isEmpty()) ||
            m_saleQty->text().trimmed().isEmpty()) {
            m_ctx.prompt().message(Msg::text(Msg::MandatoryFieldMissing));
            result = false;
            return;
        }
        bool ok = false;
        const qint64 quantity = m_saleQty->text().trimmed().toLongLong(&ok);
        if (!ok || quantity <= 0) {
            m_ctx.prompt().message(Msg::text(Msg::MandatoryFieldMissing));
            m_saleQty->clear();
            result = false;
            return;
        }
        // A proforma is only priced: nothing is taken from the stock.
        if (!ProformaMode && m_availQty->text().trimmed().toDouble() < double(quantity)) {
            m_ctx.prompt().message(Msg::text(Msg::NotEnoughItem));
            m_saleQty->clear();
            result = false;
        }
    });
    return result;
}

bool SaleScreen::recordLine(const QString& product, int quantity, const QString& firstSerial,
                            double unitPrice) {
    Db& db = m_ctx.db();
    const QString contract = m_contractNo->text().trimmed();
    const QString client = text(m_client);
    const QString taxGroup = m_prodTaxGp->text().trimmed();
    const bool serialized = SerialRanges(m_ctx).IsSerializedProd(product);
    AppContext::DeferredMessages hold(m_ctx);
    try {
        db.transaction([&] {
            Taxes::LineValue value;
            if (!Taxes(m_ctx).ValoriseStockIssueLine(TransID, quantity, product, unitPrice,
                                                     contract, client, taxGroup, QString(), value))
                throw LineAbandoned{};
            StockMovements::SaleLine line;
            line.ProductCode = product;
            line.ProdStatus = Code::Available;
            line.FstSerialNo = firstSerial;
            line.TariffCode = text(m_tariff);
            line.TaxGroup = taxGroup;
            line.DiscMode = value.DiscMode;
            line.Quantity = quantity;
            line.UnitPrice = unitPrice;
            line.GrossAmount = value.GrossAmount;
            line.TaxAmount = value.TaxAmount;
            line.Discount = value.Discount;
            line.DiscAmount = value.DiscAmount;
            line.NetAmount = value.NetAmount;
            StockMovements moves(m_ctx);
            if (!moves.SaveSaleDetToTmptable(TransID, line))
                throw LineAbandoned{};
            if (ProformaMode)
                return;
            QVector<SerialRanges::Range> taken;
            if (serialized) {
                bool ok = true;
                SerialRanges(m_ctx).SaveSaleSerialNo(
                    TransID, CurrentSaleType, product, firstSerial, Code::Available,
                    m_salerWH->text().trimmed(), text(m_salerBin), quantity, unitPrice, ok, &taken);
                if (!ok)
                    throw LineAbandoned{};
            }
            if (CurrentSaleType == QLatin1String("CSH")) {
                if (!moves.SaveCashSaleTransfer(TransID, product, taken))
                    throw LineAbandoned{};
            } else if (CurrentSaleType == QLatin1String("INV")) {
                bool ok = true;
                moves.UpdateStockTransferQty(text(m_stockIssue), product,
                                             QStringLiteral("QtySelected"), QStringLiteral("ADD"),
                                             quantity, ok);
                if (!ok)
                    throw LineAbandoned{};
            }
        });
    } catch (const LineAbandoned&) {
        return false;
    }
    return true;
}

void SaleScreen::EdSaleQtyExit() {
    m_ctx.guardedVoid(at("EdSaleQtyExit"), 0, [&] {
        Busy busy(m_busy);
        if (!busy.entered() || SaleMode != QLatin1String("dsInsert"))
            return;
        // A product typed and never left is looked up first.
        if (text(m_product) != m_productShown)
            CbProductExit();
        if (!SaleParamOK())
            return;
        const QString product = text(m_product);
        const int quantity = m_saleQty->text().trimmed().toInt();
        const QString firstSerial =
            m_firstSN->isEnabled() ? m_firstSN->text().trimmed() : QString();
        const double unitPrice = Pricing(m_ctx).GetUnitPrice(
            product, text(m_tariff), m_contractNo->text().trimmed(), quantity);
        if (!recordLine(product, quantity, firstSerial, unitPrice)) {
            // The fields keep what was typed; the totals still follow the stored lines.
            DisplaySaleDetail(SaleMode, CurrentSaleType, TransID, SaleBilled);
            UpdateSaleCumul();
            return;
        }
        if (!ProformaMode && CurrentSaleType == QLatin1String("INV")) {
            m_stockIssue->setEnabled(false);
            CbStockIssueChange();
        }
        m_firstSN->clear();
        m_saleQty->clear();
        m_netAmount->clear();
        DisplaySaleDetail(SaleMode, CurrentSaleType, TransID, SaleBilled);
        UpdateSaleCumul();
        m_unitPrice->setText(plain(unitPrice));
        // What is left for the next line of the product, and where it starts.
        if (!ProformaMode) {
            m_availQty->setText(plain(amountOf(m_availQty->text()) - quantity));
            if (m_firstSN->isEnabled())
                m_firstSN->setText(GetSale1stSerialNo());
        }
        m_product->setFocus();
    });
}

void SaleScreen::UpdateSaleCumul() {
    m_ctx.guardedVoid(at("UpdateSaleCumul"), 0, [&] {
        // The totals are those of the lines stored for the sale, as the grid shows them.
        double gross = 0, tax = 0, discount = 0, net = 0;
        for (int r = 0; r < m_lines->rowCount(); ++r) {
            auto v = [&](int c) { return m_lines->item(r, c)->data(Qt::UserRole).toDouble(); };
            gross += v(LGross);
            tax += v(LTax);
            discount += v(LDiscAmount);
            net += v(LNet);
        }
        const int digits = m_ctx.values().DecimalDigits;
        SaleGross = ValueFormats::roundTo(gross, std::max(digits, 6));
        SaleTax = ValueFormats::roundTo(tax, std::max(digits, 6));
        SaleDiscount = ValueFormats::roundTo(discount, std::max(digits, 6));
        SaleNet = ValueFormats::roundTo(net, std::max(digits, 6));
        showTotals();
        m_collectFees->setText(
            fixed(CollectionFees(m_ctx).GetCollectionFees(text(m_payMode), SaleNet)));
        EdPaidAmountChange();
    });
}

void SaleScreen::showTotals() {
    m_grossAmt->setText(plain(SaleGross));
    m_taxAmount->setText(plain(SaleTax));
    m_discAmount->setText(plain(SaleDiscount));
    m_netToPay->setText(plain(SaleNet));
    m_balance->setText(plain(SaleNet - SalePaid));
}

void SaleScreen::EdNetAmountExit() {
    m_ctx.guardedVoid(at("EdNetAmountExit"), 0, [&] {
        if (!m_netAmount->isEnabled())
            return;
        m_netToPay->setText(m_netAmount->text());
        m_taxAmount->setText(QStringLiteral("0"));
        m_discAmount->setText(QStringLiteral("0"));
        SaleGross = amountOf(m_netAmount->text());
        SaleTax = 0;
        SaleDiscount = 0;
        SaleNet = SaleGross + SaleTax - SaleDiscount;
        m_lineGrid->setFocus();
    });
}

void SaleScreen::EdPaidAmountChange() {
    m_ctx.guardedVoid(at("EdNetToPayChange"), 0, [&] {
        if (m_netToPay->text().trimmed().isEmpty() || m_paidAmount->text().trimmed().isEmpty())
            return;
        const double netToPay = amountOf(m_netToPay->text());
        const double paid = amountOf(m_paidAmount->text());
        if (netToPay == 0 || paid == 0)
            return;
        const double base = paid >= netToPay ? netToPay : paid;
        const double fees =
            ValueFormats::roundTo(CollectionFees(m_ctx).GetCollectionFees(text(m_payMode), base),
                                  m_ctx.values().DecimalDigits);
        m_collectFees->setText(fixed(fees));
        const double balance = netToPay - SalePaid;
        m_balance->setText(plain(balance));
        m_change->setText(plain(ValueFormats::roundTo(paid - balance - fees, 9)));
    });
}

void SaleScreen::EdPaidAmountExit() {
    m_ctx.guardedVoid(at("EdPaidAmountExit"), 0, [&] {
        if (m_paidAmount->text().trimmed().isEmpty())
            return;
        const double paid = amountOf(m_paidAmount->text());
        if (paid == 0)
            m_collectFees->setText(QStringLiteral("0"));
        if (CurrentSaleType == QLatin1String("CN")) {
            SaleGross = paid;
            SaleTax = 0;
            SaleDiscount = 0;
            SaleNet = paid;
        }
    });
}

bool SaleScreen::removeLine(const QString& product, double unitPrice, int quantity) {
    Db& db = m_ctx.db();
    AppContext::DeferredMessages hold(m_ctx);
    const bool serialized = SerialRanges(m_ctx).IsSerializedProd(product);
    try {
        db.transaction([&] {
            StockMovements moves(m_ctx);
            if (!ProformaMode) {
                if (CurrentSaleType == QLatin1String("CSH") && serialized) {
                    // The line's items go back to the counts of the stock issues they came from.
                    QVector<SerialRanges::Range> given;
                    QSqlQuery q = db.query(
                        QStringLiteral("SELECT FstItemNo, LastItemNo, Quantity FROM "
                                       "Tmp_Invoice_SN WHERE TransID = ? AND ProductCode = ? AND "
                                       "UnitPrice = ?"),
                        {TransID, product, unitPrice});
                    while (q.next()) {
                        SerialRanges::Range r;
                        r.FstItemNo = q.value(0).toLongLong();
                        r.LastItemNo = q.value(1).toLongLong();
                        r.Quantity = q.value(2).toLongLong();
                        given << r;
                    }
                    if (!given.isEmpty() && !moves.RemoveCashSaleTransfer(TransID, product, given))
                        throw LineAbandoned{};
                } else if (CurrentSaleType == QLatin1String("INV")) {
                    bool ok = true;
                    moves.UpdateStockTransferQty(text(m_stockIssue), product,
                                                 QStringLiteral("QtySelected"),
                                                 QStringLiteral("REMOVE"), quantity, ok);
                    if (!ok)
                        throw LineAbandoned{};
                }
            }
            if (serialized &&
                !SerialRanges(m_ctx).DeleteSalesItemsSerie(TransID, product, unitPrice))
                throw LineAbandoned{};
            if (!moves.DeleteSalesDetails(product, unitPrice) ||
                !moves.DeleteStockMoveDetails(product))
                throw LineAbandoned{};
            // The tax details of the product are those of its remaining lines.
            db.exec(QStringLiteral("DELETE FROM Tmp_OperTax_Det WHERE TransID = ? AND "
                                   "ProductCode = ?"),
                    {TransID, product});
            QSqlQuery rest = db.query(
                QStringLiteral("SELECT TaxGroup, GrossAmount, DiscAmount FROM Tmp_Invoice_Det "
                               "WHERE TransID = ? AND ProductCode = ?"),
                {TransID, product});
            Taxes taxes(m_ctx);
            while (rest.next()) {
                double total = 0;
                if (!taxes.ApplicateTaxGroup(
                        TransID, rest.value(0).toString(), m_contractNo->text().trimmed(), product,
                        text(m_client), rest.value(1).toDouble() - rest.value(2).toDouble(), total))
                    throw LineAbandoned{};
            }
        });
    } catch (const LineAbandoned&) {
        return false;
    }
    return true;
}

void SaleScreen::RemoveSaleItem() {
    m_ctx.guardedVoid(at("RemoveSaleItem"), 0, [&] {
        Busy busy(m_busy);
        if (!busy.entered() || m_lines->rowCount() == 0 || SaleMode != QLatin1String("dsInsert"))
            return;
        const int row = std::max(m_lineGrid->currentIndex().row(), 0);
        const QString product = m_lines->item(row, LProduct)->text();
        const double unitPrice = m_lines->item(row, LUnitPrice)->data(Qt::UserRole).toDouble();
        const int quantity = m_lines->item(row, LQuantity)->data(Qt::UserRole).toInt();
        removeLine(product, unitPrice, quantity);
        DisplaySaleDetail(SaleMode, CurrentSaleType, TransID, SaleBilled);
        UpdateSaleCumul();
        if (CurrentSaleType == QLatin1String("INV") && !ProformaMode)
            CbStockIssueChange();
    });
}

void SaleScreen::DisplayTaxDet() {
    m_ctx.guardedVoid(at("DisplayTaxDet"), 0, [&] {
        if (m_lines->rowCount() == 0)
            return;
        const int row = std::max(m_lineGrid->currentIndex().row(), 0);
        TFTaxDet window(m_ctx, m_tab->window());
        window.SaleType = CurrentSaleType;
        window.TransID = TransID;
        window.ProductCode = m_lines->item(row, LProduct)->text();
        window.Mode = SaleMode == QLatin1String("dsInsert") ? 0 : 1;
        showModal(window);
    });
}

void SaleScreen::DisplaySNRange() {
    m_ctx.guardedVoid(at("DisplaySNRange"), 0, [&] {
        if (m_lines->rowCount() == 0)
            return;
        const int row = std::max(m_lineGrid->currentIndex().row(), 0);
        const QString product = m_lines->item(row, LProduct)->text();
        if (!SerialRanges(m_ctx).IsSerializedProd(product)) {
            m_ctx.prompt().message(Msg::text(Msg::ProductNotSerialized));
            return;
        }
        TFSerialNo window(m_ctx, m_tab->window());
        window.OperType = CurrentSaleType;
        window.TransID = TransID;
        window.Billed = SaleBilled;
        window.ProductCode = product;
        window.Mode = SaleMode == QLatin1String("dsInsert") ? 0 : 1;
        showModal(window);
    });
}
