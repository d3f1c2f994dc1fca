/*
 * Keeps stock figures in step with a sale. It maintains the sale's temporary lines
 * (Tmp_Invoice_Det), the selected and declared quantities of stock issues (Stock_Move_Det), each
 * cash sale's count per stock issue (Tmp_CashSales_Transfer) and Stock quantities per product,
 * place and status, and at the end copies the temporary rows into the permanent sale tables. Each
 * public method runs its work through m_ctx.guarded or guardedVoid under its logging name; the
 * ones with an OK parameter only clear it when that call reports false. Taken or given-back serial
 * ranges go through applyCashSaleTransfer, which finds the newest stock issue of each item
 * (walking split ranges in countByStockIssue) and changes the sale's counts and the issues'
 * QtySelected together. After the sale, UpdateTransferQtyAfterSale moves those selected quantities
 * out and optionally into the declared ones.
 */
#include "StockMovements.h"

#include "core/AppContext.h"
#include "core/Messages.h"
#include "data/Db.h"

namespace {

// A stock issue: a movement that handed stock to a seller's contract.
const QString kStockIssueMove = QStringLiteral("WHS");
// Products.Serialized of a serial-numbered product.
const QString kSerialized = QStringLiteral("Y");

} // namespace

// The sign is fixed here, so callers never apply an unsigned change: ("REMOVE", 3) gives -3,
// ("ADD", 3) gives 3. Any other mode throws a Failure made of the mode and the unknown-tag
// message.
int StockMovements::signedChange(const QString& Mode, int Quantity) {
    if (Mode == QLatin1String("ADD"))
        return Quantity;
    if (Mode == QLatin1String("REMOVE"))
        return -Quantity;
    throw Failure(Mode + Msg::text(Msg::UnknowTag));
}

// Stock issues arrive as text. Surrounding spaces are trimmed, so " 42 " gives 42. Anything that
// is not a whole number, the empty string included, throws rather than binding a zero issue.
int StockMovements::issueNumber(const QString& StockIssue) const {
    bool ok = false;
    const int n = StockIssue.trimmed().toInt(&ok);
    if (!ok)
        throw Failure(QStringLiteral("'%1' is not a stock issue number").arg(StockIssue));
    return n;
}

// The alongside changes run in the same execTogether call as the insert, ahead of it, so the
// insert's row count is the last element.
bool StockMovements::SaveSaleDetToTmptable(int TransID, const SaleLine& l,
                                           const QVector<Db::Change>& alongside) {
    return m_ctx.guarded(QStringLiteral("UUtils.SaveSaleDetToTmptable"), 0, false, [&] {
        // Written unless the product is in the sale at that price already: one statement.
        QVector<Db::Change> changes = alongside;
        changes << Db::Change{
            QStringLiteral("INSERT INTO Tmp_Invoice_Det (TransID, ProductCode, UnitPrice, "
                           "ProdStatus, Quantity, FstSerialNo, GrossAmount, TaxGroup, TaxAmount, "
                           "DiscCode, DiscMode, Discount, DiscAmount, NetAmount, BillCode) "
                           "SELECT ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ? WHERE NOT EXISTS "
                           "(SELECT 1 FROM Tmp_Invoice_Det WHERE TransID = ? AND ProductCode = ? "
                           "AND UnitPrice = ?)"),
            {TransID, l.ProductCode, l.UnitPrice, l.ProdStatus, l.Quantity, l.FstSerialNo,
             l.GrossAmount, l.TaxGroup, l.TaxAmount, l.DiscCode, l.DiscMode, l.Discount,
             l.DiscAmount, l.NetAmount, l.BillCode, TransID, l.ProductCode, l.UnitPrice}};
        // A count of 0 means NOT EXISTS found a line with the same transaction, product and unit
        // price. Those three values are the key that ReplaceSaleDetInTmptable and
        // DeleteSalesDetails use.
        const int written = m_ctx.db().execTogether(changes).constLast();
        if (written == 0) {
            m_ctx.prompt().message(Msg::text(Msg::ProductAlreadyExist));
            return false;
        }
        return true;
    });
}

