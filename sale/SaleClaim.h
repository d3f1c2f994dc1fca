#pragma once

#include "data/SessionLocks.h"

#include <QString>

#include <memory>

class AppContext;

// This till's hold on one open sale, owned by the sale core while the sale is open.
//
// Taking it registers the sale in OPEN_SALES (TransID, sale type, stock issue, workstation,
// login, start) and takes the sale's hold (data/SessionLocks.h), which goes by itself when the
// process dies. A sale registered and held by nobody is a sale whose till is gone: the clean-up
// (AbandonedSales::ReleaseAbandonedSales) gives it back. While the hold is held no other till
// touches the sale.
//
// Take it as soon as the sale has its TransID, before any of its rows is written. Every call
// logs its failure (the context's failure contract) and answers with its failure value.
class SaleClaim {
public:
    // Registers the open sale and takes this process's hold on it. Null (and a log line) when the
    // sale is held by another till or cannot be registered.
    static std::unique_ptr<SaleClaim> take(AppContext& ctx, int TransID, const QString& SaleType);
    // Drops the hold; the registration stays (a sale left open is found by the clean-up).
    ~SaleClaim();
    SaleClaim(const SaleClaim&) = delete;
    SaleClaim& operator=(const SaleClaim&) = delete;

    int transId() const { return m_transId; }

    // Records what the clean-up needs to give the sale back: its sale type and the stock issue
    // of an indirect sale. False (logged) when the sale is no longer registered.
    bool update(const QString& SaleType, const QString& StockIssue);
    // True while this process still holds the sale. A hold lost with a reconnection (PostgreSQL)
    // is taken again when nobody took the sale meanwhile (the session given up, if the server
    // still runs it, is ended: SessionLock::takeBack); false when someone did, or when the
    // registration is gone: the sale was given back by a clean-up. Called first in a transaction
    // that writes the sale's rows, it guarantees that no clean-up gives the sale back under them.
    bool stillHeld();
    // The sale ended: the registration goes and the hold is dropped. Call it once the
    // transaction that saved the sale (its temporary rows deleted) or gave it back has
    // committed, never inside it.
    void finish();

private:
    SaleClaim(AppContext& ctx, int TransID, SessionLock lock);
    AppContext& m_ctx;
    int m_transId;
    SessionLock m_lock;
    // What the registration holds now.
    QString m_saleType;
    QString m_stockIssue;
};
