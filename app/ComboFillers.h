#pragma once

#include "data/ReferenceLists.h"

#include <QString>
#include <QVariantList>

class AppContext;
class QComboBox;

// Combo boxes of the main window filled from the database lists. Each empties its box first; a
// filler that fails leaves the box empty and logs.
class ComboFillers {
public:
    using Table = ReferenceLists::Table;

    explicit ComboFillers(AppContext& ctx)
        : m_ctx(ctx) {}

    bool FillComboWithDataSet(const QString& Sql, const QVariantList& Binds,
                              const QString& FieldName, QComboBox* Combo);
    bool FillComboWithTableValue(Table Table, const QString& FieldName, QComboBox* Combo);
    // The product tariffs (TARIFF_HEAD rows of type "PRODUCT").
    bool FillComboWithTableValue(QComboBox* Combo);
    bool FillUserPaydesksCombo(const QString& UserLogin, QComboBox* Combo);
    bool FillTaxGroupCombo(const QString& GroupType, QComboBox* Combo);

private:
    AppContext& m_ctx;
};
