/*
 * Tests StockMovements over the main database: temporary sale lines, signed stock quantities, the
 * selected and declared counts of stock issues, the attribution of cash-sale items to the issue
 * that brought them, and the copy of a temporary sale into the permanent tables of its sale type.
 * The last test drives SerialRanges, Numbering and StockMovements together through many simulated
 * sales and checks that item statuses, reserved ranges and stock quantities stay consistent. Each
 * helper builds a fresh StockMovements over the test context, so only the database carries state
 * between calls.
 */
#include "stock/StockMovements.h"
#include "data/Numbering.h"
#include "stock/SerialRanges.h"
#include "support/TestContext.h"

#include <QRandomGenerator>

namespace {

class StockMovementsTest : public DbTest {
protected:
    StockMovements moves() { return StockMovements(ctx()); }
    // A missing Stock row reads as a null value and so as 0.
    int stock(const char* product, const char* status, const char* wh = "W1",
              const char* bin = "B1") {
        return db()
            .scalar("SELECT Quantity FROM Stock WHERE ProdCode = ? AND WH_Code = ? AND "
                    "Bin_Code = ? AND Status = ?",
                    {product, wh, bin, status})
            .toInt();
    }
    // Stores one AVAILABLE temporary line whose net amount is price times quantity, e.g. 10 × 2
    // gives 20; the ASSERT only leaves this helper on failure.
    void line(int trans, const char* product, double price, int quantity) {
        StockMovements::SaleLine l;
        l.ProductCode = product;
        l.ProdStatus = "AVAILABLE";
        l.UnitPrice = price;
        l.Quantity = quantity;
        l.NetAmount = price * quantity;
        ASSERT_TRUE(moves().SaveSaleDetToTmptable(trans, l));
    }
};

// A line is keyed by sale, product and unit price, so the same product at 12 or in sale 2 is a new
// line.
TEST_P(StockMovementsTest, TemporaryLinesOncePerProductAndPrice) {
    line(1, "SIM", 10, 2);
    line(1, "SIM", 12, 1); // another price: another line
    line(2, "SIM", 10, 1); // another sale
    StockMovements::SaleLine again;
    again.ProductCode = "SIM";
    again.UnitPrice = 10;
    // A line matching sale 1, SIM and 10 is refused with a prompt, whatever its quantity.
    EXPECT_FALSE(moves().SaveSaleDetToTmptable(1, again));
    EXPECT_EQ(tc().prompt().shown().last(), "The selected Product already exist !");
    // Deleting by sale, product and price removes only the 10.00 line, leaving the 12.00 one and
    // sale 2 alone.
    EXPECT_TRUE(moves().DeleteSalesDetails(1, "SIM", 10));
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM Tmp_Invoice_Det WHERE TransID = 1").toInt(), 1);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM Tmp_Invoice_Det WHERE TransID = 2").toInt(), 1);
}

TEST_P(StockMovementsTest, StockQuantitiesChangeInPlaceAndMayGoNegative) {
    db().exec("INSERT INTO Stock VALUES ('SIM', 'W1', 'B1', 'AVAILABLE', 5)");
    // 5 less 3 leaves 2; removing 4 more gives −2, since nothing stops a quantity below zero.
    EXPECT_TRUE(moves().UpdateProdInventory("SIM", "AVAILABLE", "W1", "B1", 3, "REMOVE"));
    EXPECT_TRUE(moves().UpdateProdInventory("SIM", "SOLD", "W1", "B1", 3, "ADD")); // new row
    EXPECT_TRUE(moves().UpdateProdInventory("SIM", "AVAILABLE", "W1", "B1", 4, "REMOVE"));
    EXPECT_EQ(stock("SIM", "AVAILABLE"), -2);
    EXPECT_EQ(stock("SIM", "SOLD"), 3);
    // An unknown tag still returns true but only logs and leaves the quantity as it was.
    EXPECT_TRUE(moves().UpdateProdInventory("SIM", "SOLD", "W1", "B1", 3, "MOVE"));
    EXPECT_EQ(stock("SIM", "SOLD"), 3);
    EXPECT_TRUE(tc().logLines().last().contains("MOVE: Unknow tag ! UUtils.UpdateProdInventory"));

    // A sale moves each line's quantity from AVAILABLE to SOLD of the seller's bin.
    line(7, "SIM", 10, 2);
    line(7, "SIM", 12, 1);
    line(7, "ACC", 5, 4);
    // The SIM lines move 2 + 1 = 3 from AVAILABLE to SOLD: −2 becomes −5 and 3 becomes 6; ACC had
    // no row and ends at −4.
    EXPECT_TRUE(moves().UpdateInventoryAfterSale(7, "AVAILABLE", "SOLD", "W1", "B1", "W1", "B1"));
    EXPECT_EQ(stock("SIM", "AVAILABLE"), -5);
    EXPECT_EQ(stock("SIM", "SOLD"), 6);
    EXPECT_EQ(stock("ACC", "AVAILABLE"), -4);
}

