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

    // The items of a fixed list as shown (translated), in order; empty for an unknown name.
    static QStringList items(const QString& ListName);
    // The same items as the database stores them (untranslated codes), in the same order.
    static QStringList codes(const QString& ListName);
    // The stored code of the item chosen in a box filled by FillCombo (its text for other boxes).
    static QString currentCode(const QComboBox* Combo);
    // Chooses the item of that stored code (or sets the text, as setComboText).
    static void setCurrentCode(QComboBox* Combo, const QString& Code);
    // Empties the combo box and adds the values (a null box is left alone).
    static void setItems(QComboBox* Combo, const QStringList& Values);
    // Sets a combo box's text: selects the matching item; without one, types the text into an
    // editable combo box, or leaves a fixed list with no selection for an empty text.
    static void setComboText(QComboBox* Combo, const QString& Text);
    // Empties the combo box and adds the items of the list: shown translated, each carrying its
    // stored code as item data.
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
