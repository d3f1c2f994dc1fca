/*
 * A dialog that lists unbilled day cash sales filtered by contract and date range, and bills the
 * ones selected. FormCreate runs at construction to set texts, date formats, columns and button
 * connections. The first showEvent runs FormShow, which applies window rights and runs the first
 * query. BtnQueryClick refills the model from Billing::unbilledSales and keeps m_sales in step
 * with its rows, so selectedSales can map selected rows back to sale references. BtnBilledCSClick
 * bills those references one at a time and then queries again.
 */
#include "DayCashSaleBillingWindow.h"

#include "core/AppContext.h"
#include "core/CodeLists.h"
#include "core/Messages.h"
#include "core/StoredCodes.h"
#include "ui_DayCashSaleBillingWindow.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QKeySequence>
#include <QStandardItemModel>

#include <algorithm>

namespace {

// Builds the label each handler passes to m_ctx.guardedVoid; at("FormShow") gives
// "TFCshSaleBilling.FormShow".
QString at(const char* handler) {
    return QStringLiteral("TFCshSaleBilling.") + QLatin1String(handler);
}

// The key that bills the selected sales, as on the sale tab that saves a sale.
const QKeyCombination kBillingKey = Qt::Key_F12;

// A stored YES/NO flag in the words of the screen.
QString flagText(bool yes) {
    return Msg::text(yes ? Msg::Yes : Msg::No);
}

} // namespace

// The model is parented to the dialog, so it is deleted with the dialog.
TFCshSaleBilling::TFCshSaleBilling(AppContext& ctx, QWidget* parent)
    : QDialog(parent)
    , m_ctx(ctx)
    , m_ui(std::make_unique<Ui::DayCashSaleBillingWindow>())
    , m_model(new QStandardItemModel(this)) {
    m_ui->setupUi(this);
    FormCreate();
}

TFCshSaleBilling::~TFCshSaleBilling() = default;

void TFCshSaleBilling::FormCreate() {
    m_ctx.guardedVoid(at("FormCreate"), 0, [&] {
        Ui::DayCashSaleBillingWindow& u = *m_ui;
        setWindowTitle(Msg::text(Msg::DayCashSaleBilling));
        u.GbSearch->setTitle(Msg::text(Msg::SearchBy));
        u.LbContractNo->setText(Msg::text(Msg::Contract));
        u.LbFromDate->setText(Msg::text(Msg::From));
        u.LbToDate->setText(Msg::text(Msg::To));
        u.BtnQuery->setText(Msg::text(Msg::Query));
        u.BtnBilledCS->setText(Msg::text(Msg::Billing));
        u.BtnClose->setText(Msg::text(Msg::CloseButton));
        u.BtnBilledCS->setToolTip(QStringLiteral("%1 (%2)").arg(
            Msg::text(Msg::BillSelectedSales),
            QKeySequence(kBillingKey).toString(QKeySequence::NativeText)));

        // The dates as the workstation writes them; the month so far to begin with.
        const QDate today = m_ctx.values().SessionDate.isValid() ? m_ctx.values().SessionDate
                                                                 : m_ctx.clock().now().date();
        for (QDateEdit* date : {u.DtpFromDate, u.DtpToDate})
            date->setDisplayFormat(m_ctx.regional().shortDateFormat);
        u.DtpFromDate->setDate(QDate(today.year(), today.month(), 1));
        u.DtpToDate->setDate(today);

        m_model->setHorizontalHeaderLabels(
            {Msg::text(Msg::SaleRefLabel), Msg::text(Msg::Date), Msg::text(Msg::Contract),
             Msg::text(Msg::Client), Msg::text(Msg::NetAmount), Msg::text(Msg::PaidAmount),
             Msg::text(Msg::Paid), Msg::text(Msg::Delivered), Msg::text(Msg::Billable)});
        u.DBGCshSales->setModel(m_model);
        u.DBGCshSales->verticalHeader()->hide();
        u.DBGCshSales->horizontalHeader()->setStretchLastSection(true);

        // Enter in the search fields runs the query (the dialog's default button).
        connect(u.BtnQuery, &QPushButton::clicked, this, &TFCshSaleBilling::BtnQueryClick);
        connect(u.BtnBilledCS, &QPushButton::clicked, this, &TFCshSaleBilling::BtnBilledCSClick);
        connect(u.BtnClose, &QPushButton::clicked, this, &QDialog::accept);
    });
}

void TFCshSaleBilling::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only the first show queries. Later shows keep the list and the filters as they were.
    if (m_shown)
        return;
    m_shown = true;
    FormShow();
}

