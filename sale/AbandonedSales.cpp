/*
 * Finds sales left open, either registered in Open_Sales or present only as temporary rows, and
 * gives back what they hold: serial reservations, the transfer quantities selected for them, their
 * temporary rows and their registration. ReleaseAbandonedSales gathers both kinds and takes a
 * session lock on each sale, so sales a running till holds are skipped. Each release runs in its
 * own transaction, and the completed ones are counted. giveBack does the same work for one known
 * sale. giveBackRows is shared by both and throws Failure at the first step that fails, so the
 * later steps are not run.
 */
#include "AbandonedSales.h"

#include "core/AppContext.h"
#include "core/StoredCodes.h"
#include "data/Db.h"
#include "data/Numbering.h"
#include "data/SessionLocks.h"
#include "stock/SerialRanges.h"
#include "stock/StockMovements.h"

#include <QVector>

namespace {

const QString kRelease = QStringLiteral("AbandonedSales.ReleaseAbandonedSales");
const QString kGiveBack = QStringLiteral("AbandonedSales.giveBack");

// registered is true only for sales read from Open_Sales. An unregistered sale carries its
// Transactions movement code as SaleType, empty when no such row exists, and never a stock issue.
struct OpenSale {
    int TransID = 0;
    QString SaleType;
    QString StockIssue;
    bool registered = false;
};

// Cash-sale transfers are keyed by SaleRef, which holds the sale's TransID.
bool hasTemporaryRows(Db& db, int TransID) {
    return db.exists(QStringLiteral("SELECT 1 FROM Tmp_Invoice_Det WHERE TransID = ?"),
                     {TransID}) ||
           db.exists(QStringLiteral("SELECT 1 FROM Tmp_Invoice_SN WHERE TransID = ?"), {TransID}) ||
           db.exists(QStringLiteral("SELECT 1 FROM Tmp_CashSales_Transfer WHERE SaleRef = ?"),
                     {TransID});
}

// Releases a hold on every way out, bad_alloc included.
struct HoldRelease {
    // Built right after the lock is taken, so the unlock runs when the loop iteration ends,
    // whether the sale was released, found done or failed.
    SessionLock& lock;
    Db& db;
    ~HoldRelease() { lock.unlock(db); }
};

} // namespace

void AbandonedSales::giveBackRows(Db& db, int TransID, const QString& SaleType,
                                  const QString& StockIssue) {
    // Serial reservations go back first; if they fail, nothing else is touched.
    if (!SerialRanges(m_ctx).CancelSaleReservation(TransID))
        throw Failure(QStringLiteral("The items of sale %1 could not be given back").arg(TransID));
    StockMovements moves(m_ctx);
    // ok is shared by both updates and checked once after them.
    bool ok = true;
    // Only a cash sale has per-issue counts; for any other sale there is nothing to read.
    moves.UpdateTransferQtyAfterSale(TransID, Code::CashSale, QString(), false, ok);
    // An indirect sale with lines but no known stock issue is only logged, not thrown, so its
    // temporary rows and registration are still removed.
    if (SaleType == Code::IndirectSale) {
        if (!StockIssue.trimmed().isEmpty())
            moves.UpdateTransferQtyAfterSale(TransID, Code::IndirectSale, StockIssue, false, ok);
        else if (db.exists(QStringLiteral("SELECT 1 FROM Tmp_Invoice_Det WHERE TransID = ?"),
                           {TransID}))
            m_ctx.log().WriteErrorLog(
                kGiveBack,
                QStringLiteral("The stock issue of indirect sale %1 is not known: the quantities "
                               "selected for its lines stay on their stock issue")
                    .arg(TransID),
                QStringLiteral("1.0"), 0, QStringLiteral("Standard"));
    }
    if (!ok)
        throw Failure(QStringLiteral("The transfer quantities of sale %1 could not be given back")
                          .arg(TransID));
    if (!Numbering(m_ctx).DeleteSaleTempTablesRecords(TransID))
        throw Failure(
            QStringLiteral("The temporary rows of sale %1 could not be deleted").arg(TransID));
    // The registration goes last, only after everything it stood for is given back.
    db.exec(QStringLiteral("DELETE FROM Open_Sales WHERE TransID = ?"), {TransID});
}