TEST_P(StockMovementsTest, StockIssueQuantitiesFollowTheSale) {
    db().exec("INSERT INTO Stock_Move_Head (OperNo, MoveType, ContNo) VALUES (12, 'WHS', 'AGT1')");
    db().exec(
        "INSERT INTO Stock_Move_Det (OperNo, ProductCode, Quantity, QtySelected, QtyDeclared) "
        "VALUES (12, 'SIM', 50, 0, 5), (12, 'ACC', 10, 0, 0)");
    bool ok = true;
    moves().UpdateStockTransferQty("12", "SIM", "QtySelected", "ADD", 3, ok);
    moves().UpdateStockTransferQty("12", "ACC", "QtySelected", "ADD", 2, ok);
    EXPECT_TRUE(ok);
    // A column name that is not one of the issue's count columns is refused and sets ok to false.
    moves().UpdateStockTransferQty("12", "SIM", "Quantity; DROP TABLE Stock", "ADD", 3, ok);
    EXPECT_FALSE(ok);
    ok = true;
    // A non-numeric issue number is refused too; ok stays false once set, so it is reset before
    // each check.
    moves().UpdateStockTransferQty("x'1", "SIM", "QtySelected", "ADD", 3, ok);
    EXPECT_FALSE(ok);
    ok = true;
    line(9, "SIM", 10, 3);
    line(9, "ACC", 1, 2);
    // A completed sale moves its line quantities from QtySelected to QtyDeclared: SIM goes from 3
    // selected and 5 declared to 0 and 8, ACC from 2 and 0 to 0 and 2.
    moves().UpdateTransferQtyAfterSale(9, "INV", "12", true, ok);
    EXPECT_TRUE(ok);
    auto q = db().query(
        "SELECT ProductCode, QtySelected, QtyDeclared FROM Stock_Move_Det ORDER BY ProductCode");
    QStringList rows;
    while (q.next())
        rows << QStringLiteral("%1 %2 %3")
                    .arg(q.value(0).toString())
                    .arg(q.value(1).toInt())
                    .arg(q.value(2).toInt());
    EXPECT_EQ(rows, QStringList({"ACC 0 2", "SIM 0 8"}));
}

