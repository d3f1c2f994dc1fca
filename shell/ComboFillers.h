#pragma once

#include <QString>
#include <QVariantList>

class AppContext;
class QComboBox;

// Combo boxes filled from the database. Each empties its box first; a filler that fails leaves
// the box as far as it got and logs.
class ComboFillers {
public:
    // The tables whose column a combo box may list.
    enum class Table { Products, Users, Warehouse, ItemStatus };

    explicit ComboFillers(AppContext& ctx)
        : m_ctx(ctx) {}

    // Sets a combo box's text: selects the matching item; without one, types the text into an
    // editable combo box, or leaves a fixed list with no selection for an empty text.
    static void setComboText(QComboBox* Combo, const QString& Text);

    // Runs the statement and adds column FieldName of every row, in row order, duplicates kept.
    bool FillComboWithDataSet(const QString& Sql, const QVariantList& Binds,
                              const QString& FieldName, QComboBox* Combo);
    bool FillComboWithTableValue(Table Table, const QString& FieldName, QComboBox* Combo);
    // The product tariffs (TARIFF_HEAD rows of type "PRODUCT").
    bool FillComboWithTableValue(QComboBox* Combo);
    bool FillUserPaydesksCombo(const QString& UserLogin, QComboBox* Combo);
    bool FillTaxGroupCombo(const QString& GroupType, QComboBox* Combo);

    // The contract of a client: exactly one gives it; none or several show a message and give
    // an empty text.
    QString CheckContractUniqueness(const QString& ClientCode);
    // The contract numbers of the client's rows.
    QStringList GetClientContractCode(const QString& ClientCode);

private:
    void fill(const QString& Sql, const QVariantList& Binds, const QString& FieldName,
              QComboBox* Combo);
    AppContext& m_ctx;
};
