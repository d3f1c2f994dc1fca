/*
 * Binds the payment tab's controls, found by object name, to one PaymentDesk and keeps them in
 * step with it. Leaving the contract, customer or service field passes the text to the desk.
 * showAccount then refills the eight account figures and the open-invoice grid, and ends in
 * showPayment, which refreshes the collection fee and whether Save is enabled. The amount and pay
 * mode go to the desk and only refresh the fee. Save sends the amount once more, asks the desk to
 * pay, and on success shows the receipt number and a grid of what each invoice received. m_busy
 * makes the contract, customer, service and Save handlers return at once while one of them is
 * running.
 */
#include "PaymentScreen.h"

#include "core/AppContext.h"
#include "core/CodeLists.h"
#include "core/Failure.h"
#include "core/Messages.h"
#include "core/ValueFormats.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>

// findChild searches all descendants of the tab, not only its direct children, so a control may
// sit inside any group box.
template <class T> T* PaymentScreen::find(const char* name) const {
    T* w = m_tab->findChild<T*>(QLatin1String(name));
    // A missing control throws at once, so the screen is never built holding a null pointer to be
    // dereferenced later.
    if (!w)
        throw Failure(QStringLiteral("The payment tab has no control %1").arg(QLatin1String(name)));
    return w;
}

PaymentScreen::PaymentScreen(AppContext& ctx, QWidget* tab)
    : QObject(tab)
    , m_ctx(ctx)
    , m_tab(tab)
    , m_desk(ctx) {
    // Every control is looked up before any signal is connected, so a missing name fails
    // construction with nothing yet wired.
    m_contNo = find<QLineEdit>("EdPayContNo");
    m_clientCode = find<QLineEdit>("EdPayClientCode");
    m_servNumber = find<QLineEdit>("EdPayServNumber");
    m_user = find<QLineEdit>("EdPayUser");
    m_paydesk = find<QLineEdit>("EdPayPdk");
    m_unbilledDue = find<QLineEdit>("EdUnbilledDue");
    m_unbilledPaid = find<QLineEdit>("EdUnbilledPaid");
    m_unbilledBal = find<QLineEdit>("EdUnbilledBal");
    m_billedDue = find<QLineEdit>("EdBilledDue");
    m_billedPaid = find<QLineEdit>("EdBilledPaid");
    m_billedBal = find<QLineEdit>("EdBilledBal");
    m_pastDue = find<QLineEdit>("EdPastDue");
    m_totalBalance = find<QLineEdit>("EdTotalBalance");
    m_amount = find<QLineEdit>("EdPayAmount");
    m_payMode = find<QComboBox>("CbPayAllocMode");
    m_receiptNo = find<QLineEdit>("EdPayReceiptNo");
    m_collFees = find<QLineEdit>("EdPayCollFees");
    m_grid = find<QTableView>("DBGPayDistrib");
    m_allocated = find<QLineEdit>("EdPayAllocated");
    m_distBalance = find<QLineEdit>("EdPayDistBalance");
    m_note = find<QLineEdit>("EdPayNote");
    m_save = find<QPushButton>("BtnPaySave");
    m_reserve = find<QCheckBox>("ChkbReserveAdvance");

    // The grid keeps the titled model the window gave it.
    m_due = qobject_cast<QStandardItemModel*>(m_grid->model());
    // A QStandardItemModel already set on the view is reused; otherwise a new one, owned by the
    // grid, gets headers in the order of the Column enum.
    if (!m_due) {
        m_due = new QStandardItemModel(0, ColumnCount, m_grid);
        m_due->setHorizontalHeaderLabels({Msg::text(Msg::InvoiceNoTitle), Msg::text(Msg::Type),
                                          Msg::text(Msg::NetAmount), Msg::text(Msg::PaidAmount),
                                          Msg::text(Msg::AssignedAmount), Msg::text(Msg::Balance),
                                          Msg::text(Msg::DueDate)});
        m_grid->setModel(m_due);
    }
    // These fields only show values taken from the desk or the context; the user types only the
    // contract, customer, service number, amount, pay mode and note.
    for (QLineEdit* e : {m_user, m_paydesk, m_unbilledDue, m_unbilledPaid, m_unbilledBal,
                         m_billedDue, m_billedPaid, m_billedBal, m_pastDue, m_totalBalance,
                         m_receiptNo, m_collFees, m_allocated, m_distBalance})
        e->setReadOnly(true);
    // Save stays off until showPayment finds that the desk knows the customer.
    m_save->setEnabled(false);
    // The distribution shows what a payment gave each invoice, and takes the choice of reserving
    // what is left over; the payment is spread as it is saved, so its own OK has nothing to do.
    find<QGroupBox>("GbPayDistrib")->setEnabled(true);
    find<QPushButton>("BtnPayDistOK")->setEnabled(false);

    // editingFinished fires on Return and on focus loss, so a handler can run with unchanged text;
    // each handler has its own guard for that.
    connect(m_contNo, &QLineEdit::editingFinished, this, &PaymentScreen::EdPayContNoExit);
    connect(m_clientCode, &QLineEdit::editingFinished, this, &PaymentScreen::EdPayClientCodeExit);
    connect(m_servNumber, &QLineEdit::editingFinished, this, &PaymentScreen::EdPayServNumberExit);
    connect(m_amount, &QLineEdit::editingFinished, this, &PaymentScreen::EdPayAmountExit);
    connect(m_payMode, &QComboBox::currentTextChanged, this, &PaymentScreen::CbPayAllocModeChange);
    connect(m_save, &QPushButton::clicked, this, &PaymentScreen::BtnPaySaveClick);
}

