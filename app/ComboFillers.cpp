/*
 * Thin wrappers that read a list of values through ReferenceLists and put it into a combo box.
 * Each read reports success through an out flag, and every wrapper ends in the same fill helper,
 * so each returns true only when the read succeeded and a box was given.
 */
#include "ComboFillers.h"

#include "core/AppContext.h"
#include "core/CodeLists.h"

#include <QComboBox>

namespace {

// Whatever list came back is set into the box. The result is false for a failed read or a null
// box.
bool fill(QComboBox* combo, const QStringList& values, bool ok) {
    CodeLists::setItems(combo, values);
    return ok && combo;
}

} // namespace

bool ComboFillers::FillComboWithDataSet(const QString& Sql, const QVariantList& Binds,
                                        const QString& FieldName, QComboBox* Combo) {
    bool ok = false;
    const QStringList values =
        ReferenceLists(m_ctx).FillComboWithDataSet(Sql, Binds, FieldName, &ok);
    return fill(Combo, values, ok);
}

bool ComboFillers::FillComboWithTableValue(Table Table, const QString& FieldName,
                                           QComboBox* Combo) {
    bool ok = false;
    const QStringList values = ReferenceLists(m_ctx).FillComboWithTableValue(Table, FieldName, &ok);
    return fill(Combo, values, ok);
}

bool ComboFillers::FillComboWithTableValue(QComboBox* Combo) {
    bool ok = false;
    const QStringList values = ReferenceLists(m_ctx).productTariffs(&ok);
    return fill(Combo, values, ok);
}

bool ComboFillers::FillUserPaydesksCombo(const QString& UserLogin, QComboBox* Combo) {
    bool ok = false;
    const QStringList values = ReferenceLists(m_ctx).FillUserPaydesksCombo(UserLogin, &ok);
    return fill(Combo, values, ok);
}

bool ComboFillers::FillTaxGroupCombo(const QString& GroupType, QComboBox* Combo) {
    bool ok = false;
    const QStringList values = ReferenceLists(m_ctx).FillTaxGroupCombo(GroupType, &ok);
    return fill(Combo, values, ok);
}