// Only the amounts and the discount are replaced. ProdStatus, FstSerialNo, TaxGroup, DiscCode and
// BillCode keep the values written by SaveSaleDetToTmptable. The result is true only when a line
// with that key existed.
bool StockMovements::ReplaceSaleDetInTmptable(int TransID, const SaleLine& l) {
    return m_ctx.guarded(QStringLiteral("UUtils.ReplaceSaleDetInTmptable"), 0, false, [&] {
        return m_ctx.db().exec(
                   QStringLiteral("UPDATE Tmp_Invoice_Det SET Quantity = ?, GrossAmount = ?, "
                                  "TaxAmount = ?, DiscMode = ?, Discount = ?, DiscAmount = ?, "
                                  "NetAmount = ? WHERE TransID = ? AND ProductCode = ? AND "
                                  "UnitPrice = ?"),
                   {l.Quantity, l.GrossAmount, l.TaxAmount, l.DiscMode, l.Discount, l.DiscAmount,
                    l.NetAmount, TransID, l.ProductCode, l.UnitPrice}) > 0;
    });
}

// Deleting a line that is not there still counts as success. Only a failure inside the guarded
// call gives false.
bool StockMovements::DeleteSalesDetails(int TransID, const QString& ProdCode, double UnitPrice) {
    return m_ctx.guardedVoid(QStringLiteral("UUtils.DeleteSalesDetails"), 0, [&] {
        m_ctx.db().exec(QStringLiteral("DELETE FROM Tmp_Invoice_Det WHERE TransID = ? AND "
                                       "ProductCode = ? AND UnitPrice = ?"),
                        {TransID, ProdCode, UnitPrice});
    });
}

// This removes every stock-movement row of the product in the transaction, whatever its range
// code.
bool StockMovements::DeleteStockMoveDetails(int TransID, const QString& ProdCode) {
    return m_ctx.guardedVoid(QStringLiteral("UUtils.DeleteStockMoveDetails"), 0, [&] {
        m_ctx.db().exec(QStringLiteral("DELETE FROM Tmp_Stock_Move_Det WHERE TransID = ? AND "
                                       "ProductCode = ?"),
                        {TransID, ProdCode});
    });
}

// OK is only ever cleared, never set, so callers start it true and can chain several calls before
// checking it.
void StockMovements::UpdateStockTransferQty(const QString& StockIssue, const QString& ProdCode,
                                            const QString& Column, const QString& Mode,
                                            int Quantity, bool& OK) {
    const bool done = m_ctx.guardedVoid(QStringLiteral("UUtils.UpdateStockTransferQty"), 0, [&] {
        // The column comes from the code; anything else is refused rather than concatenated.
        if (Column != QLatin1String("QtySelected") && Column != QLatin1String("QtyDeclared"))
            throw Failure(QStringLiteral("Unknown stock issue quantity \"%1\"").arg(Column));
        // Mode is checked before anything is written, so an unknown mode leaves the row untouched.
        // COALESCE makes a NULL quantity count as 0: REMOVE 2 on QtySelected 5 gives 3, and on
        // NULL gives -2.
        const int change = signedChange(Mode, Quantity);
        m_ctx.db().exec(QStringLiteral("UPDATE Stock_Move_Det SET %1 = COALESCE(%1, 0) + ? "
                                       "WHERE OperNo = ? AND ProductCode = ?")
                            .arg(Column),
                        {change, issueNumber(StockIssue), ProdCode});
    });
    if (!done)
        OK = false;
}

