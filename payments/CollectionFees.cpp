/*
 * Computes the fee a pay mode adds to an amount. GetCollectionFees looks up the pay mode's fee
 * scheme with GetPayModeCollFees, then GetCollFeesValue picks the value of the amount's bracket
 * and applies it as a rate or as a fixed amount. Each step runs under the context's guard, which
 * logs a failure and returns its fallback (false or 0).
 */
#include "CollectionFees.h"

#include "core/AppContext.h"
#include "core/Messages.h"
#include "core/StoredCodes.h"
#include "data/Db.h"

bool CollectionFees::GetPayModeCollFees(const QString& PayModCode, QString& CollFeesCode,
                                        QString& CollFeesMode) {
    return m_ctx.guardedVoid(QStringLiteral("UUtils.GetPayModeCollFees"), 0, [&] {
        const QVariantList r = m_ctx.db().row(
            QStringLiteral("SELECT CollFeesCode, CollFeesMode FROM Collection_Fees WHERE "
                           "PayModCode = ? ORDER BY CollFeesCode"),
            {PayModCode});
        // No scheme leaves both outputs as the caller passed them, so a caller starting from empty
        // strings reads an empty code as "no scheme".
        if (!r.isEmpty()) {
            CollFeesCode = r.at(0).toString();
            CollFeesMode = r.at(1).toString();
        }
    });
}

double CollectionFees::GetCollFeesValue(const QString& CollFeesCode, const QString& CollFeesMode,
                                        double Amount) {
    return m_ctx.guarded(QStringLiteral("UUtils.GetCollFeesValue"), 0, 0.0, [&] {
        Db& db = m_ctx.db();
        QVariant value = db.scalar(
            QStringLiteral("SELECT CollectFees FROM CollFees_Details WHERE CollFeesCode = ? AND "
                           "? BETWEEN FromAmount AND ToAmount ORDER BY FromAmount"),
            {CollFeesCode, Amount});
        // With no bracket holding the amount, the highest bracket is used. With brackets 0–100 and
        // 101–500, both 800 and 100.5 fall in 101–500.
        if (!value.isValid())
            value = db.scalar(
                QStringLiteral("SELECT CollectFees FROM CollFees_Details WHERE "
                               "CollFeesCode = ? ORDER BY FromAmount DESC, ToAmount DESC"),
                {CollFeesCode});
        const double v = value.toDouble();
        // With "Rate", Amount 250 and value 2 give 250 × 2 / 100 = 5. The product is taken in long
        // double before narrowing back.
        if (CollFeesMode == Code::Rate)
            return static_cast<double>(static_cast<long double>(Amount) * v / 100);
        if (CollFeesMode == Code::Amount)
            return v;
        return 0.0;
    });
}

double CollectionFees::GetCollectionFees(const QString& PayModCode, double Amount) {
    return m_ctx.guarded(QStringLiteral("UUtils.GetCollectionFees"), 0, 0.0, [&] {
        if (Amount == 0)
            return 0.0;
        QString code;
        QString mode;
        GetPayModeCollFees(PayModCode, code, mode);
        // The code stays empty both when the pay mode has no scheme and when the lookup failed,
        // and either gives no fee.
        if (code.isEmpty())
            return 0.0;
        return GetCollFeesValue(code, mode, Amount);
    });
}
