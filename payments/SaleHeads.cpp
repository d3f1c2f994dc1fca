/*
 * Writes and updates sale heads: invoices in Invoice_Head, unbilled day cash sales in
 * DayCshSale_Head and billed cash sales in CashSales_Head. headOf picks the table, key column and
 * key for a sale; a cash sale is found by SaleRef, everything else by InvoiceNo. Each public
 * function runs a private apply or add step inside a database transaction under m_ctx.guarded or
 * guardedVoid. A step throws Failure, and noHead when an update touches other than exactly one
 * row, so its whole transaction is undone. Paid amounts are raised in place, statuses follow
 * NetAmount - PaidAmount against the variance, and day cash sales are either deleted once billed
 * and copied or, when abandoned, have their stock given back.
 */
#include "SaleHeads.h"

#include "core/AppContext.h"
#include "core/CodeLists.h"
#include "core/StoredCodes.h"
#include "data/Db.h"
#include "data/Numbering.h"
#include "stock/StockMovements.h"

#include <QSqlRecord>

#include <cmath>
#include <map>
#include <set>
#include <tuple>

namespace {

// The MoveSequence counters of the document numbers.
const QString kInvoiceCounter = QStringLiteral("INVOICE");
const QString kReceiptCounter = QStringLiteral("RECEIPT");

// Fixed table and column names. They are the only text interpolated into SQL through %1 and %2 by
// balanceOf, addToPaid and applySaleStatus, because names cannot be bound as parameters.
const QString kInvoiceHead = QStringLiteral("Invoice_Head");
const QString kDayCashSaleHead = QStringLiteral("DayCshSale_Head");
const QString kCashSalesHead = QStringLiteral("CashSales_Head");
const QString kInvoiceNo = QStringLiteral("InvoiceNo");
const QString kSaleRef = QStringLiteral("SaleRef");

// A day cash sale whose stock cannot be given back for sure: it stays, and the clean-up goes on
// with the others.
class KeptSale : public Failure {
public:
    using Failure::Failure;
};

// Thrown when a head row expected to be unique is not found. For example, noHead(kInvoiceHead,
// kInvoiceNo, 42) reads "No row of Invoice_Head with InvoiceNo 42".
Failure noHead(const QString& table, const QString& column, int key) {
    return Failure(QStringLiteral("No row of %1 with %2 %3").arg(table, column).arg(key));
}

// Only Code::CashSale counts here. A Code::DayCashSale type takes the invoice path in headOf and
// SaveNewInvoice and is written to Invoice_Head.
bool isCashSale(const QString& saleType) {
    return saleType == Code::CashSale;
}

// The sale types a head is written for.
bool isKnownSaleType(const QString& saleType) {
    // Any type missing from this list gives false, and SaveNewInvoice then refuses it before
    // anything is written.
    for (const QLatin1String& known :
         {Code::CashSale, Code::DayCashSale, Code::IndirectSale, Code::Proforma, Code::Deposit,
          Code::DebitNote, Code::CreditNote, Code::InvAdvance, Code::InvRefund,
          Code::InvCollectionFees, Code::InvAdvanceTransfer}) {
        if (saleType == known)
            return true;
    }
    return false;
}

// The sale types whose detail rows are kept with the head.
bool keepsDetails(const QString& saleType) {
    // For these types SaveNewInvoice copies the detail rows through TransferSaleDetails in the
    // same transaction as the head.
    return saleType == Code::CashSale || saleType == Code::IndirectSale ||
           saleType == Code::DayCashSale || saleType == Code::InvAdvanceTransfer;
}

} // namespace

// For a cash sale with SaleRef 7, Billed gives {CashSales_Head, SaleRef, 7} and unbilled gives
// {DayCshSale_Head, SaleRef, 7}. Any other type gives {Invoice_Head, InvoiceNo, InvoiceNo}, and
// SaleRef is ignored.
SaleHeads::Head SaleHeads::headOf(const QString& SaleType, bool Billed, int InvoiceNo,
                                  int SaleRef) {
    if (!isCashSale(SaleType))
        return {kInvoiceHead, kInvoiceNo, InvoiceNo};
    return {Billed ? kCashSalesHead : kDayCashSaleHead, kSaleRef, SaleRef};
}