void StockMovements::UpdateTransferQtyAfterSale(int TransID, const QString& SaleType,
                                                const QString& StockIssue, bool Declare, bool& OK) {
    const bool done =
        m_ctx.guardedVoid(QStringLiteral("UUtils.UpdateTransferQtyAfterSale"), 0, [&] {
            // The sale's quantities per (stock issue, product), moved by one statement: for an
            // indirect sale its lines against the issue given, for a cash sale its counts.
            QString moves;
            // Binds follow the order of the placeholders in the text. The Declare flag comes first
            // because its CAST placeholder precedes the %1 subquery, then the subquery's own
            // binds.
            QVariantList binds{Declare ? 1 : 0};
            // Example for an indirect sale: issue 42 and product P on two lines of 2 and 3 give
            // m.Qty 5. QtySelected of (42, P) drops by 5, and QtyDeclared rises by 5 only when
            // Declare is set, since the flag multiplies by 1 or 0.
            if (SaleType == QLatin1String("INV")) {
                moves = QStringLiteral("SELECT CAST(? AS INTEGER) AS OperNo, ProductCode, "
                                       "SUM(Quantity) AS Qty FROM Tmp_Invoice_Det WHERE "
                                       "TransID = ? GROUP BY ProductCode");
                binds << issueNumber(StockIssue) << TransID;
            } else if (SaleType == QLatin1String("CSH")) {
                // A cash sale may draw on several stock issues. Grouping by TransferNo uses the
                // per-issue counts written by UpdateCashSaleTransfers.
                moves = QStringLiteral("SELECT TransferNo AS OperNo, ProductCode, SUM(Quantity) "
                                       "AS Qty FROM Tmp_CashSales_Transfer WHERE SaleRef = ? "
                                       "GROUP BY TransferNo, ProductCode");
                binds << TransID;
            } else {
                // Any other sale type changes nothing and still counts as done, so OK stays as it
                // was.
                return;
            }
            m_ctx.db().exec(QStringLiteral("UPDATE Stock_Move_Det SET QtySelected = "
                                           "COALESCE(QtySelected, 0) - m.Qty, QtyDeclared = "
                                           "COALESCE(QtyDeclared, 0) + CAST(? AS INTEGER) * m.Qty "
                                           "FROM (%1) m WHERE Stock_Move_Det.OperNo = m.OperNo AND "
                                           "Stock_Move_Det.ProductCode = m.ProductCode")
                                .arg(moves),
                            binds);
        });
    if (!done)
        OK = false;
}

// When no stock issue covers the item, MAX yields NULL and StockIssue is set empty while the call
// still reports success. The latest issue is taken to be the one with the highest OperNo.
bool StockMovements::GetSNTransferCode(qint64 ItemNo, QString& StockIssue) {
    return m_ctx.guardedVoid(QStringLiteral("UUtils.GetSNTransferCode"), 0, [&] {
        // The latest stock issue that brought the item.
        const QVariant v = m_ctx.db().scalar(
            QStringLiteral("SELECT MAX(Stock_Move_SN.OperNo) FROM Stock_Move_Head JOIN "
                           "Stock_Move_SN ON Stock_Move_SN.OperNo = Stock_Move_Head.OperNo "
                           "WHERE Stock_Move_Head.MoveType = 'WHS' AND "
                           "Stock_Move_SN.FstItemNo <= ? AND Stock_Move_SN.LastItemNo >= ?"),
            {ItemNo, ItemNo});
        StockIssue = v.isNull() ? QString() : v.toString();
    });
}

bool StockMovements::UpdateCashSaleTransfers(int SaleRef, const QString& StockIssue,
                                             const QString& ProdCode, const QString& Mode,
                                             int Quantity) {
    return m_ctx.guardedVoid(QStringLiteral(" UUtils.UpdateCashSaleTransfers"), 0, [&] {
        const int change = signedChange(Mode, Quantity);
        const int issue = issueNumber(StockIssue);
        Db& db = m_ctx.db();
        // The count of the sale, stock issue and product changes in place, or is written when
        // there is none yet; at most one of the two statements writes, so no transaction is
        // needed. Items taken are mostly the first of their product in the sale, items given
        // back always have their count: the likelier statement goes first.
        const QString insert =
            QStringLiteral("INSERT INTO Tmp_CashSales_Transfer (SaleRef, TransferNo, ProductCode, "
                           "Quantity) SELECT ?, ?, ?, ? WHERE NOT EXISTS (SELECT 1 FROM "
                           "Tmp_CashSales_Transfer WHERE SaleRef = ? AND TransferNo = ? AND "
                           "ProductCode = ?)");
        const QString update =
            QStringLiteral("UPDATE Tmp_CashSales_Transfer SET Quantity = Quantity + ? WHERE "
                           "SaleRef = ? AND TransferNo = ? AND ProductCode = ?");
        const QVariantList insertBinds{SaleRef, issue, ProdCode, change, SaleRef, issue, ProdCode};
        const QVariantList updateBinds{change, SaleRef, issue, ProdCode};
        // For ADD the insert goes first and writes nothing when the row exists, so the update then
        // adds. For REMOVE the update goes first. If no row exists, the insert writes the negative
        // change as a new count. A count brought to zero keeps its row.
        if (change > 0) {
            if (db.exec(insert, insertBinds) == 0)
                db.exec(update, updateBinds);
        } else if (db.exec(update, updateBinds) == 0) {
            db.exec(insert, insertBinds);
        }
    });
}

