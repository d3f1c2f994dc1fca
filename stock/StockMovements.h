#pragma once

#include "SerialRanges.h"
#include "data/Db.h"

#include <QDate>
#include <QString>

#include <map>

class AppContext;

// The temporary sale lines, the stock quantities that follow a sale, the quantities of the
// stock issues (stock handed to a seller's contract) and the copy of a sale's temporary rows into
// the permanent sale tables. Quantities always change in place, never by read-then-write.
class StockMovements {
public:
    struct SaleLine {
        QString ProductCode;
        QString ProdStatus;
        QString FstSerialNo;
        QString BillCode;
        QString TariffCode; // not stored
        QString TaxGroup;
        QString DiscCode;
        QString DiscMode;
        int Quantity = 0;
        double UnitPrice = 0;
        double GrossAmount = 0;
        double TaxAmount = 0;
        double Discount = 0;
        double DiscAmount = 0;
        double NetAmount = 0;
    };

    explicit StockMovements(AppContext& ctx)
        : m_ctx(ctx) {}

    // Writes the line; a product already in the sale at that unit price is refused with
    // "The selected Product already exist !".
    // Written with the changes alongside (the line's tax rows), in one statement on a server.
    bool SaveSaleDetToTmptable(int TransID, const SaleLine& line,
                               const QVector<Db::Change>& alongside = {});
    // The line (product, unit price) already in the sale takes the amounts and quantity given
    // (a product entered again at the same price adds to its line). False when there is none.
    bool ReplaceSaleDetInTmptable(int TransID, const SaleLine& line);
    // Remove the transaction's line (product, unit price) / stock-move rows (product).
    bool DeleteSalesDetails(int TransID, const QString& ProdCode, double UnitPrice);
    bool DeleteStockMoveDetails(int TransID, const QString& ProdCode);

    // Adds to or removes from column "QtySelected" or "QtyDeclared" of the stock issue's line.
    void UpdateStockTransferQty(const QString& StockIssue, const QString& ProdCode,
                                const QString& Column, const QString& Mode, int Quantity, bool& OK);
    // The sale's quantities leave QtySelected of their stock issues and, when declared, go to
    // QtyDeclared. "INV": the lines against the stock issue given; "CSH": the cash-sale counts
    // per stock issue.
    void UpdateTransferQtyAfterSale(int TransID, const QString& SaleType, const QString& StockIssue,
                                    bool Declare, bool& OK);
    // Counts the items just taken for a cash-sale line against the stock issues they came from.
    bool SaveCashSaleTransfer(int TransID, const QString& ProdCode,
                              const QVector<SerialRanges::Range>& Taken);
    // Gives those counts back when the line's items are given back.
    bool RemoveCashSaleTransfer(int TransID, const QString& ProdCode,
                                const QVector<SerialRanges::Range>& Given);
    // The stock issue (WHS movement) an item came with; empty when none. False on failure.
    bool GetSNTransferCode(qint64 ItemNo, QString& StockIssue);
    bool UpdateCashSaleTransfers(int SaleRef, const QString& StockIssue, const QString& ProdCode,
                                 const QString& Mode, int Quantity);

    // Adds (mode "ADD") or removes ("REMOVE") a quantity of the stock row, creating it when
    // missing. Quantities may go negative.
    bool UpdateProdInventory(const QString& ProdCode, const QString& Status, const QString& WH,
                             const QString& Bin, int Quantity, const QString& Mode);
    // Moves every line's quantity from the old status (warehouse, bin) to the new one.
    bool UpdateInventoryAfterSale(int TransID, const QString& OldStatus, const QString& NewStatus,
                                  const QString& FromWH, const QString& FromBin,
                                  const QString& ToWH, const QString& ToBin);
    // Copies the lines, ranges and tax details of the sale into its permanent tables: the day
    // cash sale tables ("CSH") or the invoice tables ("INV", "DCS" without tax details, "AT").
    void TransferSaleDetails(int SaleRef, const QString& SaleType, const QDate& SaleDate, bool& OK);

private:
    int issueNumber(const QString& StockIssue) const;
    // +Quantity for "ADD", -Quantity for "REMOVE"; throws for any other mode.
    static int signedChange(const QString& Mode, int Quantity);
    // Items of the ranges per stock issue that brought them (the latest one for an item).
    std::map<int, int> countByStockIssue(const QVector<SerialRanges::Range>& ranges);
    void applyCashSaleTransfer(int TransID, const QString& ProdCode,
                               const QVector<SerialRanges::Range>& ranges, const QString& mode);
    AppContext& m_ctx;
};
