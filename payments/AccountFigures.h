#pragma once

#include <QDate>
#include <QString>
#include <QVariantList>

#include <optional>
#include <vector>

class AppContext;

// What a customer owes and which of their documents are still open, at one of the three payment
// levels: "00" the whole contract, "01" the contract and one customer code, "02" the contract,
// customer and one service number. Codes are matched exactly, letter case included.
//
// A period limits the unbilled day cash sales by sale date and the invoices by invoice date,
// both bounds included; an invalid date leaves its side open, so two invalid dates mean the
// whole account. The past-due figure never takes a period.
//
// Every function logs a failure (a level or document kind it does not know, a statement the
// database refuses) as one line of the error log and gives back no value: a figure that could
// not be read is never shown as a zero.
class AccountFigures {
public:
    explicit AccountFigures(AppContext& ctx)
        : m_ctx(ctx) {}

    // A sum of net amounts (what was due) and of paid amounts over some documents.
    struct Sums {
        double Due = 0;
        double Paid = 0;
    };

    // The eight figures of an account.
    struct AccountInfos {
        double UnbilledDue = 0;     // net amounts of the validated, unbilled day cash sales
        double UnbilledPaid = 0;    // what of them is paid
        double UnbilledBalance = 0; // UnbilledDue - UnbilledPaid
        double BilledDue = 0; // net amounts of the validated receivable invoices (no proforma)
        double BilledPaid = 0;
        double BilledBalance = 0;
        double PastDue = 0;      // what remains to pay of the open ones due today or earlier
        double TotalBalance = 0; // UnbilledBalance + BilledBalance
    };

    // Validated, unbilled day cash sales of the contract ("00") or of the contract and customer
    // ("01"); level "02" gives zeros, as day cash sales carry no service number.
    std::optional<Sums> GetOwnerUnbilledSalesAmt(const QString& ContNo, const QString& ClientCode,
                                                 const QString& Level, const QDate& FromDate = {},
                                                 const QDate& ToDate = {});
    // Validated receivable invoices other than proformas.
    std::optional<Sums> GetOwnerInvoicesAmt(const QString& ContNo, const QString& ClientCode,
                                            const QString& ServNumber, const QString& Level,
                                            const QDate& FromDate = {}, const QDate& ToDate = {});
    // The open ones among them whose due date is the context's today or earlier.
    std::optional<Sums> GetOwnerPasInvoiceAmt(const QString& ContNo, const QString& ClientCode,
                                              const QString& ServNumber, const QString& Level);

    // The eight figures, all read by one statement, so that a sale billed or a payment made by
    // another till meanwhile is counted once, on one side.
    std::optional<AccountInfos> GetOwnerAccountInfos(const QString& ContNo,
                                                     const QString& ClientCode,
                                                     const QString& ServNumber,
                                                     const QString& Level);
    std::optional<AccountInfos>
    GetOwnerPeriodAccountInfos(const QString& ContNo, const QString& ClientCode,
                               const QString& ServNumber, const QDate& FromDate,
                               const QDate& ToDate, const QString& Level);
    // TotalBalance of the account, for the period when one is given.
    std::optional<double> GetOwnerBalance(const QString& ContNo, const QString& ClientCode,
                                          const QString& ServNumber, const QString& Level,
                                          const QDate& FromDate = {}, const QDate& ToDate = {});

    // Document kinds of the open-document lists.
    static constexpr QLatin1String Invoices{"INV"};     // Invoice_Head
    static constexpr QLatin1String DayCashSales{"CSH"}; // unbilled rows of DayCshSale_Head

    // The statement that lists a customer's open documents, with the values to bind to its
    // placeholders in order. Empty when the kind and level list nothing.
    struct DueInvoiceStatement {
        QString DocKind;
        QString text;
        QVariantList binds;
        bool isEmpty() const { return text.isEmpty(); }
    };

    // One open document, with what a payment distribution needs.
    struct DueDocument {
        int SaleRef = 0;
        int InvoiceNo = -1;  // -1 for a day cash sale, which has no invoice yet
        QString InvoiceType; // "CS" for a day cash sale
        QDate DueDate;       // the sale date of a day cash sale
        double NetAmount = 0;
        double PaidAmount = 0;
        double Balance = 0; // NetAmount - PaidAmount
    };

    // DocKind "INV", levels "00" to "02": the invoices whose payment is open, of account type
    // AcctType (and of type InvoiceType when one is given), never a proforma or an advance.
    // DocKind "CSH", levels "00" and "01": the unbilled day cash sales still owing more than the
    // shop's variance. Oldest due (or sale) date first, then by number; documents without a due
    // date last.
    DueInvoiceStatement GetDueInvoiceSqlText(const QString& ContNo, const QString& ClientCode,
                                             const QString& ServNumber, const QString& InvoiceType,
                                             const QString& AcctType, const QString& DocKind,
                                             const QString& Level);
    // The documents of that statement; no value (and a log line) when it is empty.
    std::optional<std::vector<DueDocument>>
    GetDueInvoices(const QString& ContNo, const QString& ClientCode, const QString& ServNumber,
                   const QString& InvoiceType, const QString& AcctType, const QString& DocKind,
                   const QString& Level);

private:
    AppContext& m_ctx;
};