// Each item of each range is counted once, against the highest-numbered WHS issue whose range
// covers it. Items that no issue covers are not counted.
std::map<int, int> StockMovements::countByStockIssue(const QVector<SerialRanges::Range>& ranges) {
    Db& db = m_ctx.db();
    std::map<int, int> perIssue;
    for (const SerialRanges::Range& r : ranges) {
        Db::RowSet q = db.rowSet(
            QStringLiteral("SELECT Stock_Move_SN.OperNo, Stock_Move_SN.FstItemNo, "
                           "Stock_Move_SN.LastItemNo FROM Stock_Move_Head JOIN Stock_Move_SN "
                           "ON Stock_Move_SN.OperNo = Stock_Move_Head.OperNo WHERE "
                           "Stock_Move_Head.MoveType = 'WHS' AND Stock_Move_SN.FstItemNo <= ? "
                           "AND Stock_Move_SN.LastItemNo >= ? ORDER BY Stock_Move_SN.OperNo DESC"),
            {r.LastItemNo, r.FstItemNo});
        // Intervals of the range not yet given to a later issue.
        QVector<std::pair<qint64, qint64>> open{{r.FstItemNo, r.LastItemNo}};
        // Issues come newest first. Each one takes the parts of the still-open intervals it
        // overlaps. Example: range 100–109, issue 50 covering 105–120 and issue 40 covering
        // 90–104. Issue 50 counts 5 and leaves [100,104] open; issue 40 then counts the other 5
        // and the loop ends on an empty list.
        while (q.next() && !open.isEmpty()) {
            const int issue = q.value(0).toInt();
            const qint64 from = q.value(1).toLongLong();
            const qint64 to = q.value(2).toLongLong();
            QVector<std::pair<qint64, qint64>> rest;
            for (const auto& [a, b] : open) {
                const qint64 lo = std::max(a, from);
                const qint64 hi = std::min(b, to);
                // No overlap with this issue: the interval stays open whole for an older issue.
                if (lo > hi) {
                    rest.append({a, b});
                    continue;
                }
                perIssue[issue] += int(hi - lo + 1);
                // An overlap in the middle of an interval leaves up to two pieces, one on each
                // side of it.
                if (a < lo)
                    rest.append({a, lo - 1});
                if (hi < b)
                    rest.append({hi + 1, b});
            }
            open = rest;
        }
    }
    return perIssue;
}

void StockMovements::applyCashSaleTransfer(int TransID, const QString& ProdCode,
                                           const QVector<SerialRanges::Range>& ranges,
                                           const QString& mode) {
    // Only the items of this line are counted, each against the latest stock issue that brought
    // it; items that came with none are the seller's own stock. Only serial-numbered products
    // are counted (IsSerializedProd).
    Db& db = m_ctx.db();
    std::map<int, int> perIssue;
    QVector<SerialRanges::Range> mixed;
    for (const SerialRanges::Range& r : ranges) {
        // Mostly the latest stock issue that brought items of a range brought all of them: then
        // one value tells it. A range that issue did not bring whole is walked below; no row at
        // all is a range no issue brought.
        const QVariant latest = db.scalar(
            QStringLiteral("SELECT CASE WHEN s.FstItemNo <= ? AND s.LastItemNo >= ? THEN "
                           "s.OperNo END FROM Stock_Move_Head h JOIN Stock_Move_SN s ON s.OperNo "
                           "= h.OperNo WHERE h.MoveType = ? AND s.FstItemNo <= ? AND "
                           "s.LastItemNo >= ? AND EXISTS (SELECT 1 FROM Products WHERE ProdCode "
                           "= ? AND Serialized = ?) ORDER BY s.OperNo DESC, CASE WHEN "
                           "s.FstItemNo <= ? AND s.LastItemNo >= ? THEN 0 ELSE 1 END LIMIT 1"),
            {r.FstItemNo, r.LastItemNo, kStockIssueMove, r.LastItemNo, r.FstItemNo, ProdCode,
             kSerialized, r.FstItemNo, r.LastItemNo});
        // No row means no issue covers the range, or the product is not serialized. The range is
        // skipped, and its items count as the seller's own stock.
        if (!latest.isValid())
            continue;
        // Example: range 100–104 brought whole by issue 50 adds 5 to issue 50. A partial cover is
        // sent to countByStockIssue instead.
        if (latest.isNull())
            mixed << r;
        else
            perIssue[latest.toInt()] += int(r.LastItemNo - r.FstItemNo + 1);
    }
    if (!mixed.isEmpty()) {
        for (const auto& [issue, count] : countByStockIssue(mixed))
            perIssue[issue] += count;
    }
    if (perIssue.empty())
        return;
    // UpdateCashSaleTransfers and UpdateStockTransferQty report failure instead of throwing. The
    // throws here end the transaction, so the sale's counts and the issues' QtySelected change
    // together or not at all.
    db.transaction([&] {
        for (const auto& [issue, count] : perIssue) {
            const QString number = QString::number(issue);
            if (!UpdateCashSaleTransfers(TransID, number, ProdCode, mode, count))
                throw Failure(
                    QStringLiteral("The transfer count of %1 could not be written").arg(number));
            // It starts true because UpdateStockTransferQty only clears it.
            bool ok = true;
            UpdateStockTransferQty(number, ProdCode, QStringLiteral("QtySelected"), mode, count,
                                   ok);
            if (!ok)
                throw Failure(QStringLiteral("The quantity selected of stock issue %1 could not "
                                             "be written")
                                  .arg(number));
        }
    });
}

