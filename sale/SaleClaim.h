#pragma once

#include <QString>

#include <memory>

class AppContext;

// This till's hold on one open sale.
class SaleClaim {
public:
    static std::unique_ptr<SaleClaim> take(AppContext& ctx, int TransID, const QString& SaleType);
    ~SaleClaim();
    bool update(const QString& SaleType, const QString& StockIssue);
    bool stillHeld();
    void finish();

private:
    SaleClaim(AppContext& ctx, int TransID)
        : m_ctx(ctx)
        , m_transId(TransID) {}
    AppContext& m_ctx;
    int m_transId;
};
