#pragma once

#include <QString>

class AppContext;

// The fee some pay modes cost: a rate of the amount or a fixed amount, per amount bracket of the
// pay mode's fee scheme.
class CollectionFees {
public:
    explicit CollectionFees(AppContext& ctx)
        : m_ctx(ctx) {}

    // The scheme of the pay mode (the first one, by code); outputs unchanged when there is none.
    // False when the database did not answer (logged).
    bool GetPayModeCollFees(const QString& PayModCode, QString& CollFeesCode, QString& CollFeesMode);
    // The fee for the amount: the value of the bracket that holds it (bounds included; the lowest
    // bracket when several do), or, when none does, of the bracket with the highest bounds.
    // "Rate": amount x value / 100; "Amount": the value; otherwise 0. Not rounded.
    double GetCollFeesValue(const QString& CollFeesCode, const QString& CollFeesMode, double Amount);
    // 0 for an amount of 0 (nothing read) or a pay mode without a scheme.
    double GetCollectionFees(const QString& PayModCode, double Amount);

private:
    AppContext& m_ctx;
};
