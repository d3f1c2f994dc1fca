#include "SaleClaim.h"

#include "core/AppContext.h"
#include "data/Db.h"

#include <QSysInfo>

SaleClaim::SaleClaim(AppContext& ctx, int TransID, SessionLock lock)
    : m_ctx(ctx)
    , m_transId(TransID)
    , m_lock(std::move(lock)) {}

std::unique_ptr<SaleClaim> SaleClaim::take(AppContext& ctx, int TransID, const QString& SaleType) {
    return ctx.guarded(QStringLiteral("SaleClaim.take"), 0, std::unique_ptr<SaleClaim>(), [&] {
        Db& db = ctx.db();
        // The hold first: a clean-up never finds the sale registered and free.
        SessionLock lock = SessionLock::tryLock(db, TransID);
        if (!lock.held())
            throw Failure(QStringLiteral("Sale %1 is held by another workstation").arg(TransID));
        try {
            const QDateTime now = ctx.clock().now();
            db.exec(QStringLiteral("INSERT INTO Open_Sales (TransID, SaleType, StockIssue, "
                                   "Workstation, Login, StartedAt) VALUES (?, ?, ?, ?, ?, ?)"),
                    {TransID, SaleType, QString(), QSysInfo::machineHostName(),
                     ctx.values().CurrentUserLogin,
                     ctx.formats().DateToISOStr(now.date()) + QLatin1Char(' ') +
                         ctx.formats().GetStoreTimeStr(now.time())});
        } catch (...) {
            lock.unlock(db);
            throw;
        }
        std::unique_ptr<SaleClaim> claim(new SaleClaim(ctx, TransID, std::move(lock)));
        claim->m_saleType = SaleType;
        return claim;
    });
}

SaleClaim::~SaleClaim() {
    if (m_lock.held() && m_ctx.hasDb())
        m_lock.unlock(m_ctx.db());
}

bool SaleClaim::update(const QString& SaleType, const QString& StockIssue) {
    return m_ctx.guarded(QStringLiteral("SaleClaim.update"), 0, false, [&] {
        // Nothing to write when the registration already says so.
        if (SaleType == m_saleType && StockIssue == m_stockIssue)
            return true;
        if (m_ctx.db().exec(QStringLiteral("UPDATE Open_Sales SET SaleType = ?, StockIssue = ? "
                                           "WHERE TransID = ?"),
                            {SaleType, StockIssue, m_transId}) != 1)
            throw Failure(QStringLiteral("Sale %1 is no longer registered as open").arg(m_transId));
        m_saleType = SaleType;
        m_stockIssue = StockIssue;
        return true;
    });
}

bool SaleClaim::stillHeld() {
    return m_ctx.guarded(QStringLiteral("SaleClaim.stillHeld"), 0, false, [&] {
        Db& db = m_ctx.db();
        bool alive = false;
        try {
            alive = m_lock.isAlive(db);
        } catch (const DbError& e) {
            // The connection was lost or cut, and the session's hold with it; the next call
            // connects again (within a transaction it cannot: the transaction is over).
            const bool lost =
                e.kind() == DbError::Kind::Connection || e.kind() == DbError::Kind::Timeout;
            if (!lost || db.transactionDepth() > 0)
                throw;
        }
        if (alive)
            return true;
        m_lock.unlock(db); // whatever is left of a hold lost with its session
        SessionLock again = SessionLock::takeBack(db, m_transId);
        if (!again.held())
            return false; // a clean-up is giving the sale back
        // Held again: the sale is still this till's when no clean-up gave it back meanwhile.
        if (!db.exists(QStringLiteral("SELECT 1 FROM Open_Sales WHERE TransID = ?"), {m_transId})) {
            again.unlock(db);
            return false;
        }
        m_lock = std::move(again);
        return true;
    });
}

void SaleClaim::finish() {
    if (!m_ctx.hasDb())
        return;
    Db& db = m_ctx.db();
    // The hold goes even when the registration cannot: a registration left behind without
    // temporary rows is only removed by the clean-up.
    m_ctx.guardedVoid(QStringLiteral("SaleClaim.finish"), 0, [&] {
        db.exec(QStringLiteral("DELETE FROM Open_Sales WHERE TransID = ?"), {m_transId});
    });
    m_lock.unlock(db);
}