// Reads only the first matching row. A NULL amount reads as 0. No row gives nullopt, which
// GetSaleBalance turns into 0 and applyDepositAcctType turns into noHead.
std::optional<double> SaleHeads::balanceOf(const Head& head) {
    const QVector<QVariantList> rows =
        m_ctx.db().rows(QStringLiteral("SELECT NetAmount, PaidAmount FROM %1 WHERE %2 = ?")
                            .arg(head.table, head.column),
                        {head.key});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first().at(0).toDouble() - rows.first().at(1).toDouble();
}

// Uses the size of the balance, so an overpaid head counts too. With a variance of 0.10, balances
// of 0.10 and -0.05 are settled, while 0.11 is not.
bool SaleHeads::isSettled(double balance) const {
    // Compared to the ninth decimal, so that a balance equal to the variance (1.10 - 1.00
    // against 0.10) is settled whatever binary fractions make of it.
    return ValueFormats::roundTo(std::abs(balance), 9) <=
           ValueFormats::roundTo(m_ctx.values().Variance, 9);
}

// A number drawn on its own is one statement on a server (one round trip, no BEGIN and COMMIT
// around it); inside a caller's transaction it is a savepoint, so that a failed draw leaves that
// one usable. SQLite draws in a transaction of its own, retried while another till writes.
template <class F> int SaleHeads::drawn(F&& draw) {
    Db& db = m_ctx.db();
    if (db.kind() == DbKind::Postgres && db.transactionDepth() == 0)
        return draw();
    return db.transaction(draw);
}

// Draws the next number from the INVOICE counter, checked against INVOICE_HEAD.INVOICENO. The
// value handed to guarded for a failure is -1. GetReceiptNo below works the same way with the
// RECEIPT counter and PAYMENTS.RECEIPTNO.
int SaleHeads::GetInvoiceNo() {
    return m_ctx.guarded(QStringLiteral("Uutils.GetInvoiceNo"), 0, -1, [&] {
        const auto draw = [&] {
            return Numbering(m_ctx).drawNumber(kInvoiceCounter, QStringLiteral("INVOICE_HEAD"),
                                               QStringLiteral("INVOICENO"));
        };
        return drawn(draw);
    });
}

int SaleHeads::GetReceiptNo() {
    return m_ctx.guarded(QStringLiteral("Uutils.GetReceiptNo"), 0, -1, [&] {
        const auto draw = [&] {
            return Numbering(m_ctx).drawNumber(kReceiptCounter, QStringLiteral("PAYMENTS"),
                                               QStringLiteral("RECEIPTNO"));
        };
        return drawn(draw);
    });
}

