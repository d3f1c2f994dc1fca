/*
 * Moves newly delivered items from the operator's database into the main database's staging table.
 * GetKELDNewItemSN reads every STOCKS row with no Flex_Fld3 in Item_ID order and inserts each into
 * TMP_KELD_NEWSN as available in one main-database transaction. It then flags the rows read in a
 * separate operator-database transaction, deleting this run's inserts if flagging throws. The
 * distinct products of a successful run are kept in m_products for GetNewItemsProduct, and
 * SetStockUpdateFromKELD chains the two calls.
 */
#include "OperatorImport.h"

#include "core/AppContext.h"
#include "core/Messages.h"
#include "core/StoredCodes.h"
#include "data/Db.h"

#include <QSet>

namespace {

// One STOCKS row as read: Item_ID, Item_Code, WH_Code, Bin_ID and Item_No, in the query's column
// order.
struct NewItem {
    qint64 id;
    QString product;
    QString wh;
    QString bin;
    QString serial;
};

// Example: 1200 items give three UPDATE statements, with 500, 500 and 200 id placeholders.
constexpr int kChunk = 500; // values per statement

} // namespace

bool OperatorImport::GetKELDNewItemSN(int* Copied) {
    // Copied is zeroed first, so a run that finds nothing or throws leaves it at 0.
    if (Copied)
        *Copied = 0;
    return m_ctx.guarded(QStringLiteral("UUtils.GetKELDNewItemSN"), 0, false, [&] {
        Db& keld = m_ctx.keld();
        Db& main = m_ctx.db();
        QVector<NewItem> items;
        {
            QSqlQuery q = keld.query(QStringLiteral("SELECT Item_ID, Item_Code, WH_Code, Bin_ID, "
                                                    "Item_No FROM STOCKS WHERE Flex_Fld3 IS NULL "
                                                    "ORDER BY Item_ID"));
            while (q.next())
                items.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(),
                              q.value(3).toString(), q.value(4).toString()});
        }
        // The product list is emptied before anything can return or throw, so after an empty or
        // failed run it holds no products from an earlier run.
        m_products.clear();
        if (items.isEmpty())
            return false;

        // 1. The copies, committed on the main database. An item staged before (a run whose
        //    flagging failed) is not staged twice.
        QVector<qint64> inserted;
        main.transaction([&] {
            inserted.clear();
            for (const NewItem& item : items) {
                const int n = main.exec(
                    QStringLiteral(
                        "INSERT INTO TMP_KELD_NEWSN (ItemNo, ProdCode, WH_Code, Bin_Code, "
                        "Status, SerialNo) VALUES (?, ?, ?, ?, ?, ?) "
                        "ON CONFLICT (ItemNo) DO NOTHING"),
                    {item.id, item.product, item.wh, item.bin, Code::Available,
                     item.serial});
                // The count is 0 when ON CONFLICT skipped an item already staged, so such an item
                // is not in inserted and the undo below never deletes it.
                if (n > 0)
                    inserted.append(item.id);
            }
        });

        // 2. The flags, on exactly the items read.
        try {
            keld.transaction([&] {
                for (int i = 0; i < items.size(); i += kChunk) {
                    QStringList marks;
                    // The first bound value fills the SET placeholder; the ids follow for the IN
                    // list.
                    QVariantList ids{QStringLiteral("UPD")};
                    for (int j = i; j < std::min<int>(i + kChunk, items.size()); ++j) {
                        marks << QStringLiteral("?");
                        ids << items.at(j).id;
                    }
                    // The Flex_Fld3 IS NULL condition leaves untouched any row that was flagged
                    // after it was read.
                    keld.exec(QStringLiteral("UPDATE STOCKS SET Flex_Fld3 = ? WHERE Flex_Fld3 IS "
                                             "NULL AND Item_ID IN (%1)")
                                  .arg(marks.join(QLatin1Char(','))),
                              ids);
                }
            });
        } catch (...) {
            // Take this run's copies back: the items stay new in the operator's database and
            // the next update takes them over.
            try {
                main.transaction([&] {
                    for (qint64 id : inserted)
                        main.exec(QStringLiteral("DELETE FROM TMP_KELD_NEWSN WHERE ItemNo = ?"),
                                  {id});
                });
            } catch (const std::exception& e) {
                m_ctx.reportFailure(QStringLiteral("UUtils.GetKELDNewItemSN"), 0, e);
            }
            // The original error is rethrown after the undo, whether or not the undo itself
            // succeeded.
            throw;
        }
        QSet<QString> seen;
        // Products are kept in first-seen order, which is Item_ID order; repeats are dropped
        // through seen.
        for (const NewItem& item : items) {
            if (!seen.contains(item.product)) {
                seen.insert(item.product);
                m_products << item.product;
            }
        }
        if (Copied)
            *Copied = int(items.size());
        return true;
    });
}

QStringList OperatorImport::GetNewItemsProduct() {
    return m_ctx.guarded(QStringLiteral("UUtils.GetNewItemsProduct"), 0, QStringList(), [&] {
        QStringList products = m_products;
        products.sort();
        return products;
    });
}

bool OperatorImport::SetStockUpdateFromKELD(int* Copied) {
    return m_ctx.guarded(QStringLiteral("UUtils.SetStockUpdateFromKELD"), 0, false, [&] {
        if (!GetKELDNewItemSN(Copied))
            return false;
        GetNewItemsProduct();
        return true;
    });
}
