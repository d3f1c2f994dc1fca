/*
 * Reads single-column value lists from the database for combo boxes and resolves a client's
 * contract. Each list method goes through guardedColumn, which runs column (a pass-through to
 * Db::texts) inside an AppContext guard under the method's location and reports the guard's
 * outcome through the optional ok pointer. Identifiers that must be formatted into SQL come either
 * from fixed text or through checkedIdentifier; caller values are bound.
 */
#include "ReferenceLists.h"

#include "Db.h"
#include "core/AppContext.h"
#include "core/Messages.h"

#include <QRegularExpression>
#include <QSqlRecord>

namespace {

// Column names cannot be bound; they come from the code, and are checked all the same.
QString checkedIdentifier(const QString& name) {
    // Accepts one identifier only: a letter or underscore, then letters, digits or underscores. So
    // "Code, Description" or "Code Description" throws instead of reaching the SQL.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!re.match(name).hasMatch())
        throw Failure(QStringLiteral("Not a column name: \"%1\"").arg(name));
    return name;
}

} // namespace

QStringList ReferenceLists::column(const QString& Sql, const QVariantList& Binds,
                                   const QString& FieldName) {
    return m_ctx.db().texts(Sql, Binds, FieldName);
}

QStringList ReferenceLists::guardedColumn(const QString& location, const QString& Sql,
                                          const QVariantList& Binds, const QString& FieldName,
                                          bool* ok) {
    QStringList values;
    const bool done =
        m_ctx.guardedVoid(location, 0, [&] { values = column(Sql, Binds, FieldName); });
    if (ok)
        *ok = done;
    return values;
}

QStringList ReferenceLists::FillComboWithDataSet(const QString& Sql, const QVariantList& Binds,
                                                 const QString& FieldName, bool* ok) {
    return guardedColumn(QStringLiteral("UUtils.FillComboWithDataSet"), Sql, Binds, FieldName, ok);
}

QStringList ReferenceLists::FillComboWithTableValue(Table Table, const QString& FieldName,
                                                    bool* ok) {
    // The table name comes from this switch, never from the caller. The initial value covers an
    // enum value outside the listed cases.
    const char* table = "PRODUCTS";
    switch (Table) {
    case Table::Products:
        table = "PRODUCTS";
        break;
    case Table::Users:
        table = "USERS";
        break;
    case Table::Warehouse:
        table = "WAREHOUSE";
        break;
    case Table::ItemStatus:
        table = "ITEMSTATUS";
        break;
    }
    QString field;
    // The name is checked inside a guard, so a rejected name is logged under the method's
    // location. The method then returns an empty list with ok set to false and runs no query.
    const bool named = m_ctx.guardedVoid(QStringLiteral("UUtils.FillComboWithTableValue"), 0,
                                         [&] { field = checkedIdentifier(FieldName); });
    if (!named) {
        if (ok)
            *ok = false;
        return {};
    }
    return guardedColumn(QStringLiteral("UUtils.FillComboWithTableValue"),
                         QStringLiteral("SELECT %1 FROM %2").arg(field, QLatin1String(table)), {},
                         field, ok);
}

QStringList ReferenceLists::productTariffs(bool* ok) {
    return guardedColumn(QStringLiteral("UUtils.FillComboWithTableValue"),
                         QStringLiteral("SELECT TariffCode FROM Tariff_Head WHERE TariffType = ?"),
                         {QStringLiteral("PRODUCT")}, QStringLiteral("TariffCode"), ok);
}

QStringList ReferenceLists::FillUserPaydesksCombo(const QString& UserLogin, bool* ok) {
    return guardedColumn(QStringLiteral("UUtils.FillUserPaydesksCombo"),
                         QStringLiteral("SELECT PaydeskCode FROM PaydeskUser WHERE UserLogin = ?"),
                         {UserLogin}, QStringLiteral("PaydeskCode"), ok);
}

QStringList ReferenceLists::FillTaxGroupCombo(const QString& GroupType, bool* ok) {
    return guardedColumn(QStringLiteral("UUTils.FillTaxGroupCombo"),
                         QStringLiteral("SELECT TaxGroup FROM TaxGroup WHERE GroupType = ?"),
                         {GroupType}, QStringLiteral("TaxGroup"), ok);
}

QStringList ReferenceLists::GetClientContractCode(const QString& ClientCode) {
    // The guard's fallback is an empty list, so a failed read looks like an unknown client to
    // CheckContractUniqueness.
    return m_ctx.guarded(QStringLiteral("UUtils.GetClientContractCode"), 0, QStringList(), [&] {
        return column(QStringLiteral("SELECT ContNo FROM Client WHERE Code = ?"), {ClientCode},
                      QStringLiteral("ContNo"));
    });
}

QString ReferenceLists::CheckContractUniqueness(const QString& ClientCode) {
    return m_ctx.guarded(QStringLiteral("UUtils.CheckContractUniqueness"), 0, QString(), [&] {
        const QStringList contracts = GetClientContractCode(ClientCode);
        // Exactly one row gives its contract. Zero rows show the unknown-client message, two or
        // more show the several-contracts message, and both cases return an empty text.
        if (contracts.size() == 1)
            return contracts.first();
        m_ctx.prompt().message(
            Msg::text(contracts.isEmpty() ? Msg::UnknowClientCode : Msg::MoreThanOneContract));
        return QString();
    });
}