// Looks up the invoice type, checks the sale type and picks the payment status. It then writes the
// head and copies the details in one transaction, so both are written or neither is. OK is only
// cleared on failure, never set.
bool SaleHeads::SaveNewInvoice(int SaleRef, int InvoiceNo, const QString& SaleType, bool& OK,
                               QString& InvoiceType, bool Reserved, const QString& Assign_Lvl,
                               const QString& AcctType, const QString& Delivered,
                               const QString& Note, double PaidAmount, double NetAmount,
                               double DiscAmount, double TaxAmount, double GrossAmount,
                               const QString& Valid_Status, const QString& PayModCode,
                               const QDate& Date, const QString& ServNumber,
                               const QString& ClientCode, const QString& ContNo) {
    const bool done = m_ctx.guardedVoid(QStringLiteral("UUtils.SaveNewInvoice"), 0, [&] {
        // Set before the type check, so the caller receives the invoice type even when the head is
        // refused.
        InvoiceType = CodeLists(m_ctx).getInvoiceType(SaleType);
        if (!isKnownSaleType(SaleType))
            throw Failure(QStringLiteral("No head is written for sale type \"%1\"").arg(SaleType));
        // Refund and collection-fee invoices are born closed because they need no further payment;
        // every other invoice starts open.
        const QString paymentStatus =
            SaleType == Code::InvRefund || SaleType == Code::InvCollectionFees ? Code::Closed
                                                                               : Code::Open;
        const QString login = m_ctx.values().CurrentUserLogin;
        Db& db = m_ctx.db();
        db.transaction([&] {
            // A cash sale becomes a day cash sale with Paid and Billed set to No and no invoice
            // number. InvoiceNo, AcctType, ServNumber, Assign_Lvl and Reserved are not stored for
            // it.
            if (isCashSale(SaleType)) {
                db.exec(QStringLiteral("INSERT INTO DayCshSale_Head (SaleDate, SaleRef, ContNo, "
                                       "ClientCode, UserLogin, PayModCode, GrossAmount, TaxAmount, "
                                       "DiscAmount, NetAmount, PaidAmount, Valid_Status, Paid, "
                                       "Delivered, Billed, Note) VALUES (?, ?, ?, ?, ?, ?, ?, ?, "
                                       "?, ?, ?, ?, ?, ?, ?, ?)"),
                        {Date, SaleRef, ContNo, ClientCode, login, PayModCode, GrossAmount,
                         TaxAmount, DiscAmount, NetAmount, PaidAmount, Valid_Status, Code::No,
                         Delivered, Code::No, Note});
            } else {
                // An invoice is found by its number: a head without one could never be paid.
                if (InvoiceNo <= 0)
                    throw Failure(QStringLiteral("No invoice number for the %1 head of sale %2")
                                      .arg(SaleType)
                                      .arg(SaleRef));
                // The time comes from the context clock and is formatted for storage; DueDate is
                // written equal to the invoice date.
                const QString time = m_ctx.formats().GetStoreTimeStr(m_ctx.clock().now().time());
                db.exec(QStringLiteral(
                            "INSERT INTO Invoice_Head (InvoiceNo, SaleRef, AcctType, ContNo, "
                            "ClientCode, ServNumber, InvoiceType, Assign_Lvl, UserLogin, "
                            "InvoiceDate, InvoiceTime, GrossAmount, TaxAmount, DiscAmount, "
                            "NetAmount, PaidAmount, Reserved, Valid_Status, Paymt_Status, DueDate, "
                            "Note) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                            "?, ?, ?)"),
                        {InvoiceNo,
                         SaleRef,
                         AcctType,
                         ContNo,
                         ClientCode,
                         ServNumber,
                         InvoiceType,
                         Assign_Lvl,
                         login,
                         Date,
                         time,
                         GrossAmount,
                         TaxAmount,
                         DiscAmount,
                         NetAmount,
                         PaidAmount,
                         Reserved ? Code::ReservedYes : Code::ReservedNo,
                         Valid_Status,
                         paymentStatus,
                         Date,
                         Note});
            }
            if (keepsDetails(SaleType)) {
                bool copied = true;
                StockMovements(m_ctx).TransferSaleDetails(SaleRef, SaleType, Date, copied);
                // Throwing here undoes the head written just above, because both steps run in the
                // same transaction.
                if (!copied)
                    throw Failure(
                        QStringLiteral("The details of sale %1 could not be copied").arg(SaleRef));
            }
        });
    });
    if (!done)
        OK = false;
    return done;
}

// Table is matched case-insensitively after trimming, and the canonical name is used, so "
// invoice_head " reads Invoice_Head. The key column follows SaleType, not Table. A missing row
// gives 0.0.
double SaleHeads::GetSaleBalance(const QString& Table, const QString& SaleType, int SaleRef,
                                 int InvoiceNo) {
    return m_ctx.guarded(QStringLiteral("UUtils.GetSaleBalance"), 0, -1.0, [&] {
        // The table cannot be bound: only the head tables are accepted.
        QString table;
        for (const QString& head : {kInvoiceHead, kDayCashSaleHead, kCashSalesHead}) {
            if (Table.trimmed().compare(head, Qt::CaseInsensitive) == 0)
                table = head;
        }
        if (table.isEmpty())
            throw Failure(QStringLiteral("\"%1\" is not a sale head table").arg(Table));
        const bool bySaleRef = isCashSale(SaleType);
        return balanceOf(
                   {table, bySaleRef ? kSaleRef : kInvoiceNo, bySaleRef ? SaleRef : InvoiceNo})
            .value_or(0.0);
    });
}

// COALESCE lets a head with a NULL paid amount start from 0. Amount may be negative, since
// UpdateInvoicePaidAmount passes subtractions through here. Anything other than one changed row
// throws and undoes the caller's transaction.
void SaleHeads::addToPaid(const Head& head, double amount) {
    // In place: two tills paying the same sale never lose each other's amount.
    if (m_ctx.db().exec(
            QStringLiteral("UPDATE %1 SET PaidAmount = COALESCE(PaidAmount, 0) + ? WHERE %2 = ?")
                .arg(head.table, head.column),
            {amount, head.key}) != 1)
        throw noHead(head.table, head.column, head.key);
}

