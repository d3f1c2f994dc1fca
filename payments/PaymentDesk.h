#pragma once

#include "AccountFigures.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class AppContext;

// A customer paying on account at the paydesk, without a window: the contract and customer the
// payment is for, what they owe (the eight account figures and the open invoices, oldest first),
// the amount and pay mode taken with its collection fee, and the payment itself. The payment
// tab binds its fields to one desk; tests and tools drive the same rules without it.
//
// Refusals are told to the cashier through the context's prompt; failures are logged.
class PaymentDesk {
public:
    explicit PaymentDesk(AppContext& ctx);

    // The contract typed or picked. An unknown contract is told ("Unknow Contract Code !") and
    // leaves no customer; a known one takes its first customer code and reads its account.
    bool setContract(const QString& ContNo);
    // The customer code and service number narrow the account (payment levels "01", "02").
    void setClient(const QString& ClientCode);
    void setServNumber(const QString& ServNumber);
    // Reads the figures and the open invoices again.
    void refresh();

    const QString& contract() const { return m_contract; }
    const QString& client() const { return m_client; }
    const QString& servNumber() const { return m_servNumber; }
    const QStringList& clients() const { return m_clients; }
    bool customerKnown() const { return m_known; }
    const QString& level() const { return m_level; }
    // No value when the figures could not be read (never shown as zeros).
    const std::optional<AccountFigures::AccountInfos>& figures() const { return m_figures; }
    // The open invoices of the account, oldest due date first.
    const std::vector<AccountFigures::DueDocument>& dueDocuments() const { return m_due; }

    // The pay modes a payment can be taken in.
    QStringList payModes();
    void setAmount(double Amount);
    void setPayMode(const QString& PayModCode);
    void setNote(const QString& Note) { m_note = Note; }
    double amount() const { return m_amount; }
    const QString& payMode() const { return m_payMode; }
    // The fee of the pay mode for the amount (0 without a scheme).
    double collectionFees() const { return m_fees; }
    // A known customer, an amount above 0 and a pay mode.
    bool canPay() const;

    // The amount as typed, rounded to the shop's decimals; empty is 0. False, and the cashier
    // told, when it is not an amount above 0 and up to kMaxAmount.
    bool setAmountText(const QString& Text);
    static constexpr double kMaxAmount = 1e12;
    // What the invoices do not take of a payment becomes an advance on the customer's account,
    // reserved (not spent on later invoices by itself) when this is set.
    void setReserveAdvance(bool Reserve) { m_reserveAdvance = Reserve; }
    bool reserveAdvance() const { return m_reserveAdvance; }

    // Records the payment under a new receipt number and spreads it over the open invoices,
    // oldest first; what they do not take (half a unit of the last decimal or more) is kept as
    // an advance of that receipt. One unit: when any part fails nothing of the payment remains
    // and the cashier is told. The receipt is printed after the commit; the account is read
    // again. True when paid.
    bool pay();
    // The receipt of the last payment; 0 before one.
    int receiptNo() const { return m_receiptNo; }
    // What the last payment gave to the invoices, and what was left over (kept as advance
    // advanceNo(), 0 when nothing was left).
    double allocated() const { return m_allocated; }
    double unallocated() const { return m_unallocated; }
    int advanceNo() const { return m_advanceNo; }
    // The invoices the last payment reached, as they stood before it, with what each was given.
    struct Assigned {
        AccountFigures::DueDocument before;
        double amount;
    };
    const std::vector<Assigned>& lastDistribution() const { return m_distribution; }

    // Payment type, account type and document kind of a payment on account.
    static constexpr QLatin1String kPaymType{"PM"};
    static constexpr QLatin1String kAcctType{"AR"};
    static constexpr QLatin1String kMovement{"PAY"};

private:
    void clearAccount();
    QDate payDate() const;

    AppContext& m_ctx;
    QString m_contract;
    QString m_client;
    QString m_servNumber;
    QStringList m_clients;
    bool m_known = false;
    QString m_level;
    std::optional<AccountFigures::AccountInfos> m_figures;
    std::vector<AccountFigures::DueDocument> m_due;
    double m_amount = 0;
    QString m_payMode;
    QString m_note;
    double m_fees = 0;
    int m_receiptNo = 0;
    double m_allocated = 0;
    double m_unallocated = 0;
    int m_advanceNo = 0;
    bool m_reserveAdvance = false;
    std::vector<Assigned> m_distribution;
};
