#pragma once

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

class AppContext;

// Advances, deposits, credit and debit notes of a customer's account.
//
// An advance is an Invoice_Head row of type "AC" whose net (and gross) amount is minus what is
// left of it, linked by an InvoicePayment row to the receipt of the payment that brought the
// money; that row's paid amount is what is left. After a sale the customer's open advances are
// spent on the customer's open documents (AutoACAllocation): each advance in turn, oldest first,
// goes through the payment distribution of Payments against its own receipt, and is then shrunk
// to what remains or deleted when nothing does.
//
// A deposit is an invoice of type "DP" with its paid part; a debit note ("DN") an invoice the
// customer owes; a credit note ("CN") a negative invoice with a payment row of allocation type
// "CN" that pays the customer back.
//
// Spending one advance, writing a deposit and writing a note each run in one database
// transaction (a savepoint inside a caller's transaction): a failure leaves nothing half done.
// Documents are printed after the commit. Failures are logged and give the failure value;
// functions taking a caller-owned OK flag clear it on failure and never set it.
class AdvancesAndNotes {
public:
    explicit AdvancesAndNotes(AppContext& ctx)
        : m_ctx(ctx) {}

    // One open advance of the list.
    struct Advance {
        int InvoiceNo = 0;
        double NetAmount = 0; // minus what is left of it
        QString Assign_Lvl;
    };

    // The open, unreserved advances of the customer at payment level Level: "00" those of the
    // contract assigned at contract level; "01" those of the contract and customer code, or
    // without a customer code; "02" also of the service number, or without one (a missing code
    // is matched as an empty one on both databases). Oldest invoice date first, then by number.
    // No value (and a log line) for an unknown level or a failure.
    std::optional<std::vector<Advance>> GetACList(const QString& ContNo, const QString& ClientCode,
                                                  const QString& ServNumber, const QString& Level);
    // The open, unreserved advances of a contract (values: the contract, the reserved flag),
    // before the filters of the level.
    static const QString& openAdvancesSql();
    // The receipt that brought the advance and its pay mode (the link of lowest receipt number).
    // False, the outputs unchanged, when the advance has no payment link or on failure.
    bool GetACInvPaymentInfo(int InvoiceNo, int& ReceiptNo, QString& PayModCode);

    // Spends the customer's open advances of level Level on the open documents of kind DocKind
    // ("INV" or "CSH"), in the order of GetACList, under one new "PAY" operation identifier. An
    // advance without a payment link is skipped and logged. The run stops at the first advance
    // that is not used up (the documents are all paid). An advance whose spending fails is left
    // as it was and the run goes on with the next. True when no advance failed.
    bool AutoACAllocation(const QString& ContNo, const QString& ClientCode,
                          const QString& ServNumber, const QString& DocKind, const QString& Level);
    // Spends one advance, in one transaction: its remaining amount is read again under a row lock
    // (another till may have spent it meanwhile; Amount is then taken as the database holds it),
    // distributed over the open documents as payments of ReceiptNo, the paid documents' statuses
    // recomputed, and the advance shrunk to what remains (rounded to DecimalDigits) or deleted.
    // Stop is set when something remains. On failure nothing of it stays and OK is cleared.
    void ACAllocation(int TransID, const QString& DocKind, const QString& ContNo, bool& OK,
                      bool& Stop, const QString& PayModCode, const QString& AssignLvl,
                      double Amount, int ReceiptNo, int ACInvoiceNo, const QString& Level,
                      const QString& ServNumber, const QString& ClientCode);
    // Applies the distribution of TransID as payments of ReceiptNo, then keeps Rest on the
    // advance SourceInvoiceNo (SaveAC_DP_Invoice, mode "UPD") or, when Rest is not positive,
    // deletes it with its links. All or nothing; false when any part failed, the apply phase
    // included.
    bool UpdateInvoicePayment(int TransID, int SourceInvoiceNo, int ReceiptNo, double Rest,
                              double TotalAssigned, const QString& AcctType, const QString& Mode,
                              bool Reserved, const QString& AssignLvl, const QString& PayModCode,
                              const QDate& Date, const QString& ServNumber,
                              const QString& ClientCode, const QString& ContNo,
                              const QString& PaymType);
    // Mode "UPD": the advance or deposit InvoiceNo holds Amount (net and gross -Amount, the link
    // to ReceiptNo Amount); both or neither. Mode "INS" (PaymType "AC"): a new open advance
    // InvoiceNo of Amount (rounded to DecimalDigits), dated Date, at level AssignLvl, reserved
    // or not, linked to ReceiptNo, its sale reference SaleRef or else its own number; head and
    // link or neither. Other modes are refused (false, logged).
    bool SaveAC_DP_Invoice(int SaleRef, int InvoiceNo, int ReceiptNo, bool Reserved,
                           const QString& AssignLvl, const QString& Mode, double Amount,
                           const QString& AcctType, const QString& PayModCode, const QDate& Date,
                           const QString& ServNumber, const QString& ClientCode,
                           const QString& ContNo, const QString& PaymType);
    // Net and gross amount of the invoice; false when there is no such invoice.
    bool UpdateACInvoice(int InvoiceNo, double Amount);
    // Paid amount of the invoice's link to the receipt; false when there is no such link.
    bool UpdateACInvoicePayment(int InvoiceNo, int ReceiptNo, double Amount);