// For a billed cash sale with SaleRef 7 and invoice 42 paid 50, CashSales_Head 7 and Invoice_Head
// 42 each gain 50. Both updates happen or neither does.
bool SaleHeads::UpdateSalePayment(int InvoiceNo, int SaleRef, const QString& SaleType, bool Billed,
                                  double Amount) {
    return m_ctx.guarded(QStringLiteral("UUtils.UpdateSalePayment"), 0, false, [&] {
        m_ctx.db().transaction([&] {
            addToPaid(headOf(SaleType, Billed, InvoiceNo, SaleRef), Amount);
            // A billed cash sale's payment also pays the invoice that billed it.
            if (isCashSale(SaleType) && Billed)
                addToPaid({kInvoiceHead, kInvoiceNo, InvoiceNo}, Amount);
        });
        return true;
    });
}

// Only reads and flags; the paid amount is not changed. Cash sales get their Paid flag, invoices
// get Paymt_Status, and a settled deposit also has its account type reset.
void SaleHeads::applySaleStatus(const QString& SaleType, int InvoiceNo, int SaleRef, bool Billed) {
    const Head head = headOf(SaleType, Billed, InvoiceNo, SaleRef);
    // The head row is locked as its balance is read, so that a payment committed meanwhile by
    // another till waits and its own status update sees the final balance.
    const QVector<QVariantList> rows =
        m_ctx.db().rows(QStringLiteral("UPDATE %1 SET PaidAmount = PaidAmount WHERE %2 = ? "
                                       "RETURNING NetAmount, PaidAmount")
                            .arg(head.table, head.column),
                        {head.key});
    // RETURNING yields one row per updated head; zero or several rows throw.
    if (rows.size() != 1)
        throw noHead(head.table, head.column, head.key);
    const bool settled = isSettled(rows.first().at(0).toDouble() - rows.first().at(1).toDouble());
    if (isCashSale(SaleType)) {
        applyPaid(InvoiceNo, SaleRef, Billed, settled);
        return;
    }
    applyInvoiceStatus(InvoiceNo, settled);
    // applyDepositAcctType rereads the balance on the row locked above, finds it settled and sets
    // Code::Payable.
    if (settled && SaleType == Code::Deposit)
        applyDepositAcctType(InvoiceNo);
}

bool SaleHeads::UpdateSaleStatus(const QString& SaleType, int InvoiceNo, int SaleRef, bool Billed) {
    return m_ctx.guardedVoid(QStringLiteral("UUtils.UpdateSaleStatus"), 0, [&] {
        m_ctx.db().transaction([&] { applySaleStatus(SaleType, InvoiceNo, SaleRef, Billed); });
    });
}

// For an unbilled sale only the day row counts. For a billed sale the day row's count is ignored:
// CashSales_Head must match, the invoice status follows Paid, and then every billed day sale
// already copied is deleted, not only this one.
void SaleHeads::applyPaid(int InvoiceNo, int SaleRef, bool Billed, bool Paid) {
    Db& db = m_ctx.db();
    const QString value = Paid ? Code::Yes : Code::No;
    // A billed sale's day row may already be gone: the billed cash sale is the one that counts.
    const int day = db.exec(QStringLiteral("UPDATE DayCshSale_Head SET Paid = ? WHERE SaleRef = ?"),
                            {value, SaleRef});
    if (!Billed) {
        if (day != 1)
            throw noHead(kDayCashSaleHead, kSaleRef, SaleRef);
        return;
    }
    if (db.exec(QStringLiteral("UPDATE CashSales_Head SET Paid = ? WHERE SaleRef = ?"),
                {value, SaleRef}) != 1)
        throw noHead(kCashSalesHead, kSaleRef, SaleRef);
    applyInvoiceStatus(InvoiceNo, Paid);
    deleteClosedDaySales();
}

bool SaleHeads::UpdatePaidSale(int InvoiceNo, int SaleRef, bool Billed, bool Paid) {
    return m_ctx.guardedVoid(QStringLiteral("UUtils.UpdatePaidSale"), 0, [&] {
        m_ctx.db().transaction([&] { applyPaid(InvoiceNo, SaleRef, Billed, Paid); });
    });
}

// Closed gives Code::Closed and false gives Code::Open. Exactly one invoice must match.
void SaleHeads::applyInvoiceStatus(int InvoiceNo, bool Closed) {
    if (m_ctx.db().exec(
            QStringLiteral("UPDATE Invoice_Head SET Paymt_Status = ? WHERE InvoiceNo = ?"),
            {Closed ? Code::Closed : Code::Open, InvoiceNo}) != 1)
        throw noHead(kInvoiceHead, kInvoiceNo, InvoiceNo);
}

