/*
 * Holds one paydesk payment on account. The contract, customer and service number setters reset
 * the account and read it again through refresh. The amount and pay mode setters recompute the
 * collection fee. pay() saves the receipt in one database transaction, spreads it over the open
 * invoices and writes any remainder as an advance. Only after the commit are the results stored,
 * the receipt printed and the account read again.
 */
#include "PaymentDesk.h"

#include "AdvancesAndNotes.h"
#include "CollectionFees.h"
#include "Payments.h"
#include "SaleHeads.h"
#include "core/AppContext.h"
#include "core/Failure.h"
#include "core/Messages.h"
#include "core/ValueFormats.h"
#include "data/Db.h"
#include "data/Numbering.h"
#include "printing/Documents.h"

#include <QSqlQuery>

namespace {
const QString kLocation = QStringLiteral("TMainForm.");
}

PaymentDesk::PaymentDesk(AppContext& ctx)
    : m_ctx(ctx) {}

// Dropping the figures and invoices before each read means a failed read shows nothing, never the
// previous customer's account.
void PaymentDesk::clearAccount() {
    m_figures.reset();
    m_due.clear();
}

// Everything is reset first, so an empty or unknown contract leaves no customer and m_known false.
bool PaymentDesk::setContract(const QString& ContNo) {
    const QString code = ContNo.trimmed();
    m_contract.clear();
    m_client.clear();
    m_servNumber.clear();
    m_clients.clear();
    m_known = false;
    m_level.clear();
    clearAccount();
    if (code.isEmpty())
        return false;
    m_ctx.guardedVoid(kLocation + QStringLiteral("EdPayContNoExit"), 0, [&] {
        Db& db = m_ctx.db();
        // A missing contract, or a database failure inside the guard, leaves m_known false, and
        // the cashier is then told the contract is unknown.
        if (!db.exists(QStringLiteral("SELECT 1 FROM Contract WHERE ContNo = ?"), {code}))
            return;
        Db::RowSet q = db.rowSet(
            QStringLiteral("SELECT Code FROM Client WHERE ContNo = ? ORDER BY Code"), {code});
        while (q.next())
            m_clients << q.value(0).toString();
        m_contract = code;
        m_known = true;
    });
    if (!m_known) {
        m_ctx.prompt().message(Msg::text(Msg::UnknowContractCode));
        return false;
    }
    // An empty string when the contract has no customer codes.
    m_client = m_clients.value(0);
    refresh();
    return true;
}

void PaymentDesk::setClient(const QString& ClientCode) {
    const QString code = ClientCode.trimmed();
    // Ignored before a contract is known, and when unchanged, so the account is not read again for
    // nothing.
    if (!m_known || code == m_client)
        return;
    // An empty code is accepted and removes the customer filter. An unknown code is told and the
    // current customer kept.
    if (!code.isEmpty() && !m_clients.contains(code)) {
        m_ctx.prompt().message(Msg::text(Msg::UnknowClientCode));
        return;
    }
    m_client = code;
    refresh();
}

void PaymentDesk::setServNumber(const QString& ServNumber) {
    const QString number = ServNumber.trimmed();
    if (!m_known || number == m_servNumber)
        return;
    m_servNumber = number;
    refresh();
}

void PaymentDesk::refresh() {
    clearAccount();
    if (!m_known)
        return;
    // The level is read first because both reads below filter by it.
    Payments(m_ctx).getPaymentLevel(m_contract, m_client, m_servNumber, m_level);
    AccountFigures figures(m_ctx);
    m_figures = figures.GetOwnerAccountInfos(m_contract, m_client, m_servNumber, m_level);
    // A failed read of the open invoices gives an empty list.
    m_due = figures
                .GetDueInvoices(m_contract, m_client, m_servNumber, QString(), kAcctType,
                                AccountFigures::Invoices, m_level)
                .value_or(std::vector<AccountFigures::DueDocument>());
}

QStringList PaymentDesk::payModes() {
    return m_ctx.guarded(kLocation + QStringLiteral("FillPayModes"), 0, QStringList(), [&] {
        QStringList modes;
        Db::RowSet q =
            m_ctx.db().rowSet(QStringLiteral("SELECT PayModeCode FROM PayMode ORDER BY 1"));
        while (q.next())
            modes << q.value(0).toString();
        return modes;
    });
}

void PaymentDesk::setAmount(double Amount) {
    m_amount = Amount;
    // The fee is recomputed whenever either the amount or the pay mode changes, so they can be set
    // in any order.
    m_fees = CollectionFees(m_ctx).GetCollectionFees(m_payMode, m_amount);
}

void PaymentDesk::setPayMode(const QString& PayModCode) {
    m_payMode = PayModCode.trimmed();
    m_fees = CollectionFees(m_ctx).GetCollectionFees(m_payMode, m_amount);
}

bool PaymentDesk::setAmountText(const QString& Text) {
    double value = 0;
    const QString typed = Text.trimmed();
    if (typed.isEmpty()) {
        setAmount(0);
        return true;
    }
    // The typed text is parsed with the regional separators. The negated test also refuses a value
    // that is not a number. "0", "-5" and anything above kMaxAmount are refused and reset the
    // amount to 0.
    if (!ValueFormats::parseAmount(typed, m_ctx.regional().decimalSeparator,
                                   m_ctx.regional().groupSeparator, value) ||
        !(value > 0) || value > kMaxAmount) {
        setAmount(0);
        m_ctx.prompt().message(Msg::text(Msg::PaymentAmountInvalid).arg(typed));
        return false;
    }
    setAmount(ValueFormats::roundTo(value, m_ctx.values().DecimalDigits));
    return true;
}

