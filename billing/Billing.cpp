/*
 * Bills day cash sales and lists the ones still unbilled. bill runs the steps in a fixed order. It
 * locks and reads the head and checks it can be billed. It copies the lines into the temporary
 * tables and gets or takes an invoice number. It saves the invoice, updates statuses, stamps the
 * head and payments, copies the sale to the billed tables, deletes temporary rows and cleans the
 * day tables. BilledCashSale wraps bill in one transaction through m_ctx.guardedVoid and prints
 * only when no outer transaction remains. Each helper step runs in its own nested transaction and
 * clears OK on failure.
 */
#include "Billing.h"

#include "core/AppContext.h"
#include "core/Messages.h"
#include "core/StoredCodes.h"
#include "data/Db.h"
#include "data/Numbering.h"
#include "data/Parameters.h"
#include "payments/SaleHeads.h"
#include "printing/Documents.h"

namespace {

// The document type whose copy count the settings hold for invoices.
const QString kInvoiceDocument = QStringLiteral("Invoice");

// The columns of a sale line and of a serial-number range, in the order of the billed cash
// sale tables (the temporary tables name the sale TransID).
const QString kLineColumns = QStringLiteral(
    "ProductCode, UnitPrice, ProdStatus, Quantity, FstSerialNo, GrossAmount, TaxGroup, "
    "TaxAmount, DiscCode, DiscMode, Discount, DiscAmount, NetAmount, BillCode");
const QString kRangeColumns =
    QStringLiteral("ProductCode, UnitPrice, SNRangeCode, ProdStatus, FstItemNo, FstSerialNo, "
                   "Quantity, LastItemNo, LastSerialNo");
// Billed and InvoiceNo are not listed separately: the head is stamped before it is copied, so the
// billed copy carries the values UpdatedBilledCashSaleInvoice wrote.
const QString kHeadColumns = QStringLiteral(
    "SaleRef, InvoiceNo, ContNo, ClientCode, UserLogin, PayModCode, SaleDate, GrossAmount, "
    "TaxAmount, DiscAmount, NetAmount, PaidAmount, Valid_Status, Paid, Delivered, Billed, Note");

// Rounds to nine decimals through ValueFormats::roundTo before comparing, so floating-point
// residue in stored amounts does not change an equality.
double amount(double v) {
    return ValueFormats::roundTo(v, 9);
}

} // namespace

bool Billing::readSaleInfos(int SaleRef, SaleInfos& Infos) {
    // Cleared first so a missing row leaves Infos at its defaults.
    Infos = SaleInfos();
    const QVariantList r = m_ctx.db().row(
        QStringLiteral("SELECT Billed, Valid_Status, Paid, Delivered, ContNo, ClientCode, "
                       "PayModCode, GrossAmount, TaxAmount, DiscAmount, NetAmount, PaidAmount "
                       "FROM DayCshSale_Head WHERE SaleRef = ?"),
        {SaleRef});
    if (r.isEmpty())
        return false;
    Infos.Billed = r.at(0).toString();
    Infos.Valid_Status = r.at(1).toString();
    Infos.Paid = r.at(2).toString();
    Infos.Delivered = r.at(3).toString();
    Infos.ContNo = r.at(4).toString();
    Infos.ClientCode = r.at(5).toString();
    Infos.PayModCode = r.at(6).toString();
    Infos.GrossAmount = r.at(7).toDouble();
    Infos.TaxAmount = r.at(8).toDouble();
    Infos.DiscAmount = r.at(9).toDouble();
    Infos.NetAmount = r.at(10).toDouble();
    Infos.PaidAmount = r.at(11).toDouble();
    // Paid 5000 against net 4800 gives CLOSED; paid 4000 against the same net gives OPEN.
    Infos.PaymentStatus =
        amount(Infos.PaidAmount) >= amount(Infos.NetAmount) ? Code::Closed : Code::Open;
    return true;
}

