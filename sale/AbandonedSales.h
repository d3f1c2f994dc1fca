#pragma once

#include <QString>

class AppContext;
class Db;

// Sales whose till is gone (killed, crashed, switched off) keep their items reserved, their
// temporary rows and the quantities selected on their stock issues. The clean-up gives them back;
// a sale held by a running till (SaleClaim) is never touched.
class AbandonedSales {
public:
    explicit AbandonedSales(AppContext& ctx)
        : m_ctx(ctx) {}

    // Gives back every open sale that nobody holds: the sales registered in OPEN_SALES, and the
    // sales that have temporary rows (Tmp_Invoice_Det, Tmp_Invoice_SN, Tmp_CashSales_Transfer)
    // but no registration, left by a till of an earlier version (their sale type is the MvmtCode
    // of their TRANSACTIONS row; such a till must not be running). Each sale is taken (its hold),
    // given back in one transaction, and released. A registration without temporary rows (a
    // sale saved or given back whose till went before it could finish) is only removed. The
    // number of sales released, or -1 on failure (logged); a sale that cannot be given back is
    // logged and left as it was.
    int ReleaseAbandonedSales();

    // Gives one sale back, in one transaction (a savepoint inside the caller's): its reserved
    // items become AVAILABLE again (items already sold stay sold), the counts of a cash sale and
    // the line quantities of an indirect sale leave QtySelected of their stock issues, and its
    // temporary rows, its TRANSACTIONS row and its registration are deleted. For a sale of
    // another type only the cash-sale counts it may have are given back; an indirect sale with
    // lines but no stock issue keeps its quantities on the issue (logged). The caller holds the
    // sale (its SaleClaim for a cancel). False on failure (logged), and nothing changed.
    bool giveBack(int TransID, const QString& SaleType, const QString& StockIssue);

private:
    // giveBack without its guard and transaction: throws on failure.
    void giveBackRows(Db& db, int TransID, const QString& SaleType, const QString& StockIssue);
    AppContext& m_ctx;
};