bool SaleHeads::UpdateInvoiceStatus(int InvoiceNo, bool Closed) {
    return m_ctx.guardedVoid(QStringLiteral("UUtils.UpdateInvoiceStatus"), 0, [&] {
        m_ctx.db().transaction([&] { applyInvoiceStatus(InvoiceNo, Closed); });
    });
}

// Same work as UpdateInvoiceStatus, logged under its own name.
bool SaleHeads::CloseSale(int InvoiceNo, bool Closed) {
    return m_ctx.guardedVoid(QStringLiteral("UUtils.CloseSale"), 0, [&] {
        m_ctx.db().transaction([&] { applyInvoiceStatus(InvoiceNo, Closed); });
    });
}

// Only ever sets Delivered to Yes. The day row's count matters only when the sale is unbilled; a
// billed sale must match in CashSales_Head.
bool SaleHeads::UpdateDeliveredSale(int SaleRef, bool Billed) {
    return m_ctx.guardedVoid(QStringLiteral("UUtils.UpdateDeliveredSale"), 0, [&] {
        Db& db = m_ctx.db();
        db.transaction([&] {
            const int day = db.exec(
                QStringLiteral("UPDATE DayCshSale_Head SET Delivered = ? WHERE SaleRef = ?"),
                {Code::Yes, SaleRef});
            if (!Billed) {
                if (day != 1)
                    throw noHead(kDayCashSaleHead, kSaleRef, SaleRef);
                return;
            }
            if (db.exec(QStringLiteral("UPDATE CashSales_Head SET Delivered = ? WHERE SaleRef = ?"),
                        {Code::Yes, SaleRef}) != 1)
                throw noHead(kCashSalesHead, kSaleRef, SaleRef);
        });
    });
}

bool SaleHeads::UpdateInvoicePaidAmount(int InvoiceNo, const QString& Mode, double Amount) {
    return m_ctx.guardedVoid(QStringLiteral("UUtils.UpdateInvoicePaidAmount"), 0, [&] {
        // Only the exact text "ADD" adds. Any other Mode subtracts, so Mode "REMOVE" with Amount
        // 30 lowers PaidAmount by 30.
        const double change = Mode == QLatin1String("ADD") ? Amount : -Amount;
        m_ctx.db().transaction([&] { addToPaid({kInvoiceHead, kInvoiceNo, InvoiceNo}, change); });
    });
}

// The balance decides the account type: an open balance gives Code::Receivable, a settled one
// gives Code::Payable.
void SaleHeads::applyDepositAcctType(int InvoiceNo) {
    const std::optional<double> balance = balanceOf({kInvoiceHead, kInvoiceNo, InvoiceNo});
    if (!balance)
        throw noHead(kInvoiceHead, kInvoiceNo, InvoiceNo);
    // Still owed by the customer: receivable; settled: the shop holds it for the customer.
    applyAcctType(InvoiceNo, isSettled(*balance) ? Code::Payable : Code::Receivable);
}

bool SaleHeads::UpdateDPInvACCTType(int InvoiceNo) {
    return m_ctx.guardedVoid(QStringLiteral("UUtils.UpdateDPInvACCTType"), 0, [&] {
        m_ctx.db().transaction([&] { applyDepositAcctType(InvoiceNo); });
    });
}

// Exactly one invoice must match, otherwise noHead is thrown.
void SaleHeads::applyAcctType(int InvoiceNo, const QString& AcctType) {
    if (m_ctx.db().exec(QStringLiteral("UPDATE Invoice_Head SET AcctType = ? WHERE InvoiceNo = ?"),
                        {AcctType, InvoiceNo}) != 1)
        throw noHead(kInvoiceHead, kInvoiceNo, InvoiceNo);
}

bool SaleHeads::SetAcctTypeTo(int InvoiceNo, const QString& AcctType) {
    return m_ctx.guardedVoid(QStringLiteral("UUtils.SetAcctTypeTo"), 0, [&] {
        m_ctx.db().transaction([&] { applyAcctType(InvoiceNo, AcctType); });
    });
}

