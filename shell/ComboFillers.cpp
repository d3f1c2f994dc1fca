/*
 * Fills combo boxes with the values of one column of a database query. Each public filler runs its
 * work through m_ctx.guardedVoid under a location name and returns that call's result. The work
 * goes to fill, which empties the box, runs the bound statement, finds the column by name and adds
 * the values once every row has been read. The table variant builds its statement from the enum
 * and a column name that must pass checkedIdentifier. The contract helpers read Client rows
 * directly, and CheckContractUniqueness builds on GetClientContractCode.
 */
#include "ComboFillers.h"

#include "AppContext.h"
#include "Messages.h"
#include "data/Db.h"

#include <QComboBox>
#include <QRegularExpression>
#include <QSqlRecord>

namespace {

// Column names cannot be bound; they come from the code, and are checked all the same.
QString checkedIdentifier(const QString& name) {
    // Only letters, digits and underscores are allowed, and not a leading digit: "ProdCode"
    // passes, but "Prod Code" or "1Code" throws Failure before any statement is built.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!re.match(name).hasMatch())
        throw Failure(QStringLiteral("Not a column name: \"%1\"").arg(name));
    return name;
}

} // namespace

void ComboFillers::fill(const QString& Sql, const QVariantList& Binds, const QString& FieldName,
                        QComboBox* Combo) {
    if (!Combo)
        throw Failure(QStringLiteral("No combo box given"));
    // The box is emptied before the query runs, so a failing query or an unknown field leaves it
    // empty rather than holding the old list.
    Combo->clear();
    QSqlQuery q = m_ctx.db().query(Sql, Binds);
    // The column is looked up by name in the result's record, so FieldName must match a selected
    // column or alias.
    const int column = q.record().indexOf(FieldName);
    if (column < 0)
        throw Failure(QStringLiteral("Field '%1' not found").arg(FieldName));
    // Values are gathered in a list and added with one addItems call after the last row.
    QStringList values;
    while (q.next())
        values << q.value(column).toString();
    Combo->addItems(values);
}

bool ComboFillers::FillComboWithDataSet(const QString& Sql, const QVariantList& Binds,
                                        const QString& FieldName, QComboBox* Combo) {
    return m_ctx.guardedVoid(QStringLiteral("UUtils.FillComboWithDataSet"), 0,
                             [&] { fill(Sql, Binds, FieldName, Combo); });
}

bool ComboFillers::FillComboWithTableValue(Table Table, const QString& FieldName,
                                           QComboBox* Combo) {
    return m_ctx.guardedVoid(QStringLiteral("UUtils.FillComboWithTableValue"), 0, [&] {
        // The initial value is the fallback if Table holds a value that no case handles.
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
        // Column names cannot be bound, so the name is spliced into the text only after the check.
        // For example, Table::Users with "Login" gives "SELECT Login FROM USERS".
        const QString field = checkedIdentifier(FieldName);
        fill(QStringLiteral("SELECT %1 FROM %2").arg(field, QLatin1String(table)), {}, field,
             Combo);
    });
}

bool ComboFillers::FillComboWithTableValue(QComboBox* Combo) {
    return m_ctx.guardedVoid(QStringLiteral("UUtils.FillComboWithTableValue"), 0, [&] {
        fill(QStringLiteral("SELECT TariffCode FROM Tariff_Head WHERE TariffType = ?"),
             {QStringLiteral("PRODUCT")}, QStringLiteral("TariffCode"), Combo);
    });
}

bool ComboFillers::FillUserPaydesksCombo(const QString& UserLogin, QComboBox* Combo) {
    return m_ctx.guardedVoid(QStringLiteral("UUtils.FillUserPaydesksCombo"), 0, [&] {
        fill(QStringLiteral("SELECT PaydeskCode FROM PaydeskUser WHERE UserLogin = ?"), {UserLogin},
             QStringLiteral("PaydeskCode"), Combo);
    });
}

bool ComboFillers::FillTaxGroupCombo(const QString& GroupType, QComboBox* Combo) {
    return m_ctx.guardedVoid(QStringLiteral("UUTils.FillTaxGroupCombo"), 0, [&] {
        fill(QStringLiteral("SELECT TaxGroup FROM TaxGroup WHERE GroupType = ?"), {GroupType},
             QStringLiteral("TaxGroup"), Combo);
    });
}

QStringList ComboFillers::GetClientContractCode(const QString& ClientCode) {
    return m_ctx.guarded(QStringLiteral("UUtils.GetClientContractCode"), 0, QStringList(), [&] {
        QStringList contracts;
        QSqlQuery q = m_ctx.db().query(QStringLiteral("SELECT ContNo FROM Client WHERE Code = ?"),
                                       {ClientCode});
        while (q.next())
            contracts << q.value(0).toString();
        return contracts;
    });
}

QString ComboFillers::CheckContractUniqueness(const QString& ClientCode) {
    return m_ctx.guarded(QStringLiteral("UUtils.CheckContractUniqueness"), 0, QString(), [&] {
        const QStringList contracts = GetClientContractCode(ClientCode);
        // A client code that matches no row gives an empty list and the unknown-client message.
        // Two or more rows give the several-contracts message. In both cases the result is empty.
        if (contracts.size() == 1)
            return contracts.first();
        m_ctx.prompt().message(
            Msg::text(contracts.isEmpty() ? Msg::UnknowClientCode : Msg::MoreThanOneContract));
        return QString();
    });
}

void ComboFillers::setComboText(QComboBox* Combo, const QString& Text) {
    // findText matches the whole text exactly; -1 means no item matches.
    const int index = Combo->findText(Text);
    if (index >= 0)
        Combo->setCurrentIndex(index);
    else if (Combo->isEditable())
        Combo->setEditText(Text);
    else if (Text.isEmpty())
        Combo->setCurrentIndex(-1);
}