bool Billing::GetSaleInfos(int SaleRef, SaleInfos& Infos) {
    Infos = SaleInfos();
    // Unlike readSaleInfos, which throws, an exception here is handled by m_ctx.guarded and yields
    // false.
    return m_ctx.guarded(QStringLiteral("UUtils.GetSaleInfos"), 0, false,
                         [&] { return readSaleInfos(SaleRef, Infos); });
}

bool Billing::SaleCanbeBilled(const QString& Billed, const QString& Valid_Status,
                              const QString& Paid, const QString& Delivered) const {
    // Billed NO, Valid_Status not OPEN, Paid NO and Delivered YES is billable. With both Paid and
    // Delivered NO it is not.
    return Billed != Code::Yes && Valid_Status != Code::Open &&
           (Paid == Code::Yes || Delivered == Code::Yes);
}

QVector<Billing::UnbilledSale> Billing::unbilledSales(const QString& ContNo, const QDate& from,
                                                      const QDate& to) {
    return m_ctx.guarded(QStringLiteral("Billing.unbilledSales"), 0, QVector<UnbilledSale>(), [&] {
        // A missing Billed flag is not "YES": such a sale is listed, as SaleCanbeBilled sees it.
        QString sql = QStringLiteral(
            "SELECT SaleRef, SaleDate, ContNo, ClientCode, NetAmount, PaidAmount, Paid, "
            "Delivered, Valid_Status, Billed FROM DayCshSale_Head WHERE COALESCE(Billed, '') <> ?");
        // Bind values are appended in the same order as their placeholders, so each optional
        // filter adds its text and its value together.
        QVariantList binds{Code::Yes};
        const QString contract = ContNo.trimmed();
        if (!contract.isEmpty()) {
            sql += QStringLiteral(" AND ContNo = ?");
            binds << contract;
        }
        if (from.isValid()) {
            sql += QStringLiteral(" AND SaleDate >= ?");
            binds << from;
        }
        if (to.isValid()) {
            sql += QStringLiteral(" AND SaleDate <= ?");
            binds << to;
        }
        sql += QStringLiteral(" ORDER BY SaleDate, SaleRef");
        QVector<UnbilledSale> sales;
        for (const QVariantList& r : m_ctx.db().rows(sql, binds)) {
            UnbilledSale s;
            s.SaleRef = r.at(0).toInt();
            s.SaleDate = Db::toDate(r.at(1));
            s.ContNo = r.at(2).toString();
            s.ClientCode = r.at(3).toString();
            s.NetAmount = r.at(4).toDouble();
            s.PaidAmount = r.at(5).toDouble();
            s.Paid = r.at(6).toString();
            s.Delivered = r.at(7).toString();
            s.Valid_Status = r.at(8).toString();
            // The Billed column is read only for this test and is not stored in the row.
            s.Billable = SaleCanbeBilled(r.at(9).toString(), s.Valid_Status, s.Paid, s.Delivered);
            sales.append(s);
        }
        return sales;
    });
}

