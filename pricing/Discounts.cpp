/*
 * Looks up a discount code's mode and value, from the till's reference-data cache or from the
 * Discount table, and turns a mode, a gross amount and a value into a discount amount. Both calls
 * run under the context's guard with a fallback result.
 */
#include "Discounts.h"

#include "core/AppContext.h"
#include "core/Messages.h"
#include "core/StoredCodes.h"
#include "data/Db.h"
#include "refdata/RefDataCache.h"

void Discounts::GetDiscountInfos(const QString& DiscCode, QString& DiscMode, double& Discount) {
    m_ctx.guardedVoid(QStringLiteral("UUtils.GetDiscountInfos"), 0, [&] {
        if (m_ctx.isTillane()) {
            RefDataCache* cache = m_ctx.posCache();
            // The till build has no database to fall back to, so a missing cache fails the call.
            if (!cache)
                throw Failure(QStringLiteral("The reference data has not been downloaded"));
            const CachedTable& discounts = cache->table(QStringLiteral("DiscountCDS"));
            const int row = discounts.locate({QStringLiteral("DiscCode")}, {DiscCode});
            if (row >= 0) {
                DiscMode = discounts.value(row, QStringLiteral("DiscMode")).toString();
                Discount = discounts.value(row, QStringLiteral("Discount")).toDouble();
            }
            return;
        }
        QSqlQuery q = m_ctx.db().query(
            QStringLiteral("SELECT DiscMode, Discount FROM Discount WHERE DiscCode = ?"),
            {DiscCode});
        const bool found = q.next();
        DiscMode = found ? q.value(0).toString() : QString();
        Discount = found ? q.value(1).toDouble() : 0.0;
    });
}

double Discounts::CalculateDiscount(const QString& DiscMode, double GrossAmount, double Discount) {
    return m_ctx.guarded(QStringLiteral("UUtils.CalculateDiscount"), 0, 0.0, [&] {
        if (DiscMode == Code::Rate)
            return static_cast<double>(static_cast<long double>(GrossAmount) * Discount / 100);
        if (DiscMode == Code::Amount)
            return Discount;
        return 0.0;
    });
}