// A cash sale counts only the items just taken for its line against the issue that brought
// them; items of the seller's own stock are counted against none.
TEST_P(StockMovementsTest, CashSaleItemsCountedAgainstTheirStockIssue) {
    // Only SIM is serialized, and only WHS issues 12 and 13 have detail rows; issue 14 is of type
    // RET and covers items 100 to 200.
    db().exec("INSERT INTO Products (ProdCode, Serialized) VALUES ('SIM', 'Y'), ('ACC', 'N')");
    db().exec("INSERT INTO Stock_Move_Head (OperNo, MoveType) VALUES (12, 'WHS'), (13, 'WHS'), "
              "(14, 'RET')");
    db().exec("INSERT INTO Stock_Move_SN (OperNo, ProductCode, FstItemNo, LastItemNo) VALUES "
              "(12, 'SIM', 100, 109), (13, 'SIM', 105, 119), (14, 'SIM', 100, 200)");
    db().exec("INSERT INTO Stock_Move_Det (OperNo, ProductCode, QtySelected) VALUES "
              "(12, 'SIM', 0), (13, 'SIM', 0)");
    // Ranges given as first and last item, first and last serial, and quantity.
    const QVector<SerialRanges::Range> first{{102, 107, "1", "6", 6}};
    const QVector<SerialRanges::Range> second{{118, 121, "17", "20", 4}};
    // Two calls for one sale add up per issue: items 105–107 and 118–119 both go to issue 13,
    // giving one row of 5.
    EXPECT_TRUE(moves().SaveCashSaleTransfer(5, "SIM", first));
    EXPECT_TRUE(moves().SaveCashSaleTransfer(5, "SIM", second));
    // An item number covered by issues 12 and 13 goes to 13.
    EXPECT_TRUE(moves().SaveCashSaleTransfer(5, "ACC", first)); // not serialized: nothing
    auto q = db().query("SELECT TransferNo, Quantity FROM Tmp_CashSales_Transfer WHERE SaleRef = 5 "
                        "ORDER BY TransferNo");
    QStringList counts;
    while (q.next())
        counts << QStringLiteral("%1:%2").arg(q.value(0).toInt()).arg(q.value(1).toInt());
    // 102-104 came with stock transfer 12; 105-107 and 118-119 with the later transfer 13; 120-121
    // with none.
    EXPECT_EQ(counts, QStringList({"12:3", "13:5"}));
    EXPECT_EQ(db().scalar("SELECT QtySelected FROM Stock_Move_Det WHERE OperNo = 13").toInt(), 5);
    QString issue;
    // Item 150 lies only in the RET issue 14, yet the lookup succeeds with an empty issue: such
    // items count against none.
    EXPECT_TRUE(moves().GetSNTransferCode(106, issue));
    EXPECT_EQ(issue, "13");
    EXPECT_TRUE(moves().GetSNTransferCode(150, issue));
    EXPECT_EQ(issue, "");

    bool ok = true;
    // An abandoned sale gives its selected count back without declaring it, so issue 13 returns to
    // 0 selected and 0 declared.
    moves().UpdateTransferQtyAfterSale(5, "CSH", QString(), false, ok); // abandoned
    EXPECT_EQ(db().scalar("SELECT QtySelected FROM Stock_Move_Det WHERE OperNo = 13").toInt(), 0);
    EXPECT_EQ(db().scalar("SELECT QtyDeclared FROM Stock_Move_Det WHERE OperNo = 13").toInt(), 0);
}

TEST_P(StockMovementsTest, TheSaleIsCopiedIntoItsPermanentTables) {
    line(41, "SIM", 10, 3);
    db().exec(
        "INSERT INTO Tmp_Invoice_SN (TransID, ProductCode, UnitPrice, SNRangeCode, FstItemNo, "
        "LastItemNo, Quantity) VALUES (41, 'SIM', 10, 1, 1, 3, 3)");
    db().exec("INSERT INTO Tmp_OperTax_Det (TransID, ProductCode, TaxCode, TaxAmount) VALUES "
              "(41, 'SIM', 'VAT', 5.78)");
    const struct {
        const char* type;
        const char* lines;
        bool taxes;
    } cases[] = {{"CSH", "DayCshSale_Det", true},
                 {"INV", "Invoice_Det", true},
                 {"DCS", "Invoice_Det", false}};
    // The permanent tables are emptied for each case, so each count sees only that case's copy.
    for (const auto& c : cases) {
        for (const char* t :
             {"DayCshSale_Det", "DayCshSale_SN", "Invoice_Det", "Invoice_SN", "SalesTax_Det"})
            db().exec(QStringLiteral("DELETE FROM %1").arg(t));
        bool ok = true;
        moves().TransferSaleDetails(41, c.type, QDate(2024, 12, 31), ok);
        EXPECT_TRUE(ok) << c.type;
        EXPECT_EQ(
            db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE SaleRef = 41").arg(c.lines))
                .toInt(),
            1)
            << c.type;
        EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM SalesTax_Det WHERE SaleRef = 41").toInt(),
                  c.taxes ? 1 : 0)
            << c.type;
        // For a cash sale the given date is also written on the copied serial-number range.
        if (QString(c.type) == "CSH") {
            EXPECT_EQ(Db::toDate(db().scalar("SELECT SaleDate FROM DayCshSale_SN")),
                      QDate(2024, 12, 31));
        }
    }
    bool ok = true;
    // An unknown sale type fails with ok set to false.
    moves().TransferSaleDetails(41, "PF", QDate(2024, 12, 31), ok);
    EXPECT_FALSE(ok);
}

