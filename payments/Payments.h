#pragma once

#include "AccountFigures.h"
#include "data/Db.h"

#include <QDate>
#include <QString>

#include <vector>

class AppContext;

// Payments and what they pay. A payment is one row of Payments, known by its receipt number; each
// document it pays (an invoice, or a day cash sale not billed yet) gets one InvoicePayment row with
// the amount given to it, and the document's head carries the running total in PaidAmount.
//
// An amount spread over several open documents of a customer goes through the distribution table
// TmpPaymentAlloc of the operation (its TransID) in two phases: FillPaymentDistribTable writes one
// row per document, oldest due date first, giving each what it still owes until the amount is
// used; SetPaymentUpdate / SavePaymentAllocation then apply the rows (paid totals raised,
// InvoicePayment rows written) and UpdatePaymentInvStatus recomputes the statuses. The caller
// clears the rows afterwards (Numbering::DeletePaymentTempTablesRecords).
//
// Every function that writes runs in one database transaction (a savepoint inside a caller's
// transaction): a failure leaves nothing half written. Failures are logged and give the failure
// value; functions taking a caller-owned OK flag clear it on failure and never set it.
class Payments {
public:
    explicit Payments(AppContext& ctx)
        : m_ctx(ctx) {}

    // Payment types (Payments.PaymType).
    static constexpr QLatin1String SalePayment{"PM"};
    static constexpr QLatin1String ReversePayment{"RV"};
    static constexpr QLatin1String AdvancePayment{"AC"};
    static constexpr QLatin1String RefundPayment{"RF"};
    static constexpr QLatin1String DepositPayment{"DP"};
    static constexpr QLatin1String CreditNotePayment{"CN"};
    // Payment levels: contract; contract and customer; contract, customer and service number.
    static constexpr QLatin1String LevelContract{"00"};
    static constexpr QLatin1String LevelCustomer{"01"};
    static constexpr QLatin1String LevelService{"02"};

    // Writes the payment under a new receipt number (drawn so that two tills never share one),
    // with the current login as cashier and the current branch, and, unless it is a reverse
    // payment, its collection fee as a closed "CF" invoice paid by this receipt. A user attached
    // to no paydesk is told "User not allow to collect payment !" and nothing is written; an
    // amount of exactly 0 writes nothing and tells nothing. ReceiptNo receives the number only
    // when the payment is written.
    // With paying, the InvoicePayment row of the document it pays is written with it (in one
    // statement on a server), as SaveInvoicePayment would.
    struct Paying {
        int InvoiceNo = -1;
        int SaleRef = 0;
        double PaidAmount = 0;
        QString InvoiceType;
    };
    bool SavePayment(const QString& ContNo, const QString& ClientCode, const QString& ServNumber,
                     int& ReceiptNo, double Change, double CollFees, double PaidAmount,
                     double HandedAmt, const QString& PdkCode, const QString& Note,
                     const QString& Paym_DocNo, const QString& CurrencyCode,
                     const QString& PaymodCode, const QDate& PayDate, const QString& PaymType,
                     const Paying* paying = nullptr);
    // One InvoicePayment row: the amount the receipt gives to the document.
    bool SaveInvoicePayment(int InvoiceNo, int SaleRef, int ReceiptNo, double PaidAmount,
                            const QString& InvoiceType);
    // The collection-fee document of a receipt: a "CF" invoice of account type "AR", closed from
    // the start, noted "Collection Fees", dated and due InvoiceDate, with its InvoicePayment row.
    // Both or neither are written; true when they are.
    bool SavePaymentCollFees(int ReceiptNo, const QString& ContNo, const QString& ClientCode,
                             double PaidAmount, double NetAmount, double DiscAmount,
                             double TaxAmount, double GrossAmount, const QString& ValidStatus,
                             const QString& PayModCode, const QDate& InvoiceDate);
    // "02" with a service number, else "01" with a customer code, else "00".
    void getPaymentLevel(const QString& ContNo, const QString& ClientCode,
                         const QString& ServNumber, QString& Level);