// The billing key, wherever the focus is in the window, as the button would.
void TFCshSaleBilling::keyPressEvent(QKeyEvent* event) {
    // The key is accepted even when the button is disabled, so it never falls through to the
    // dialog's own key handling.
    if (event->keyCombination() == kBillingKey) {
        if (m_ui->BtnBilledCS->isEnabled())
            m_ui->BtnBilledCS->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFCshSaleBilling::FormShow() {
    m_ctx.guardedVoid(at("FormShow"), 0, [&] {
        m_ctx.applyWindowRights(this);
        BtnQueryClick();
        if (m_sales.isEmpty())
            m_ui->EdContractNo->setFocus();
    });
}

void TFCshSaleBilling::BtnQueryClick() {
    m_ctx.guardedVoid(at("BtnQueryClick"), 0, [&] {
        Ui::DayCashSaleBillingWindow& u = *m_ui;
        // The current row is noted before the model is cleared, because clearing resets the view's
        // current index.
        const int previousRow =
            u.DBGCshSales->currentIndex().isValid() ? u.DBGCshSales->currentIndex().row() : 0;
        // The model is cleared before m_sales is replaced, so that row i of the model always shows
        // m_sales[i]; selectedSales depends on this.
        m_model->removeRows(0, m_model->rowCount());
        m_sales = Billing(m_ctx).unbilledSales(u.EdContractNo->text(), u.DtpFromDate->date(),
                                               u.DtpToDate->date());
        // Amounts use the session's decimal digits and the workstation's separators.
        const int digits = m_ctx.values().DecimalDigits;
        const RegionalSettings& regional = m_ctx.regional();
        for (const Billing::UnbilledSale& s : m_sales) {
            auto amount = [&](double value) {
                auto* item = new QStandardItem(ValueFormats::amountText(
                    value, digits, regional.decimalSeparator, regional.groupSeparator));
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                return item;
            };
            auto* ref = new QStandardItem(QString::number(s.SaleRef));
            ref->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            QList<QStandardItem*> row{
                ref,
                new QStandardItem(m_ctx.formats().FormatShortDate(s.SaleDate)),
                new QStandardItem(s.ContNo),
                new QStandardItem(s.ClientCode),
                amount(s.NetAmount),
                amount(s.PaidAmount),
                new QStandardItem(flagText(s.Paid == Code::Yes)),
                new QStandardItem(flagText(s.Delivered == Code::Yes)),
                new QStandardItem(flagText(s.Billable)),
            };
            m_model->appendRow(row);
        }
        u.DBGCshSales->resizeColumnsToContents();
        CodeLists(m_ctx).AfficherNombreRecord(int(m_sales.size()), true, u.StatusBar);
        // An empty list returns after the record count is shown, with nothing to select.
        if (m_sales.isEmpty())
            return;
        // The same place in the list as before, for the next sale after one billed.
        const int row = std::clamp(previousRow, 0, int(m_sales.size()) - 1);
        u.DBGCshSales->setCurrentIndex(m_model->index(row, SaleRefCol));
        u.DBGCshSales->selectRow(row);
        u.DBGCshSales->setFocus();
    });
}

QVector<int> TFCshSaleBilling::selectedSales() const {
    QVector<int> rows;
    // Whole selected rows come first; if there are none, the current row alone is used.
    for (const QModelIndex& index : m_ui->DBGCshSales->selectionModel()->selectedRows())
        rows << index.row();
    const QModelIndex current = m_ui->DBGCshSales->currentIndex();
    if (rows.isEmpty() && current.isValid())
        rows << current.row();
    // Sorting bills sales in list order, whatever order they were selected in.
    std::sort(rows.begin(), rows.end());
    QVector<int> refs;
    for (int row : rows)
        if (row >= 0 && row < m_sales.size())
            refs << m_sales.at(row).SaleRef;
    return refs;
}

// Each sale is billed on its own: one refused or failed leaves the others billed. The billing
// tells a refusal itself and prints each invoice once committed.
void TFCshSaleBilling::BtnBilledCSClick() {
    m_ctx.guardedVoid(at("BtnBilledCSClick"), 0, [&] {
        const QVector<int> refs = selectedSales();
        if (refs.isEmpty())
            return;
        Billing billing(m_ctx);
        for (int ref : refs) {
            bool ok = true;
            // ok starts true because BilledCashSale only ever clears it. A refusal leaves it true
            // and shows its own message, so the message here covers failures only. invoiceNo -1
            // asks for a new number.
            int invoiceNo = -1;
            billing.BilledCashSale(ref, invoiceNo, ok);
            if (!ok)
                m_ctx.prompt().message(Msg::text(Msg::SaleBillingFailed));
        }
        // Re-querying drops the sales just billed from the list, since they are now marked billed.
        BtnQueryClick();
    });
}
