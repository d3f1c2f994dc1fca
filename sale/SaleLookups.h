#pragma once

#include <QString>
#include <QStringList>

class AppContext;

// The contract, client and transaction-code lookups of the sale screens.
class SaleLookups {
public:
    explicit SaleLookups(AppContext& ctx)
        : m_ctx(ctx) {}

    // True when the contract exists; its description in Description.
    bool GetContractDescription(const QString& ContNo, QString& Description);
    // The stock issues (WHS movements) made to the contract, by number.
    QStringList GetContractStockIssue(const QString& ContNo);
    // The warehouses of the contract: "code" entries.
    QStringList GetContractWarehouses(const QString& ContNo);
    // The sale type and pay mode of the transaction code of that description; empty when none.
    bool GetSaleTransInfo(const QString& Description, QString& SaleType, QString& PayModCode);
    // First name and address of the client; outputs set only when the client exists.
    void GetClientData(const QString& ClientCode, QString& FirstName, QString& Address);
    // The client codes of the contract.
    QStringList GetContractClients(const QString& ContNo);
    // What the sale screens offer: the sales transactions (descriptions, by number), the
    // products (the till's from its cache) and the product tariffs.
    QStringList transactionList();
    QStringList productList();
    QStringList tariffList();
    // The bins of the warehouse.
    QStringList GetWarehouseBins(const QString& WHCode);

private:
    AppContext& m_ctx;
};