    // Writes a deposit invoice under a new number (type of SaleType, "DP"), at the customer's
    // payment level, account type "AP" when PaidAmount covers NetAmount else "AR", noted
    // "Deposit", dated and due Date, with its status and account type following its balance;
    // then prints it. InvoiceNo receives the number only when it is written; OK is cleared on
    // failure. No payment row is written for a deposit.
    void SaveDepositInvoice(int SaleRef, const QString& SaleType, const QString& ContNo, bool& OK,
                            int& InvoiceNo, double PaidAmount, double NetAmount,
                            const QString& ValidStatus, const QString& PayMode, const QDate& Date,
                            const QString& ServNumber, const QString& ClientCode);
    // A debit note ("DN", net Amount) or a credit note ("CN", net -Amount, with its payment of
    // Amount under a new receipt number), in one transaction; then the note ("DN") or the
    // receipt ("CN") is printed. InvoiceNo is drawn when it is not positive; ReceiptNo receives
    // the credit note's receipt. A credit note by a user who may not collect payments is refused
    // before anything is written ("User not allow to collect payment !"); any other failure
    // writes nothing and tells "Sale save failed !". True when the note is written.
    bool SaveCreditDebitNote(const QString& SaleType, const QString& ContNo,
                             const QString& ClientCode, double PaidAmount, double Amount,
                             int& InvoiceNo, int SaleRef, const QString& ValidStatus,
                             const QString& Currency, const QString& Note, const QString& PayMode,
                             const QDate& Date, int& ReceiptNo);
    // The payment row of a credit note: allocation type "CN", no payment type, the current
    // paydesk, branch and login. A user who may not collect payments is told so and nothing is
    // written; an amount of 0 writes nothing. ReceiptNo receives the number when it is written;
    // OK is cleared on failure.
    void SaveCreditNotePayment(const QString& ContNo, const QString& ClientCode, bool& OK,
                               int& ReceiptNo, double PaidAmount, double HandedAmt,
                               const QString& Note, const QString& Currency, const QString& PayMode,
                               const QDate& PayDate);

private:
    // The part of SaveCreditNotePayment run inside the caller's transaction; throws on failure.
    int insertCreditNotePayment(const QString& ContNo, const QString& ClientCode, double PaidAmount,
                                double HandedAmt, const QString& Note, const QString& Currency,
                                const QString& PayMode, const QDate& PayDate);

    AppContext& m_ctx;
};
