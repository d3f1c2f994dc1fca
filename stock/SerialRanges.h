#pragma once

#include "data/Db.h"

#include <QString>
#include <QVector>

class AppContext;

// Serial-numbered items taken for a sale line in runs of consecutive items, recorded as ranges
// (first and last item number and serial number, quantity) in the sale's temporary range table;
// marked sold when the sale is saved, given back when a line or the sale is abandoned. The same
// range-building walk lists a product's items in a warehouse for the stock reports.
class SerialRanges {
public:
    // A run of items whose item numbers and numeric serial numbers both rise by one.
    struct Range {
        qint64 FstItemNo = 0;
        qint64 LastItemNo = 0;
        QString FstSerialNo;
        QString LastSerialNo;
        qint64 Quantity = 0;
    };
    struct Item {
        qint64 ItemNo = 0;
        QString SerialNo;
    };

    explicit SerialRanges(AppContext& ctx)
        : m_ctx(ctx) {}

    bool IsSerializedProd(const QString& ProdCode);
    bool ControlFirstSerialNo(const QString& ProdCode, const QString& Status, const QString& WH,
                              const QString& Bin, const QString& SerialNo);
    // 0 when not found, -1 on failure.
    qint64 GetItemNo(const QString& ProdCode, const QString& SerialNo);
    // Sets the status of the item with that serial number.
    bool UpdateItemStatus(const QString& ProdCode, const QString& SerialNo, const QString& Status);
    // The next range code of the product in the transaction ("SALE" or "INVENTORY"); 0 on failure.
    int GetSTKMoveSNRangeNo(int TransID, const QString& Kind, const QString& ProdCode);

    // Takes Quantity items of the product, from the first serial number onward in item order,
    // of that status in the warehouse and bin, marks them "SELECTED" and records their ranges
    // for the line (product, unit price). All or nothing, safe against another till taking the
    // same items: when an item is taken meanwhile nothing of the line is taken and the user is
    // told. Clears OK on failure.
    // Taken, when given, receives the ranges of the items taken.
    void SaveSaleSerialNo(int TransID, const QString& SaleType, const QString& ProdCode,
                          const QString& FirstSerial, const QString& Status, const QString& WH,
                          const QString& Bin, qint64 Quantity, double UnitPrice, bool& OK,
                          QVector<Range>* Taken = nullptr);
    // Lists the items of the product with that status in the warehouse (all bins) as ranges in
    // the stock-movement range table of the transaction; no item changes. Clears OK when none.
    void SaveInventorySerialNo(int TransID, const QString& Kind, const QString& ProdCode,
                               const QString& Status, const QString& WH, bool& OK);

    // Sale saved: the items of the transaction's ranges become "SOLD"; the ranges are queued
    // in TMP_MOVEDSN for the operator's systems.
    void SoldItems(int TransID, bool& OK);
    // The changes alongside (the sale's temporary rows deleted) go in the same statement on a
    // server, while the queue's numbering is held.
    void SaveSoldSNRange(int TransID, bool& OK, const QVector<Db::Change>& alongside = {});
    // The items of the sale (of one line) go back to "AVAILABLE".
    bool CancelSaleReservation(int TransID);
    bool CancelSaleLineReservation(int TransID, const QString& ProdCode, double UnitPrice);
    // Gives the line's items back and deletes its ranges.
    bool DeleteSalesItemsSerie(int TransID, const QString& ProdCode, double UnitPrice);

    // The walk: consecutive items (item number and serial number both +1) form one range.
    // Strict: throws a Failure naming a serial number that is not a whole number of 64 bits;
    // otherwise such an item simply stands in a range of its own.
    static QVector<Range> buildRanges(const QVector<Item>& items, bool strict = true);
    static qint64 serialValue(const QString& serial);

    // The statement giving the serial number of the first available item of a product in a place
    // (binds: product, warehouse, bin). The status is written as the constant it is, so that the
    // index of available items answers at once however many items the place has sold.
    static const QString& firstAvailableSerialSql();

private:
    // Gives back the items of the sale's ranges that the filter (on Tmp_Invoice_SN) selects.
    void giveBackItems(const QString& rangeFilter, const QVariantList& binds);
    void recordRange(int TransID, const QString& ProdCode, const QString& Status, double UnitPrice,
                     const Range& r);
    AppContext& m_ctx;
};