// Every amount on the tab goes through here, with the context's decimal digits and regional
// decimal and group separators.
QString PaymentScreen::money(double value) const {
    return ValueFormats::amountText(value, m_ctx.values().DecimalDigits,
                                    m_ctx.regional().decimalSeparator,
                                    m_ctx.regional().groupSeparator);
}

void PaymentScreen::fillLists() {
    CodeLists::setItems(m_payMode, m_desk.payModes());
    m_user->setText(m_ctx.values().CurrentUserLogin);
    m_paydesk->setText(m_ctx.values().CurrentPaydesk);
}

void PaymentScreen::EdPayContNoExit() {
    // The trimmed text is compared with the desk's contract, so tabbing through an unchanged
    // contract field keeps the shown receipt number and account.
    if (m_busy || m_contNo->text().trimmed() == m_desk.contract())
        return;
    m_busy = true;
    m_desk.setContract(m_contNo->text());
    // The customer and service number are shown as the desk now holds them for the new contract.
    m_clientCode->setText(m_desk.client());
    m_servNumber->setText(m_desk.servNumber());
    // A receipt number shown from an earlier payment belongs to the previous account, so it is
    // cleared.
    m_receiptNo->clear();
    showAccount();
    m_busy = false;
}

void PaymentScreen::EdPayClientCodeExit() {
    if (m_busy)
        return;
    m_busy = true;
    m_desk.setClient(m_clientCode->text());
    // The field is rewritten with whatever customer the desk kept after setClient.
    m_clientCode->setText(m_desk.client());
    showAccount();
    m_busy = false;
}

void PaymentScreen::EdPayServNumberExit() {
    if (m_busy)
        return;
    m_busy = true;
    m_desk.setServNumber(m_servNumber->text());
    showAccount();
    m_busy = false;
}

void PaymentScreen::EdPayAmountExit() {
    // Told once for what was typed, not again when Save reads it.
    const QString typed = m_amount->text().trimmed();
    // Equal text returns early, so Save calling this handler does not send the same amount to the
    // desk twice.
    if (typed == m_amountRead)
        return;
    m_amountRead = typed;
    m_desk.setAmountText(typed);
    showPayment();
}

void PaymentScreen::CbPayAllocModeChange() {
    m_desk.setPayMode(m_payMode->currentText());
    showPayment();
}

void PaymentScreen::BtnPaySaveClick() {
    if (m_busy)
        return;
    // Runs before m_busy is set, so the typed amount reaches the desk before pay().
    EdPayAmountExit();
    m_busy = true;
    m_desk.setNote(m_note->text());
    if (m_reserve)
        m_desk.setReserveAdvance(m_reserve->isChecked());
    // Save stays off while paying; showAccount (via showPayment) or showPayment turns it back on
    // if the customer is still known.
    m_save->setEnabled(false);
    if (m_desk.pay()) {
        m_receiptNo->setText(QString::number(m_desk.receiptNo()));
        // The order matters. showAccount fills the grid with open invoices and resets the
        // allocated and balance fields; showDistribution then replaces the grid, and the next two
        // lines overwrite those fields.
        showAccount();
        showDistribution();
        m_allocated->setText(money(m_desk.allocated()));
        m_distBalance->setText(money(m_desk.unallocated()));
        // The text and m_amountRead are cleared together. Otherwise, after paying "50", a second
        // "50" typed next would match m_amountRead and never reach the desk.
        m_amount->clear();
        m_amountRead.clear();
        m_note->clear();
        m_desk.setAmount(0);
        // The fee is shown again for the desk's amount, which is now zero.
        m_collFees->setText(money(m_desk.collectionFees()));
    } else {
        showPayment();
    }
    m_busy = false;
}