// Meant for the ranges SaveSaleSerialNo hands back in Taken. RemoveCashSaleTransfer subtracts the
// same per-issue counts, so giving back the same ranges undoes this.
bool StockMovements::SaveCashSaleTransfer(int TransID, const QString& ProdCode,
                                          const QVector<SerialRanges::Range>& Taken) {
    return m_ctx.guardedVoid(QStringLiteral("UUtils.SaveCashSaleTransfer"), 0, [&] {
        applyCashSaleTransfer(TransID, ProdCode, Taken, QStringLiteral("ADD"));
    });
}

bool StockMovements::RemoveCashSaleTransfer(int TransID, const QString& ProdCode,
                                            const QVector<SerialRanges::Range>& Given) {
    return m_ctx.guardedVoid(QStringLiteral("UUtils.RemoveCashSaleTransfer"), 0, [&] {
        applyCashSaleTransfer(TransID, ProdCode, Given, QStringLiteral("REMOVE"));
    });
}

// An unknown mode is only logged: change stays 0 and the upsert still runs, so a missing Stock row
// is created with quantity 0. The result is true either way. Example: ADD 3 on a row holding 10
// gives 13.
bool StockMovements::UpdateProdInventory(const QString& ProdCode, const QString& Status,
                                         const QString& WH, const QString& Bin, int Quantity,
                                         const QString& Mode) {
    return m_ctx.guarded(QStringLiteral("UUTils.UpdateProdInventory"), 0, false, [&] {
        int change = 0;
        if (Mode == QLatin1String("ADD"))
            change = Quantity;
        else if (Mode == QLatin1String("REMOVE"))
            change = -Quantity;
        else
            m_ctx.log().WriteErrorLog(QStringLiteral("UUtils.UpdateProdInventory"),
                                      Mode + Msg::text(Msg::UnknowTag), "1.0", 0, "Standard");
        // One statement: the row is created or its quantity changed in place, so two tills
        // selling the same product never lose each other's change.
        m_ctx.db().exec(
            QStringLiteral("INSERT INTO Stock (ProdCode, WH_Code, Bin_Code, Status, "
                           "Quantity) VALUES (?, ?, ?, ?, ?) "
                           "ON CONFLICT (ProdCode, WH_Code, Bin_Code, Status) "
                           "DO UPDATE SET Quantity = Stock.Quantity + excluded.Quantity"),
            {ProdCode, WH, Bin, Status, change});
        return true;
    });
}