// Candidates are taken oldest first. Each sale's serial and detail rows are removed only after its
// conditional head delete removed a row.
void SaleHeads::deleteClosedDaySales() {
    Db& db = m_ctx.db();
    // Only a billed sale already copied into the billed cash sales goes: a billing that stopped
    // between marking the sale and copying it loses nothing.
    const QVector<QVariantList> sales =
        db.rows(QStringLiteral("SELECT h.SaleRef FROM DayCshSale_Head h WHERE h.Billed = ? AND "
                               "EXISTS (SELECT 1 FROM CashSales_Head c WHERE c.SaleRef = "
                               "h.SaleRef) ORDER BY h.SaleDate, h.SaleRef"),
                {Code::Yes});
    for (const QVariantList& row : sales) {
        const int sale = row.at(0).toInt();
        // The head goes first, on its condition: a sale another till changed meanwhile stays
        // whole.
        if (db.exec(QStringLiteral("DELETE FROM DayCshSale_Head WHERE SaleRef = ? AND Billed = ?"),
                    {sale, Code::Yes}) != 1)
            continue;
        // Serial rows are removed before detail rows, both keyed by the same SaleRef.
        db.exec(QStringLiteral("DELETE FROM DayCshSale_SN WHERE SaleRef = ?"), {sale});
        db.exec(QStringLiteral("DELETE FROM DayCshSale_Det WHERE SaleRef = ?"), {sale});
    }
}

bool SaleHeads::DeleteDayCashSaleClosedSales() {
    return m_ctx.guardedVoid(QStringLiteral(".DeleteDayCashSaleClosedSales"), 0,
                             [&] { m_ctx.db().transaction([&] { deleteClosedDaySales(); }); });
}