bool PaymentDesk::canPay() const {
    return m_known && m_amount > 0 && !m_payMode.isEmpty();
}

QDate PaymentDesk::payDate() const {
    const QDate session = m_ctx.values().SessionDate;
    // The session date when it is set, otherwise today's date from the context's clock.
    return session.isValid() ? session : m_ctx.clock().today();
}

bool PaymentDesk::pay() {
    if (!m_known) {
        m_ctx.prompt().message(Msg::text(Msg::UnknowContractCode));
        return false;
    }
    if (!canPay()) {
        m_ctx.prompt().message(Msg::text(Msg::MandatoryFieldMissing));
        return false;
    }
    // Results go to locals and reach the members only after the commit, so a failed payment leaves
    // the previous results in place.
    int receipt = 0;
    double assigned = 0;
    double rest = 0;
    int advance = 0;
    bool refused = false;
    std::vector<Payments::Assignment> given;
    // A copy taken before paying, because refresh at the end replaces m_due; the distribution
    // reports invoices as they stood before.
    const std::vector<AccountFigures::DueDocument> shown = m_due;
    const int digits = m_ctx.values().DecimalDigits;
    const bool paid = m_ctx.guarded(kLocation + QStringLiteral("BtnPaySaveClick"), 0, false, [&] {
        const ProgramValues& v = m_ctx.values();
        // The operation identifier is drawn before the transaction. Without one the guard catches
        // the throw and pay() reports a failure.
        const int transId =
            Numbering(m_ctx).GetOperationID(kMovement, v.CurrentUserLogin, m_contract);
        if (transId <= 0)
            throw Failure(QStringLiteral("No operation identifier for the payment"));
        const QDate day = payDate();
        return m_ctx.db().transaction([&] {
            Payments payments(m_ctx);
            receipt = 0;
            assigned = 0;
            rest = 0;
            advance = 0;
            refused = false;
            // A refusal (not a cashier) is told by SavePayment and writes nothing.
            if (!payments.SavePayment(m_contract, m_client, m_servNumber, receipt, 0, m_fees,
                                      m_amount, m_amount, v.CurrentPaydesk, m_note, QString(),
                                      v.BaseCurr, m_payMode, day, Payments::SalePayment)) {
                // Only a failure that drew no receipt number counts as a refusal. Any other
                // failure gets the generic message below.
                refused = receipt <= 0;
                return false;
            }
            // This fills assigned and given. Throwing here undoes the whole transaction, the
            // receipt included.
            if (!payments.allocatePayment(transId, receipt, m_level, m_contract, m_client,
                                          m_servNumber, QString(), kAcctType, kPaymType,
                                          AccountFigures::Invoices, m_payMode, day, m_amount,
                                          assigned, &given))
                throw Failure(
                    QStringLiteral("Payment %1 not allocated: nothing of it is kept").arg(receipt));
            // What the invoices did not take stays on the account as an advance of the receipt.
            rest = ValueFormats::roundTo(m_amount - assigned, digits);
            // Rounded to the shop's decimals: less than half a unit of the last one is nothing.
            if (rest > 0) {
                // With an amount of 100, 80 taken by invoices and 2 digits, rest is 20. A new
                // invoice number carries a 20 advance at the customer's level, reserved as
                // setReserveAdvance chose. A rest of 0.004 rounds to 0 and writes none.
                advance = SaleHeads(m_ctx).GetInvoiceNo();
                if (advance <= 0 ||
                    !AdvancesAndNotes(m_ctx).SaveAC_DP_Invoice(
                        0, advance, receipt, m_reserveAdvance, m_level, QStringLiteral("INS"), rest,
                        kAcctType, m_payMode, day, m_servNumber, m_client, m_contract,
                        Payments::AdvancePayment))
                    throw Failure(QStringLiteral("The advance of payment %1 was not written: "
                                                 "nothing of it is kept")
                                      .arg(receipt));
            } else {
                // A rest that is not positive is stored as 0, so unallocated() never reports a
                // negative amount.
                rest = 0;
            }
            return true;
        });
    });
    if (!paid) {
        // Whatever failed undid the payment: the cashier is told, unless it was refused and
        // told already.
        if (!refused)
            m_ctx.prompt().message(Msg::text(Msg::PaymentSaveFailed));
        return false;
    }
    m_receiptNo = receipt;
    m_allocated = assigned;
    m_unallocated = rest;
    m_advanceNo = advance;
    m_distribution.clear();
    // Each assignment is paired with its invoice as shown before the payment. An invoice missing
    // from that list carries only its number, with its other fields at their defaults.
    for (const Payments::Assignment& a : given) {
        AccountFigures::DueDocument before{};
        before.InvoiceNo = a.InvoiceNo;
        for (const AccountFigures::DueDocument& d : shown)
            if (d.InvoiceNo == a.InvoiceNo)
                before = d;
        m_distribution.push_back({before, a.Assigned});
    }
    // Printing comes after the commit, so a printing failure cannot undo the payment.
    Documents(m_ctx).PrintReceipt(receipt);
    if (advance > 0)
        m_ctx.prompt().message(
            Msg::text(Msg::AdvanceKept)
                .arg(ValueFormats::amountText(rest, digits, m_ctx.regional().decimalSeparator,
                                              m_ctx.regional().groupSeparator))
                .arg(advance));
    // The account is read again so the figures and open invoices show the payment.
    refresh();
    return true;
}