    // The fill phase. Replaces the distribution rows of TransID with the customer's open
    // documents of kind DocKind ("INV" or "CSH"), oldest due date first then by number, each
    // given what it still owes until Amount is used up; the last one reached may be paid in
    // part. TotalAssigned receives what was given (Amount minus what is left to the caller). A
    // document the table refuses as already selected is told to the user and not counted.
    // Deposits ("DP") are not distributed: the rows are cleared and nothing is given. On failure
    // no row is written, TotalAssigned is 0 and OK is cleared.
    void FillPaymentDistribTable(int TransID, const QString& Level, const QString& ContNo, bool& OK,
                                 double& TotalAssigned, const QString& InvoiceType,
                                 const QString& AcctType, const QString& PaymType,
                                 const QString& DocKind, const QString& PayModCode,
                                 const QString& ServNumber, const QString& ClientCode,
                                 double Amount);
    // The distribution values of one open document: for "INV" those of the invoice, for "CSH"
    // InvoiceNo -1, type "CS" and the sale date as due date; Balance = NetAmount - PaidAmount.
    // Another kind leaves the outputs unchanged. DueDate is "yyyy/MM/dd", empty without a date.
    void GetOneOpenInvoiceDetails(const AccountFigures::DueDocument& Row, const QString& DocKind,
                                  int& SaleRef, double& Balance, double& PaidAmount,
                                  double& NetAmount, QString& DueDate, QString& InvoiceType,
                                  int& InvoiceNo);
    // One distribution row, with InvBalance = NetAmount - (PaidAmount + AssignedAmt). A document
    // already in the distribution of TransID is refused: the user is told "Invoice already
    // selected for this Payment !" and the result is false.
    bool AddPaymentToDistribTable(int TransID, int SaleRef, int InvoiceNo, const QString& DueDate,
                                  double AssignedAmt, double PaidAmount, double NetAmount,
                                  const QString& InvoiceType);
    // The apply phase, for sale and reverse payments ("PM", "RV"): every distribution row of
    // TransID raises its document's paid amount by its assigned amount and gets its
    // InvoicePayment row for ReceiptNo. All rows or none: 1 when done, 0 on any failure. Other
    // payment types change nothing and give 1. The unnamed values are kept for the callers.
    int SavePaymentAllocation(int TransID, int ReceiptNo, double TotalAssigned,
                              const QString& PayModCode, const QDate& PayDate,
                              const QString& ClientCode, const QString& ContNo,
                              const QString& PaymType);
    // SavePaymentAllocation == 1.
    bool SetPaymentUpdate(int TransID, int ReceiptNo, double TotalAssigned, double Remaining,
                          const QString& PayModCode, const QDate& PayDate,
                          const QString& ClientCode, const QString& ContNo,
                          const QString& PaymType);
    // Recomputes the paid or open status of every document of the distribution of TransID; all
    // of them or none. True when done.
    bool UpdatePaymentInvStatus(int TransID);
    // A whole allocation run in one transaction: fill, apply (for "PM" and "RV"), statuses, and
    // the distribution rows of TransID cleared. TotalAssigned receives what was given. On any
    // failure nothing of the run stays (TotalAssigned 0, the distribution as it was) and the
    // result is false. The contract's account is locked for the run, so that two tills paying
    // the same invoices at once never give them more than they owe. AssignedTo, when given,
    // receives each document's number and what it was given, in the order given.
    struct Assignment {
        int InvoiceNo;
        double Assigned;
    };
    bool allocatePayment(int TransID, int ReceiptNo, const QString& Level, const QString& ContNo,
                         const QString& ClientCode, const QString& ServNumber,
                         const QString& InvoiceType, const QString& AcctType,
                         const QString& PaymType, const QString& DocKind, const QString& PayModCode,
                         const QDate& PayDate, double Amount, double& TotalAssigned,
                         std::vector<Assignment>* AssignedTo = nullptr);
    // Within a transaction: holds the contract's account until it ends; another till's run on
    // the same account waits (a server locks the contract row; SQLite has one writer at a time).
    void lockAccount(const QString& ContNo);
    // Deletes the invoice and its InvoicePayment rows.
    bool DeletePaymentInvoice(int InvoiceNo);
    // Tells the user that a document was taken twice into one payment, when the database's
    // message is a refused key.
    void CheckIndexDestruction(const QString& Message);

private:
    // The parts of the public functions, run inside their transaction; they throw on failure.
    void insertInvoicePayment(int InvoiceNo, int SaleRef, int ReceiptNo, double PaidAmount,
                              const QString& InvoiceType);
    static Db::Change invoicePaymentRow(int InvoiceNo, int SaleRef, int ReceiptNo,
                                        double PaidAmount, const QString& InvoiceType);
    void writeCollFees(int ReceiptNo, const QString& ContNo, const QString& ClientCode,
                       double PaidAmount, double NetAmount, double DiscAmount, double TaxAmount,
                       double GrossAmount, const QString& ValidStatus, const QString& PayModCode,
                       const QDate& InvoiceDate);
    void applyAllocation(int TransID, int ReceiptNo);
    // Throws a DbError of kind UniqueViolation for a document already in the distribution.
    void insertAllocRow(int TransID, int SaleRef, int InvoiceNo, const QString& DueDate,
                        double AssignedAmt, double PaidAmount, double NetAmount,
                        const QString& InvoiceType);

    AppContext& m_ctx;
};
