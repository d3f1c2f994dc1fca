/*
 * Answers the sale screens' lookups by running parameterized SQL through the context's database: a
 * contract's description, stock issues, warehouses and clients, a warehouse's bins, and the sale
 * type and pay mode of a transaction. The single-purpose lookups run inside m_ctx.guarded or
 * guardedVoid under a name of the form UUtils.<operation>. Their multi-row answers are cut down to
 * the first column by the local column helper. The combo lists come from ReferenceLists instead,
 * except that a till with a loaded cache takes its products from the cached ProductsCDS table.
 */
#include "SaleLookups.h"

#include "core/AppContext.h"
#include "data/Db.h"
#include "data/ReferenceLists.h"
#include "refdata/RefDataCache.h"

namespace {

// Keeps only the first value of each row, as text and in row order. An empty row yields an empty
// string, because QList::value returns a default QVariant for an index out of range.
QStringList column(const QVector<QVariantList>& rows) {
    QStringList out;
    out.reserve(rows.size());
    for (const QVariantList& r : rows)
        out << r.value(0).toString();
    return out;
}

} // namespace

bool SaleLookups::GetContractDescription(const QString& ContNo, QString& Description) {
    return m_ctx.guarded(QStringLiteral("UUtils.GetContractDescription"), 0, false, [&] {
        const QVariantList r = m_ctx.db().row(
            QStringLiteral("SELECT Description FROM Contract WHERE Contract.ContNo = ?"), {ContNo});
        // With no matching contract, Description keeps what the caller passed and the result is
        // false.
        if (r.isEmpty())
            return false;
        Description = r.value(0).toString();
        return true;
    });
}

QStringList SaleLookups::GetContractStockIssue(const QString& ContNo) {
    return m_ctx.guarded(QStringLiteral("UUtils.GetContractStockIssue"), 0, QStringList(), [&] {
        // Only movements of type WHS for the contract count, and their operation numbers come back
        // sorted.
        return column(m_ctx.db().rows(
            QStringLiteral("SELECT OperNo FROM Stock_Move_Head WHERE MoveType = ? AND ContNo = ? "
                           "ORDER BY OperNo"),
            {QStringLiteral("WHS"), ContNo}));
    });
}

QStringList SaleLookups::GetContractWarehouses(const QString& ContNo) {
    return m_ctx.guarded(QStringLiteral("UUtils.GetContractWarehouses"), 0, QStringList(), [&] {
        // The query also selects the warehouse description, but column() keeps only WH_Code, so
        // callers receive codes alone.
        return column(m_ctx.db().rows(
            QStringLiteral(
                "SELECT Warehouse.WH_Code, Warehouse.Description FROM Contract_Warehouse, "
                "Warehouse WHERE Contract_Warehouse.WH_Code = Warehouse.WH_Code AND "
                "Contract_Warehouse.ContNo = ? ORDER BY Warehouse.WH_Code"),
            {ContNo}));
    });
}

bool SaleLookups::GetSaleTransInfo(const QString& Description, QString& SaleType,
                                   QString& PayModCode) {
    return m_ctx.guardedVoid(QStringLiteral("UUTils.GetSaleTransInfo"), 0, [&] {
        const QVariantList r = m_ctx.db().row(
            QStringLiteral("SELECT Numb, AcctType, SaleType, PayModCode FROM Sales_Transact WHERE "
                           "Description = ? ORDER BY Numb"),
            {Description});
        // If the row is empty, value() yields empty strings, so both outputs are cleared rather
        // than left as passed. Numb and AcctType are selected but not read. When several
        // transactions share the description, the one with the lowest Numb supplies the values.
        SaleType = r.value(2).toString();
        PayModCode = r.value(3).toString();
    });
}

void SaleLookups::GetClientData(const QString& ClientCode, QString& FirstName, QString& Address) {
    m_ctx.guardedVoid(QStringLiteral("UUtils.GetClientData"), 0, [&] {
        const QVariantList r = m_ctx.db().row(
            QStringLiteral("SELECT FirstName, Address FROM Client WHERE Code = ? ORDER BY ContNo"),
            {ClientCode});
        // A missing client leaves FirstName and Address as the caller passed them.
        if (!r.isEmpty()) {
            FirstName = r.value(0).toString();
            Address = r.value(1).toString();
        }
    });
}

QStringList SaleLookups::GetContractClients(const QString& ContNo) {
    return m_ctx.guarded(QStringLiteral("UUtils.GetContractClients"), 0, QStringList(), [&] {
        return column(m_ctx.db().rows(
            QStringLiteral("SELECT Code FROM Client WHERE ContNo = ? ORDER BY Code"), {ContNo}));
    });
}

QStringList SaleLookups::GetWarehouseBins(const QString& WHCode) {
    return m_ctx.guarded(QStringLiteral("UUtils.GetWarehouseBins"), 0, QStringList(), [&] {
        return column(m_ctx.db().rows(
            QStringLiteral("SELECT Bin_Code FROM Bin WHERE WH_Code = ? ORDER BY Bin_Code"),
            {WHCode}));
    });
}

QStringList SaleLookups::transactionList() {
    return ReferenceLists(m_ctx).FillComboWithDataSet(
        QStringLiteral("SELECT Description FROM Sales_Transact ORDER BY Numb"), {},
        QStringLiteral("Description"));
}

QStringList SaleLookups::productList() {
    RefDataCache* cache = m_ctx.posCache();
    // The cached table is used only on a till whose cache exists and has loaded; in every other
    // case the Products table is read, sorted by code.
    if (m_ctx.isTillane() && cache && cache->isLoaded()) {
        const CachedTable& products = cache->table(QStringLiteral("ProductsCDS"));
        QStringList out;
        // The column index is looked up once by name. ProdCode is then collected from each cached
        // row, in the cache's own order rather than sorted.
        const int column = products.column(QStringLiteral("ProdCode"));
        for (int r = 0; r < products.rowCount(); ++r)
            out << products.value(r, column).toString();
        return out;
    }
    return ReferenceLists(m_ctx).FillComboWithDataSet(
        QStringLiteral("SELECT ProdCode FROM Products ORDER BY ProdCode"), {},
        QStringLiteral("ProdCode"));
}

QStringList SaleLookups::tariffList() {
    return ReferenceLists(m_ctx).productTariffs();
}