void PaymentScreen::showAccount() {
    // f is tested before each use; when it holds nothing, every figure below is given zero and
    // then shown as empty text.
    const auto& f = m_desk.figures();
    const std::pair<QLineEdit*, double> figures[] = {
        {m_unbilledDue, f ? f->UnbilledDue : 0},
        {m_unbilledPaid, f ? f->UnbilledPaid : 0},
        {m_unbilledBal, f ? f->UnbilledBalance : 0},
        {m_billedDue, f ? f->BilledDue : 0},
        {m_billedPaid, f ? f->BilledPaid : 0},
        {m_billedBal, f ? f->BilledBalance : 0},
        {m_pastDue, f ? f->PastDue : 0},
        {m_totalBalance, f ? f->TotalBalance : 0},
    };
    // Figures that could not be read stay empty rather than show a zero.
    for (const auto& [edit, value] : figures)
        edit->setText(f ? money(value) : QString());

    // The grid is rebuilt from scratch; the assigned column stays empty because nothing has been
    // given to these invoices yet.
    m_due->removeRows(0, m_due->rowCount());
    const QString dateFormat = m_ctx.regional().shortDateFormat;
    for (const AccountFigures::DueDocument& d : m_desk.dueDocuments()) {
        QList<QStandardItem*> row;
        row << new QStandardItem(QString::number(d.InvoiceNo)) << new QStandardItem(d.InvoiceType)
            << new QStandardItem(money(d.NetAmount)) << new QStandardItem(money(d.PaidAmount))
            << new QStandardItem() << new QStandardItem(money(d.Balance))
            << new QStandardItem(d.DueDate.toString(dateFormat));
        // Net, paid, assigned and balance are right-aligned, because those four enum values are
        // consecutive.
        for (int c = CNetAmount; c <= CBalance; ++c)
            row[c]->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_due->appendRow(row);
    }
    // No payment has been spread over the new account yet, so the distributed balance shows zero.
    m_allocated->clear();
    m_distBalance->setText(money(0));
    showPayment();
}

// The invoices the payment reached, each with what it was given and what it owes now, above
// those still open that it did not reach.
void PaymentScreen::showDistribution() {
    m_due->removeRows(0, m_due->rowCount());
    const QString dateFormat = m_ctx.regional().shortDateFormat;
    const auto addRow = [&](const AccountFigures::DueDocument& d, double paid, double balance,
                            const QString& assigned) {
        QList<QStandardItem*> row;
        row << new QStandardItem(QString::number(d.InvoiceNo)) << new QStandardItem(d.InvoiceType)
            << new QStandardItem(money(d.NetAmount)) << new QStandardItem(money(paid))
            << new QStandardItem(assigned) << new QStandardItem(money(balance))
            << new QStandardItem(d.DueDate.toString(dateFormat));
        for (int c = CNetAmount; c <= CBalance; ++c)
            row[c]->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_due->appendRow(row);
    };
    // Invoice numbers already listed, so the second loop does not show a reached invoice twice;
    // the match uses InvoiceNo alone.
    QList<int> reached;
    for (const PaymentDesk::Assigned& a : m_desk.lastDistribution()) {
        reached << a.before.InvoiceNo;
        // The figures are worked out from the document before the payment. If it had paid 20 with
        // balance 80 and was given 30, the row shows paid 50, balance 50, assigned 30.
        addRow(a.before, a.before.PaidAmount + a.amount, a.before.Balance - a.amount,
               money(a.amount));
    }
    // Open invoices the payment did not reach keep their own paid and balance, with an empty
    // assigned cell.
    for (const AccountFigures::DueDocument& d : m_desk.dueDocuments())
        if (!reached.contains(d.InvoiceNo))
            addRow(d, d.PaidAmount, d.Balance, QString());
}

void PaymentScreen::showPayment() {
    // The fee is whatever the desk computes for its current amount and pay mode.
    m_collFees->setText(money(m_desk.collectionFees()));
    // The amount is read again on Save, so that a click straight from the amount field pays it.
    m_save->setEnabled(m_desk.customerKnown());
}