bool AbandonedSales::giveBack(int TransID, const QString& SaleType, const QString& StockIssue) {
    // The whole give-back is one transaction inside the guard, and the guard's answer is returned.
    return m_ctx.guardedVoid(kGiveBack, 0, [&] {
        Db& db = m_ctx.db();
        db.transaction([&] { giveBackRows(db, TransID, SaleType, StockIssue); });
    });
}

int AbandonedSales::ReleaseAbandonedSales() {
    return m_ctx.guarded(kRelease, 0, -1, [&] {
        Db& db = m_ctx.db();
        QVector<OpenSale> sales;
        // Registered sales come first in TransID order. The second query excludes them, so no sale
        // is listed twice.
        Db::RowSet q = db.rowSet(QStringLiteral(
            "SELECT TransID, SaleType, StockIssue FROM Open_Sales ORDER BY TransID"));
        while (q.next())
            sales.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), true});
        // Sales left by a till that did not register them.
        q = db.rowSet(QStringLiteral(
            "SELECT t.TransID, x.MvmtCode FROM (SELECT TransID FROM Tmp_Invoice_Det UNION "
            "SELECT TransID FROM Tmp_Invoice_SN UNION SELECT SaleRef FROM Tmp_CashSales_Transfer) "
            "t LEFT JOIN Transactions x ON x.TransID = t.TransID WHERE NOT EXISTS (SELECT 1 FROM "
            "Open_Sales o WHERE o.TransID = t.TransID) ORDER BY t.TransID"));
        while (q.next())
            sales.append({q.value(0).toInt(), q.value(1).toString(), QString(), false});

        int released = 0;
        for (const OpenSale& sale : sales) {
            // Sales whose lock is held elsewhere are skipped and not counted.
            SessionLock lock = SessionLock::tryLock(db, sale.TransID);
            if (!lock.held())
                continue; // a running till holds it
            const HoldRelease release{lock, db};
            // Each sale gets its own guarded transaction, so one sale's failure leaves done false
            // and the loop goes on to the next.
            const bool done = m_ctx.guarded(kRelease, 0, false, [&] {
                return db.transaction([&] {
                    QString type = sale.SaleType;
                    QString issue = sale.StockIssue;
                    if (sale.registered) {
                        // Takes the registration for this unit of work: a till that saved or
                        // cancelled the sale meanwhile has removed it (on PostgreSQL this waits
                        // for that till's transaction to end).
                        if (db.exec(QStringLiteral("UPDATE Open_Sales SET SaleType = SaleType "
                                                   "WHERE TransID = ?"),
                                    {sale.TransID}) == 0)
                            return false;
                        // Type and issue are read again after the row is taken, because the till
                        // may have changed them since the first read.
                        Db::RowSet r = db.rowSet(QStringLiteral("SELECT SaleType, StockIssue FROM "
                                                                "Open_Sales WHERE TransID = ?"),
                                                 {sale.TransID});
                        if (r.next()) {
                            type = r.value(0).toString();
                            issue = r.value(1).toString();
                        }
                    }
                    // Example: an unregistered sale whose rows vanished gives false and is not
                    // counted, while a registered one without rows only loses its registration and
                    // counts as released.
                    if (!hasTemporaryRows(db, sale.TransID)) {
                        if (!sale.registered)
                            return false; // given back meanwhile
                        // Saved or given back, or opened without a line: nothing to give back,
                        // and the transaction log of a saved sale stays.
                        db.exec(QStringLiteral("DELETE FROM Open_Sales WHERE TransID = ?"),
                                {sale.TransID});
                        return true;
                    }
                    giveBackRows(db, sale.TransID, type, issue);
                    return true;
                });
            });
            if (done)
                ++released;
        }
        return released;
    });
}
