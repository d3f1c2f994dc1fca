#pragma once

#include <QDate>
#include <QString>

#include <optional>

class AppContext;

// The heads of sales and invoices: invoice and receipt numbers, the insertion of a sale or
// invoice head with its detail rows, paid amounts, the paid, delivered and payment statuses, the
// account type of deposits, and the clean-up of day cash sales. A cash sale ("CSH") is a day
// cash sale (DayCshSale_Head) found by its SaleRef until it is billed, then a billed cash sale
// (CashSales_Head) whose invoice carries its payments; every other sale type is an invoice
// (Invoice_Head) found by its InvoiceNo.
//
// Every function that writes does so in one database transaction (a savepoint inside a caller's
// transaction): it is done whole or not at all. A function without a result of its own returns
// true when it ran to its end. A head that is not there is a failure, not a silent no-op.
class SaleHeads {
public:
    explicit SaleHeads(AppContext& ctx)
        : m_ctx(ctx) {}

    // The next invoice / receipt number, drawn from a counter so that two tills never get the
    // same one; -1 on failure.
    int GetInvoiceNo();
    int GetReceiptNo();

    // Writes the head of a new sale: a day cash sale for "CSH" (Paid and Billed "NO"), an
    // invoice for every other type (payment status "OPEN", "CLOSED" for "RF" and "CF"). For
    // "CSH", "INV", "DCS" and "AT" the temporary detail, serial-number and tax rows of SaleRef
    // are copied with it. InvoiceType receives the invoice type of SaleType. False, with OK
    // cleared and nothing written, on failure; OK is never set.
    bool SaveNewInvoice(int SaleRef, int InvoiceNo, const QString& SaleType, bool& OK,
                        QString& InvoiceType, bool Reserved, const QString& Assign_Lvl,
                        const QString& AcctType, const QString& Delivered, const QString& Note,
                        double PaidAmount, double NetAmount, double DiscAmount, double TaxAmount,
                        double GrossAmount, const QString& Valid_Status, const QString& PayModCode,
                        const QDate& Date, const QString& ServNumber, const QString& ClientCode,
                        const QString& ContNo);

    // NetAmount - PaidAmount of the head in Table (INVOICE_HEAD, DAYCSHSALE_HEAD or
    // CASHSALES_HEAD), found by SaleRef for "CSH", by InvoiceNo otherwise; 0 when there is no
    // such head, -1 on failure.
    double GetSaleBalance(const QString& Table, const QString& SaleType, int SaleRef,
                          int InvoiceNo);
    // Adds Amount to the paid amount of the sale, in place. A billed cash sale's invoice is paid
    // the same amount.
    bool UpdateSalePayment(int InvoiceNo, int SaleRef, const QString& SaleType, bool Billed,
                           double Amount);
    // The sale is settled when its balance does not exceed Variance either way: a cash sale is
    // then Paid "YES" (else "NO"), an invoice "CLOSED" (else "OPEN"); a settled deposit also
    // gets its account type. A balance that cannot be read changes nothing.
    bool UpdateSaleStatus(const QString& SaleType, int InvoiceNo, int SaleRef, bool Billed);
    // Paid "YES" or "NO" on the day cash sale or, billed, on the billed cash sale and its
    // invoice's payment status; billed day cash sales are then cleared.
    bool UpdatePaidSale(int InvoiceNo, int SaleRef, bool Billed, bool Paid);
    // Payment status "CLOSED" or "OPEN" of the invoice (two historic names, one statement).
    bool UpdateInvoiceStatus(int InvoiceNo, bool Closed);
    bool CloseSale(int InvoiceNo, bool Closed);
    // Delivered "YES" on the day cash sale or, billed, on the billed cash sale.
    bool UpdateDeliveredSale(int SaleRef, bool Billed);
    // Adds Amount to the invoice's paid amount for Mode "ADD", removes it for any other mode.
    bool UpdateInvoicePaidAmount(int InvoiceNo, const QString& Mode, double Amount);
    // A deposit invoice still owed is "AR", a settled one "AP".
    bool UpdateDPInvACCTType(int InvoiceNo);
    bool SetAcctTypeTo(int InvoiceNo, const QString& AcctType);

    // Deletes the day cash sales already billed (their copy in CashSales_Head exists) with their
    // lines and ranges. A billed day cash sale without that copy is kept.
    bool DeleteDayCashSaleClosedSales();
    // Deletes the day cash sales neither billed, paid nor delivered, with their lines and
    // ranges, and gives their items and quantities back to stock: items "SOLD" become
    // "AVAILABLE" and the quantities go from the "SOLD" to the "AVAILABLE" stock row of the place
    // they were sold from. A sale whose place cannot be told (no serial items to show it and the
    // product sold from several places) is kept, with a log line. All or nothing: on any failure
    // no sale is deleted and nothing is given back.
    bool DeleteAbandonedCashSales();

private:
    template <class F> int drawn(F&& draw);
    struct Head {
        QString table;  // Invoice_Head, DayCshSale_Head or CashSales_Head
        QString column; // InvoiceNo or SaleRef
        int key = 0;
    };
    // The head a sale type reaches, as UpdateSalePayment chooses it.
    static Head headOf(const QString& SaleType, bool Billed, int InvoiceNo, int SaleRef);
    // The balance of the head; nothing when there is no such head. Throws on failure.
    std::optional<double> balanceOf(const Head& head);
    bool isSettled(double balance) const;
    // The parts of the public functions, run inside their transaction; they throw on failure.
    void addToPaid(const Head& head, double amount);
    void applySaleStatus(const QString& SaleType, int InvoiceNo, int SaleRef, bool Billed);
    void applyPaid(int InvoiceNo, int SaleRef, bool Billed, bool Paid);
    void applyInvoiceStatus(int InvoiceNo, bool Closed);
    void applyDepositAcctType(int InvoiceNo);
    void applyAcctType(int InvoiceNo, const QString& AcctType);
    void deleteClosedDaySales();
    // Deletes one abandoned day cash sale and gives its stock back; false when it was paid,
    // delivered or billed meanwhile. Throws a KeptSale when its place cannot be told.
    bool giveBackDaySale(int SaleRef);

    AppContext& m_ctx;
};