// Simulated sales, lines removed and sales abandoned, by two tills: the items end either
// available, sold or reserved by a sale still open, and the stock quantities agree.
TEST_P(StockMovementsTest, StockIsConservedThroughSalesAndCancellations) {
    db().exec("INSERT INTO Products (ProdCode, Serialized) VALUES ('SIM', 'Y')");
    {
        // 300 items with serials 5000 to 5299 and a Stock row of 300 are written in one
        // transaction.
        Transaction t(db());
        for (int i = 0; i < 300; ++i)
            db().exec("INSERT INTO Stock_SN VALUES (?, 'SIM', 'W1', 'B1', 'AVAILABLE', ?)",
                      {i + 1, QString::number(5000 + i)});
        db().exec("INSERT INTO Stock VALUES ('SIM', 'W1', 'B1', 'AVAILABLE', 300)");
        t.commit();
    }
    // A fixed seed makes the sequence of sales, lines and outcomes the same on every run.
    QRandomGenerator rng(7);
    SerialRanges ranges(ctx());
    StockMovements moves(ctx());
    Numbering numbering(ctx());
    int openSale = -1;
    for (int sale = 0; sale < 30; ++sale) {
        const int trans = numbering.GetOperationID("CSH", "QZK", "");
        const int lines = 1 + int(rng.bounded(3));
        for (int l = 0; l < lines; ++l) {
            // All serials have four digits, so the smallest as text is the smallest as a number.
            const QVariant first =
                db().scalar("SELECT MIN(SerialNo) FROM Stock_SN WHERE Status = 'AVAILABLE'");
            if (!first.isValid())
                break;
            const int qty = 1 + int(rng.bounded(6));
            bool ok = true;
            // Each line of a sale gets its own price, 10 + l, so two lines never clash on product
            // and price; a refused line stores no temporary line.
            ranges.SaveSaleSerialNo(trans, "CSH", "SIM", first.toString(), "AVAILABLE", "W1", "B1",
                                    qty, 10 + l, ok);
            if (ok)
                line(trans, "SIM", 10 + l, qty);
        }
        if (rng.bounded(4) == 0) // a line removed
            ranges.DeleteSalesItemsSerie(trans, "SIM", 10) &&
                moves.DeleteSalesDetails(trans, "SIM", 10);
        const int outcome = int(rng.bounded(3));
        // A cancelled sale returns its items and clears its temporary records; the last sale is
        // sold unless it is cancelled, and other sales stay open with their items reserved.
        if (outcome == 0) {
            ranges.CancelSaleReservation(trans);
            numbering.DeleteSaleTempTablesRecords(trans);
        } else if (outcome == 1 || sale == 29) {
            bool ok = true;
            ranges.SoldItems(trans, ok);
            ASSERT_TRUE(ok);
            moves.UpdateInventoryAfterSale(trans, "AVAILABLE", "SOLD", "W1", "B1", "W1", "B1");
            numbering.DeleteSaleTempTablesRecords(trans);
        } else {
            openSale = trans; // left open: its items stay reserved
        }
    }
    auto countOf = [&](const char* status) {
        return db().scalar("SELECT COUNT(*) FROM Stock_SN WHERE Status = ?", {status}).toInt();
    };
    const int reserved =
        db().scalar("SELECT COALESCE(SUM(Quantity), 0) FROM Tmp_Invoice_SN").toInt();
    EXPECT_EQ(countOf("AVAILABLE") + countOf("SOLD") + countOf("SELECTED"), 300);
    // Each reserved item must be counted in exactly one range row of the temporary tables.
    EXPECT_EQ(countOf("SELECTED"), reserved); // no item reserved without its range row
    EXPECT_EQ(stock("SIM", "SOLD"), countOf("SOLD"));
    // Reserved items still count as AVAILABLE in Stock: only a completed sale moves quantity to
    // SOLD.
    EXPECT_EQ(stock("SIM", "AVAILABLE"), 300 - countOf("SOLD"));
    // No selected item may lie outside every recorded range.
    EXPECT_EQ(
        db().scalar("SELECT COUNT(*) FROM Stock_SN s WHERE s.Status = 'SELECTED' AND NOT EXISTS "
                    "(SELECT 1 FROM Tmp_Invoice_SN r WHERE s.ItemNo BETWEEN r.FstItemNo AND "
                    "r.LastItemNo)")
            .toInt(),
        0);
    Q_UNUSED(openSale);
}

MERCANTO_BACKENDS(StockMovementsTest);

} // namespace