bool StockMovements::UpdateInventoryAfterSale(int TransID, const QString& OldStatus,
                                              const QString& NewStatus, const QString& FromWH,
                                              const QString& FromBin, const QString& ToWH,
                                              const QString& ToBin) {
    return m_ctx.guarded(QStringLiteral("UUtils.UpdateInventoryAfterSale"), 0, false, [&] {
        Db& db = m_ctx.db();
        // Each product's quantity leaves its old place and status and reaches the new ones: one
        // statement each way for all the sale's products, the rows created or changed in place.
        const QString move = QStringLiteral(
            "INSERT INTO Stock (ProdCode, WH_Code, Bin_Code, Status, Quantity) "
            "SELECT ProductCode, ?, ?, ?, %1 SUM(Quantity) FROM Tmp_Invoice_Det WHERE TransID = ? "
            "GROUP BY ProductCode "
            "ON CONFLICT (ProdCode, WH_Code, Bin_Code, Status) "
            "DO UPDATE SET Quantity = Stock.Quantity + excluded.Quantity");
        // %1 becomes a minus sign for the old place, so excluded.Quantity is negative there.
        // Example: one product on lines of 2 and 3 adds -5 to the old row and 5 to the new row.
        const Db::Change from{move.arg(QLatin1Char('-')), {FromWH, FromBin, OldStatus, TransID}};
        const Db::Change to{move.arg(QString()), {ToWH, ToBin, NewStatus, TransID}};
        // Two rows apart: one statement on a server. The same row both ways: one after the other.
        if (FromWH != ToWH || FromBin != ToBin || OldStatus != NewStatus)
            db.execTogether({from, to});
        else
            db.transaction([&] {
                db.exec(from.sql, from.binds);
                db.exec(to.sql, to.binds);
            });
        return true;
    });
}

// SaleRef is matched against TransID of the temporary tables. Those rows are only read here, not
// deleted.
void StockMovements::TransferSaleDetails(int SaleRef, const QString& SaleType,
                                         const QDate& SaleDate, bool& OK) {
    const bool done = m_ctx.guardedVoid(QStringLiteral("UUtils.TransferSaleDetails"), 1, [&] {
        const QString lineColumns = QStringLiteral(
            "TransID, ProductCode, UnitPrice, ProdStatus, Quantity, FstSerialNo, GrossAmount, "
            "TaxGroup, TaxAmount, DiscCode, DiscMode, Discount, DiscAmount, NetAmount, BillCode");
        const QString rangeColumns = QStringLiteral(
            "TransID, ProductCode, UnitPrice, SNRangeCode, ProdStatus, FstItemNo, FstSerialNo, "
            "Quantity, LastItemNo, LastSerialNo");
        const QString taxColumns =
            QStringLiteral("TransID, ProductCode, TaxCode, TaxGroup, TaxRate, Base, TaxAmount");
        Db& db = m_ctx.db();
        // The copies read the temporary rows and write other tables: one statement on a server.
        QVector<Db::Change> copies;
        if (SaleType == QLatin1String("CSH")) {
            // Day cash-sale rows carry the sale date as an extra first column, written by the
            // database's dateMark expression and bound to SaleDate ahead of SaleRef.
            const QString date = db.dateMark();
            copies << Db::Change{QStringLiteral("INSERT INTO DayCshSale_Det SELECT %1, %2 FROM "
                                                "Tmp_Invoice_Det WHERE TransID = ?")
                                     .arg(date, lineColumns),
                                 {SaleDate, SaleRef}}
                   << Db::Change{QStringLiteral("INSERT INTO DayCshSale_SN SELECT %1, %2 FROM "
                                                "Tmp_Invoice_SN WHERE TransID = ?")
                                     .arg(date, rangeColumns),
                                 {SaleDate, SaleRef}};
        } else if (SaleType == QLatin1String("INV") || SaleType == QLatin1String("DCS") ||
                   SaleType == QLatin1String("AT")) {
            // The SELECT lists are inserted by position with no target column list, so each list
            // must match the column order of its target table.
            copies << Db::Change{QStringLiteral("INSERT INTO Invoice_Det SELECT %1 FROM "
                                                "Tmp_Invoice_Det WHERE TransID = ?")
                                     .arg(lineColumns),
                                 {SaleRef}}
                   << Db::Change{QStringLiteral("INSERT INTO Invoice_SN SELECT %1 FROM "
                                                "Tmp_Invoice_SN WHERE TransID = ?")
                                     .arg(rangeColumns),
                                 {SaleRef}};
        } else {
            // An unknown sale type copies nothing and clears OK through the guarded call.
            throw Failure(QStringLiteral("No sale tables for sale type \"%1\"").arg(SaleType));
        }
        // DCS sales copy no tax rows. Every other accepted type copies its Tmp_OperTax_Det rows to
        // SalesTax_Det.
        if (SaleType != QLatin1String("DCS"))
            copies << Db::Change{QStringLiteral("INSERT INTO SalesTax_Det SELECT %1 FROM "
                                                "Tmp_OperTax_Det WHERE TransID = ?")
                                     .arg(taxColumns),
                                 {SaleRef}};
        db.execTogether(copies);
    });
    if (!done)
        OK = false;
}
