#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

class AppContext;

// The value lists that windows offer in their combo boxes, read from the database. Windows fill
// their boxes from these lists; none of them touches a widget.
class ReferenceLists {
public:
    // The tables whose column a list may come from.
    enum class Table { Products, Users, Warehouse, ItemStatus };

    explicit ReferenceLists(AppContext& ctx)
        : m_ctx(ctx) {}

    // Column FieldName of every row of the statement, in row order, duplicates kept. Throws on
    // failure; the guarded forms below log and give what was read so far.
    QStringList column(const QString& Sql, const QVariantList& Binds, const QString& FieldName);

    QStringList FillComboWithDataSet(const QString& Sql, const QVariantList& Binds,
                                     const QString& FieldName, bool* ok = nullptr);
    QStringList FillComboWithTableValue(Table Table, const QString& FieldName, bool* ok = nullptr);
    // The product tariffs (TARIFF_HEAD rows of type "PRODUCT").
    QStringList productTariffs(bool* ok = nullptr);
    QStringList FillUserPaydesksCombo(const QString& UserLogin, bool* ok = nullptr);
    QStringList FillTaxGroupCombo(const QString& GroupType, bool* ok = nullptr);

    // The contract of a client: exactly one gives it; none or several show a message and give
    // an empty text.
    QString CheckContractUniqueness(const QString& ClientCode);
    // The contract numbers of the client's rows.
    QStringList GetClientContractCode(const QString& ClientCode);

private:
    QStringList guardedColumn(const QString& location, const QString& Sql,
                              const QVariantList& Binds, const QString& FieldName, bool* ok);
    AppContext& m_ctx;
};
