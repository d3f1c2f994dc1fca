#pragma once

#include <QDate>
#include <QString>
#include <QVector>

class AppContext;

// The billing of day cash sales. A cash sale ("CSH") is recorded as a day cash sale
// (DayCshSale_Head with its lines DayCshSale_Det and ranges DayCshSale_SN) and stays unbilled
// until it is billed: it then gets an invoice of sale type "DCS" (invoice type "CS") carrying its
// lines, ranges and payments, is marked billed, is copied to the billed cash sales
// (CashSales_Head, CashSales_Det, CashSales_SN) and leaves the day tables with the other billed
// and abandoned day cash sales. The invoice is printed once the billing is committed.
//
// A sale is billed either right after it is recorded, when the cashier ticked "Billed", inside
// the sale recording's transaction, or later from the list of unbilled cash sales, in a
// transaction of its own.
//
// A billing is one database transaction (a savepoint inside a caller's): done whole or not at
// all. The day cash sale's head row is locked first, so that the same sale billed from two tills
// at once is billed once; the other till finds it gone and is refused.
class Billing {
public:
    explicit Billing(AppContext& ctx)
        : m_ctx(ctx) {}

    // The head of a day cash sale, as GetSaleInfos reads it.
    struct SaleInfos {
        QString Billed;
        QString Valid_Status;
        QString Paid;
        QString Delivered;
        QString PaymentStatus; // "CLOSED" when PaidAmount covers NetAmount, else "OPEN"
        QString PayModCode;
        QString ClientCode;
        QString ContNo;
        double PaidAmount = 0;
        double NetAmount = 0;
        double DiscAmount = 0;
        double TaxAmount = 0;
        double GrossAmount = 0;
    };

    // A day cash sale not billed yet, as the billing list shows it.
    struct UnbilledSale {
        int SaleRef = 0;
        QDate SaleDate;
        QString ContNo;
        QString ClientCode;
        double NetAmount = 0;
        double PaidAmount = 0;
        QString Paid;
        QString Delivered;
        QString Valid_Status;
        bool Billable = false; // SaleCanbeBilled says yes
    };

    // The day cash sales not billed yet of contract ContNo (every contract when empty), sold
    // from one day to another (both included; an invalid date leaves that end open), by sale
    // date then sale reference. Empty, and logged, on failure.
    QVector<UnbilledSale> unbilledSales(const QString& ContNo, const QDate& from, const QDate& to);

    // Reads the day cash sale SaleRef into Infos, cleared first. False when there is no such day
    // cash sale (billed ones have left the day tables), or on failure.
    bool GetSaleInfos(int SaleRef, SaleInfos& Infos);
    // A day cash sale can be billed when it is not billed yet, its validation is not open, and
    // it was paid or delivered (one neither paid nor delivered is abandoned).
    bool SaleCanbeBilled(const QString& Billed, const QString& Valid_Status, const QString& Paid,
                         const QString& Delivered) const;

    // Bills the day cash sale SaleRef: a new invoice of its amounts, customer and pay mode, dated
    // today, noted "Day Cash Sales Declaration", with the sale's lines and ranges (copied from the
    // day tables, whatever the temporary tables held); the invoice's payment status and the
    // sale's Paid flag follow their balances; the sale's payments and its head carry the invoice
    // number; the sale is copied to the billed cash sales; its temporary rows and log row go; the
    // day tables are cleaned. InvoiceNo receives the number once the billing is done.
    //
    // A sale that does not exist, or cannot be billed, is refused: "Sale billing Failed !" is
    // shown, nothing is written, OK is left as it is and the result is false. Any other failure
    // undoes the whole billing, is logged and clears OK. OK is never set.
    //
    // Run on its own, the invoice is printed after the commit. Run inside a caller's transaction
    // (the sale recording), nothing is printed: the caller prints with PrintBilledInvoice once it
    // has committed.
    bool BilledCashSale(int SaleRef, int& InvoiceNo, bool& OK);
    // Prints a billing's invoice with the copy count of the settings.
    void PrintBilledInvoice(int InvoiceNo);

    // The parts of a billing, each in a transaction of its own (a savepoint inside the billing's).
    // Each clears OK and logs on failure, and never sets it.
    //
    // The sale's payments and its day cash sale head carry InvoiceNo; the head is marked billed.
    // The head must exist.
    bool UpdatedBilledCashSaleInvoice(int SaleRef, int InvoiceNo, bool& OK);
    // Copies the day cash sale's head, lines and ranges into the billed cash sales. The head must
    // exist, and may be copied once only.
    bool TransferBilledCshSale(int SaleRef, bool& OK);
    // Replaces the temporary lines and ranges of TransID SaleRef with the day cash sale's, every
    // column included, so that the invoice written from them carries exactly the sale's lines.
    bool GetContractDayCshSaleDetails(int SaleRef, bool& OK);
    // Clears the day tables of every till: the abandoned day cash sales (their stock given back),
    // then the billed ones already copied to the billed cash sales. True when both ran.
    bool CleanDayCshSaleAfterBilling();

private:
    // The billing inside its transaction: the invoice number, or 0 when the sale is refused.
    // Throws on failure.
    int bill(int SaleRef, int preset = -1);
    // The head of the sale; false when there is none. Throws on failure.
    bool readSaleInfos(int SaleRef, SaleInfos& Infos);

    AppContext& m_ctx;
};