int Billing::bill(int SaleRef, int preset) {
    Db& db = m_ctx.db();
    // The head is locked before it is read: a till billing the same sale meanwhile waits here,
    // then finds it billed and gone from the day tables.
    if (db.exec(QStringLiteral("UPDATE DayCshSale_Head SET Billed = Billed WHERE SaleRef = ?"),
                {SaleRef}) != 1)
        return 0;
    SaleInfos sale;
    if (!readSaleInfos(SaleRef, sale) ||
        !SaleCanbeBilled(sale.Billed, sale.Valid_Status, sale.Paid, sale.Delivered))
        return 0;

    bool ok = true;
    // This must come before SaveNewInvoice, which writes the invoice from the temporary tables
    // filled here.
    GetContractDayCshSaleDetails(SaleRef, ok);
    if (!ok)
        throw Failure(QStringLiteral("The lines of day cash sale %1 were not read").arg(SaleRef));

    SaleHeads heads(m_ctx);
    // A positive preset is taken as the invoice number. BilledCashSale passes the caller's
    // InvoiceNo, so -1 or 0 asks GetInvoiceNo for a new one.
    const int invoiceNo = preset > 0 ? preset : heads.GetInvoiceNo();
    if (invoiceNo <= 0)
        throw Failure(QStringLiteral("No invoice number for day cash sale %1").arg(SaleRef));
    QString invoiceType;
    heads.SaveNewInvoice(SaleRef, invoiceNo, Code::DayCashSale, ok, invoiceType, false, QString(),
                         Code::Receivable, QString(), Code::DayCashSalesNote, sale.PaidAmount,
                         sale.NetAmount, sale.DiscAmount, sale.TaxAmount, sale.GrossAmount,
                         Code::Closed, sale.PayModCode, m_ctx.clock().now().date(), QString(),
                         sale.ClientCode, sale.ContNo);
    if (!ok)
        throw Failure(
            QStringLiteral("The invoice of day cash sale %1 was not written").arg(SaleRef));
    // The invoice's payment status, then the sale's Paid flag, follow their balances.
    if (!heads.UpdateSaleStatus(Code::IndirectSale, invoiceNo, SaleRef, false) ||
        !heads.UpdateSaleStatus(Code::CashSale, invoiceNo, SaleRef, false))
        throw Failure(QStringLiteral("The statuses of day cash sale %1 were not set").arg(SaleRef));

    // Stamping comes before the transfer so the copied head holds the invoice number and Billed
    // YES. Both steps run before ok is checked, and the Failure then undoes both with the outer
    // transaction.
    UpdatedBilledCashSaleInvoice(SaleRef, invoiceNo, ok);
    TransferBilledCshSale(SaleRef, ok);
    if (!ok)
        throw Failure(QStringLiteral("Day cash sale %1 was not marked billed").arg(SaleRef));
    // Runs only after the invoice and the copies exist, because the invoice was written from these
    // temporary rows.
    if (!Numbering(m_ctx).DeleteSaleTempTablesRecords(SaleRef))
        throw Failure(
            QStringLiteral("The temporary rows of day cash sale %1 were not deleted").arg(SaleRef));
    // The clean-up works for every till and undoes only itself when it fails: what it leaves
    // is cleared by the next billing, and the sale is billed either way.
    CleanDayCshSaleAfterBilling();
    return invoiceNo;
}

bool Billing::BilledCashSale(int SaleRef, int& InvoiceNo, bool& OK) {
    Db* db = nullptr;
    int billed = 0;
    // db is captured so the transaction depth can be read after the transaction closes. If
    // guardedVoid fails, done is false and db is never used.
    const bool done = m_ctx.guardedVoid(QStringLiteral("UUtils.BilledCashSale"), 0, [&] {
        db = &m_ctx.db();
        billed = db->transaction([&] { return bill(SaleRef, InvoiceNo); });
    });
    if (!done) {
        OK = false;
        return false;
    }
    // Zero means bill refused the sale: nothing was written and OK stays as the caller set it.
    if (billed <= 0) {
        m_ctx.prompt().message(Msg::text(Msg::SaleBillingFailed));
        return false;
    }
    InvoiceNo = billed;
    // Printed once committed: inside a caller's transaction that is the caller's to do.
    if (db->transactionDepth() == 0)
        PrintBilledInvoice(billed);
    return true;
}

void Billing::PrintBilledInvoice(int InvoiceNo) {
    Documents(m_ctx).PrintInvoice(InvoiceNo, Parameters(m_ctx).GetDocCopieNb(kInvoiceDocument));
}

bool Billing::UpdatedBilledCashSaleInvoice(int SaleRef, int InvoiceNo, bool& OK) {
    const bool done =
        m_ctx.guardedVoid(QStringLiteral("UUtils.UpdatedBilledCashSaleInvoice"), 0, [&] {
            Db& db = m_ctx.db();
            db.transaction([&] {
                // A sale without payments updates no InvoicePayment row, and that is accepted.
                // Only a missing head throws.
                db.exec(QStringLiteral("UPDATE InvoicePayment SET InvoiceNo = ? WHERE SaleRef = ?"),
                        {InvoiceNo, SaleRef});
                if (db.exec(QStringLiteral("UPDATE DayCshSale_Head SET InvoiceNo = ?, Billed = ? "
                                           "WHERE SaleRef = ?"),
                            {InvoiceNo, Code::Yes, SaleRef}) != 1)
                    throw Failure(
                        QStringLiteral("No row of DayCshSale_Head with SaleRef %1").arg(SaleRef));
            });
        });
    if (!done)
        OK = false;
    return done;
}

