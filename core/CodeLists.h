#pragma once

#include <QString>
#include <QStringList>

class AppContext;
class QComboBox;
class QStatusBar;

// The fixed code lists, the conversion between sale types and invoice types, and the two
// status-bar helpers.
class CodeLists {
public:
    explicit CodeLists(AppContext& ctx)
        : m_ctx(ctx) {}

    // The items of a fixed list, in order; empty for an unknown name.
    static QStringList items(const QString& ListName);
    // Empties the combo box and adds the values (a null box is left alone).
    static void setItems(QComboBox* Combo, const QStringList& Values);
    // Sets a combo box's text: selects the matching item; without one, types the text into an
    // editable combo box, or leaves a fixed list with no selection for an empty text.
    static void setComboText(QComboBox* Combo, const QString& Text);
    // Empties the combo box and adds the items of the list.
    void FillCombo(const QString& ListName, QComboBox* Combo);
    // Adds every name whose trimmed text is not empty, then makes the box a drop-down list with
    // no item selected.
    void SetIndexNames(QComboBox* Combo, const QStringList& Names);

    // "CSH"/"DCS" -> "CS", "INV" -> "IS", the document codes to themselves, else empty.
    QString getInvoiceType(const QString& SaleType);
    QString getSaleType(const QString& InvoiceType);

    // Show true: the bar's single text "Number of Records :<count>"; false: back to its panels.
    void AfficherNombreRecord(int RecordCount, bool Show, QStatusBar* StatusBar);
    // The bar in panel mode with Text in its first panel.
    void AfficherDisplayStatus(const QString& Text, QStatusBar* StatusBar);

private:
    AppContext& m_ctx;
};
