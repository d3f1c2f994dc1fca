#pragma once

#include <QString>

class AppContext;

// The discount of a sale line: a rate of the gross amount or a fixed amount.
class Discounts {
public:
    explicit Discounts(AppContext& ctx)
        : m_ctx(ctx) {}

    // The mode ("Rate" or "Amount") and value of the discount code. Full build: an unknown or
    // empty code gives an empty mode and 0. Till build: the code is found whatever its letter
    // case; an unknown code leaves the outputs as they were.
    void GetDiscountInfos(const QString& DiscCode, QString& DiscMode, double& Discount);
    // "Rate": gross x value / 100; "Amount": the value, even above the gross; otherwise 0. The
    // mode is compared exactly, letter case included.
    double CalculateDiscount(const QString& DiscMode, double GrossAmount, double Discount);

private:
    AppContext& m_ctx;
};
