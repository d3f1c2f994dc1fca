#pragma once

#include <QString>
#include <QStringList>

class AppContext;

// The items newly delivered into the operator's stock database (table STOCKS, flag FLEX_FLD3
// empty) are copied into the staging table TMP_KELD_NEWSN of the main database as available
// items and flagged "UPD" in the operator's database, so that they are taken over once.
class OperatorImport {
public:
    explicit OperatorImport(AppContext& ctx)
        : m_ctx(ctx) {}

    // Copies and flags the new items. Only the items copied are flagged (by Item_ID); when the
    // flagging fails the copies of this run are taken back, so that every item is either copied
    // and flagged or neither. Copying an item already staged changes nothing. True when at least
    // one item was copied and flagged; Copied receives their number.
    bool GetKELDNewItemSN(int* Copied = nullptr);
    // The distinct products of the items copied by the last GetKELDNewItemSN.
    QStringList GetNewItemsProduct();
    // The whole update; Copied receives the number of items taken over.
    bool SetStockUpdateFromKELD(int* Copied = nullptr);

private:
    AppContext& m_ctx;
    QStringList m_products;
};
