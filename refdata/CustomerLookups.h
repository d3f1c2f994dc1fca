#pragma once

#include <QString>

class AppContext;

// Small lookups of contracts, clients and cashiers used by sales, payments and documents.
class CustomerLookups {
public:
    explicit CustomerLookups(AppContext& ctx)
        : m_ctx(ctx) {}

    // The contract's branch; empty when none.
    QString GetContractBranch(const QString& ContNo);
    // First name, second name and last name of the client of that contract, joined by spaces.
    QString GetClientName(const QString& ContNo, const QString& ClientCode);
    // The client's branch (agency).
    QString GetClientAgencyCode(const QString& ClientCode);
    // True when the user is attached to at least one paydesk.
    bool IsCashier(const QString& UserLogin);

private:
    AppContext& m_ctx;
};