// Returns false without touching the stock when the head is no longer unbilled, unpaid and
// undelivered. Otherwise the head is gone and the stock must be given back, or an exception undoes
// the head delete too.
bool SaleHeads::giveBackDaySale(int SaleRef) {
    Db& db = m_ctx.db();
    // The head goes first, on its condition: a sale paid, delivered or billed meanwhile stays.
    if (db.exec(QStringLiteral("DELETE FROM DayCshSale_Head WHERE SaleRef = ? AND Billed = ? AND "
                               "Paid = ? AND Delivered = ?"),
                {SaleRef, Code::No, Code::No, Code::No}) != 1)
        return false;

    using Line = std::pair<QString, double>;             // product, unit price
    using Place = std::tuple<QString, QString, QString>; // product, warehouse, bin
    std::map<Line, qint64> rangeQuantity;                // items recorded per line
    std::map<Place, qint64> givenBack;                   // quantity per stock row
    std::set<std::pair<QString, QString>> salePlaces;    // where the sale's items are

    // The items still sold go back, each in the place it is in.
    const QVector<QVariantList> ranges =
        db.rows(QStringLiteral("SELECT ProductCode, UnitPrice, FstItemNo, LastItemNo, Quantity "
                               "FROM DayCshSale_SN WHERE SaleRef = ? ORDER BY ProductCode, "
                               "UnitPrice, SNRangeCode"),
                {SaleRef});
    for (const QVariantList& r : ranges) {
        const QString product = r.at(0).toString();
        const qint64 first = r.at(2).toLongLong();
        const qint64 last = r.at(3).toLongLong();
        // Adds the range's recorded Quantity, which can differ from the number of items actually
        // found sold in Stock_SN below.
        rangeQuantity[{product, r.at(1).toDouble()}] += r.at(4).toLongLong();
        const QVector<QVariantList> places =
            db.rows(QStringLiteral("SELECT WH_Code, Bin_Code, COUNT(*) FROM Stock_SN WHERE ItemNo "
                                   "BETWEEN ? AND ? AND ProdCode = ? AND Status = ? GROUP BY "
                                   "WH_Code, Bin_Code ORDER BY WH_Code, Bin_Code"),
                    {first, last, product, Code::Sold});
        for (const QVariantList& at : places) {
            // Counts only items still marked Sold, per warehouse and bin; the update below then
            // marks exactly those items Available.
            givenBack[{product, at.at(0).toString(), at.at(1).toString()}] += at.at(2).toLongLong();
            salePlaces.insert({at.at(0).toString(), at.at(1).toString()});
        }
        db.exec(QStringLiteral("UPDATE Stock_SN SET Status = ? WHERE ItemNo BETWEEN ? AND ? AND "
                               "ProdCode = ? AND Status = ?"),
                {Code::Available, first, last, product, Code::Sold});
    }

    // The quantities without serial items go back to the place the sale's items came from, or
    // else to the one place holding that many sold of the product.
    const QVector<QVariantList> lines =
        db.rows(QStringLiteral("SELECT ProductCode, UnitPrice, SUM(Quantity) FROM DayCshSale_Det "
                               "WHERE SaleRef = ? GROUP BY ProductCode, UnitPrice "
                               "ORDER BY ProductCode, UnitPrice"),
                {SaleRef});
    for (const QVariantList& l : lines) {
        const QString product = l.at(0).toString();
        // The units without serial items. For example, detail lines summing to 10 at one price,
        // with ranges recording 6, leave 4 to place.
        const qint64 rest = l.at(2).toLongLong() - rangeQuantity[{product, l.at(1).toDouble()}];
        if (rest <= 0)
            continue;
        std::pair<QString, QString> place;
        // When all of the sale's serial items sat in one place, the rest goes there, even for a
        // product that had no serial items.
        if (salePlaces.size() == 1) {
            place = *salePlaces.begin();
        } else {
            const QVector<QVariantList> candidates =
                db.rows(QStringLiteral("SELECT WH_Code, Bin_Code FROM Stock WHERE ProdCode = ? "
                                       "AND Status = ? AND Quantity >= ? ORDER BY WH_Code, "
                                       "Bin_Code"),
                        {product, Code::Sold, rest});
            // With no serial place to follow, exactly one Stock row holding at least rest sold
            // units must exist. Zero or several candidates keep the sale through KeptSale.
            if (candidates.size() != 1)
                throw KeptSale(QStringLiteral("Day cash sale %1 is kept: the warehouse and bin "
                                              "its %2 %3 were sold from cannot be told")
                                   .arg(SaleRef)
                                   .arg(rest)
                                   .arg(product));
            place = {candidates.first().at(0).toString(), candidates.first().at(1).toString()};
        }
        givenBack[{product, place.first, place.second}] += rest;
    }

    StockMovements moves(m_ctx);
    // Each place moves its quantity from Sold to Available. A failure here is a plain Failure, not
    // KeptSale, so it stops the whole clean-up.
    for (const auto& [where, quantity] : givenBack) {
        const auto& [product, wh, bin] = where;
        if (!moves.UpdateProdInventory(product, Code::Sold, wh, bin, int(quantity),
                                       QStringLiteral("REMOVE")) ||
            !moves.UpdateProdInventory(product, Code::Available, wh, bin, int(quantity),
                                       QStringLiteral("ADD")))
            throw Failure(QStringLiteral("The stock of %1 in %2/%3 could not be given back")
                              .arg(product, wh, bin));
    }
    // Details go last, only after the stock has moved.
    db.exec(QStringLiteral("DELETE FROM DayCshSale_SN WHERE SaleRef = ?"), {SaleRef});
    db.exec(QStringLiteral("DELETE FROM DayCshSale_Det WHERE SaleRef = ?"), {SaleRef});
    return true;
}

bool SaleHeads::DeleteAbandonedCashSales() {
    const QString location = QStringLiteral(".DeleteAbandonedCashSales");
    QStringList kept;
    // An outer transaction wraps all sales, and each sale runs in its own nested one. A KeptSale
    // undoes only that sale, including its head delete, and the loop goes on. Any other exception
    // undoes the whole clean-up.
    const bool done = m_ctx.guardedVoid(location, 0, [&] {
        Db& db = m_ctx.db();
        db.transaction([&] {
            kept.clear(); // the unit of work may be tried again
            const QVector<QVariantList> sales =
                db.rows(QStringLiteral("SELECT SaleRef FROM DayCshSale_Head WHERE Billed = ? AND "
                                       "Paid = ? AND Delivered = ? ORDER BY SaleDate, SaleRef"),
                        {Code::No, Code::No, Code::No});
            for (const QVariantList& row : sales) {
                try {
                    // A false result means the sale changed meanwhile; it is simply skipped.
                    db.transaction([&] { giveBackDaySale(row.at(0).toInt()); });
                } catch (const KeptSale& why) {
                    kept << why.message();
                }
            }
        });
    });
    // Told once the clean-up is committed.
    if (done) {
        // Each kept sale is written to the error log under this function's location, only after
        // the commit.
        for (const QString& why : kept)
            m_ctx.log().WriteErrorLog(location, why, QStringLiteral("1.0"), 0,
                                      QStringLiteral("Standard"));
    }
    return done;
}