bool Billing::TransferBilledCshSale(int SaleRef, bool& OK) {
    const bool done = m_ctx.guardedVoid(QStringLiteral("UUtils.TransferBilledCshSale"), 0, [&] {
        Db& db = m_ctx.db();
        db.transaction([&] {
            // Requiring exactly one copied row fails the step when the head is missing. Lines and
            // ranges below may copy zero rows.
            if (db.exec(QStringLiteral("INSERT INTO CashSales_Head (%1) SELECT %1 FROM "
                                       "DayCshSale_Head WHERE SaleRef = ?")
                            .arg(kHeadColumns),
                        {SaleRef}) != 1)
                throw Failure(
                    QStringLiteral("No row of DayCshSale_Head with SaleRef %1").arg(SaleRef));
            db.exec(QStringLiteral("INSERT INTO CashSales_Det (SaleRef, %1) SELECT SaleRef, %1 "
                                   "FROM DayCshSale_Det WHERE SaleRef = ?")
                        .arg(kLineColumns),
                    {SaleRef});
            db.exec(QStringLiteral("INSERT INTO CashSales_SN (SaleRef, %1) SELECT SaleRef, %1 "
                                   "FROM DayCshSale_SN WHERE SaleRef = ?")
                        .arg(kRangeColumns),
                    {SaleRef});
        });
    });
    if (!done)
        OK = false;
    return done;
}

bool Billing::GetContractDayCshSaleDetails(int SaleRef, bool& OK) {
    const bool done =
        m_ctx.guardedVoid(QStringLiteral("TFCshSaleBilling..GetContractDayCshSaleDetails"), 0, [&] {
            Db& db = m_ctx.db();
            db.transaction([&] {
                // Replaced, not added to: lines left under the same TransID would be billed twice.
                db.exec(QStringLiteral("DELETE FROM Tmp_Invoice_SN WHERE TransID = ?"), {SaleRef});
                db.exec(QStringLiteral("DELETE FROM Tmp_Invoice_Det WHERE TransID = ?"), {SaleRef});
                // The temporary tables key the rows by TransID, which takes the sale's SaleRef.
                db.exec(QStringLiteral("INSERT INTO Tmp_Invoice_Det (TransID, %1) SELECT "
                                       "SaleRef, %1 FROM DayCshSale_Det WHERE SaleRef = ?")
                            .arg(kLineColumns),
                        {SaleRef});
                db.exec(QStringLiteral("INSERT INTO Tmp_Invoice_SN (TransID, %1) SELECT "
                                       "SaleRef, %1 FROM DayCshSale_SN WHERE SaleRef = ?")
                            .arg(kRangeColumns),
                        {SaleRef});
            });
        });
    if (!done)
        OK = false;
    return done;
}

bool Billing::CleanDayCshSaleAfterBilling() {
    bool cleaned = false;
    const bool done =
        m_ctx.guardedVoid(QStringLiteral("UUtils.CleanDayCshSaleAfterBilling"), 0, [&] {
            // Each logs its own failure; the second runs whatever the first did.
            SaleHeads heads(m_ctx);
            // Both deletions run even when the first fails, and cleaned is true only when both
            // succeed.
            const bool abandoned = heads.DeleteAbandonedCashSales();
            const bool closed = heads.DeleteDayCashSaleClosedSales();
            cleaned = abandoned && closed;
        });
    // False when guardedVoid caught a failure or either deletion reported one. bill ignores this
    // result.
    return done && cleaned;
}
