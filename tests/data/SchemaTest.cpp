/*
 * Tests the database schema built by Schema. Tables that are filled by inserts naming no columns
 * must line up column by column with the tables they are copied from. Keys must refuse the
 * duplicates the system counts on them to refuse. Schema::upgrade must add a missing table or
 * index to an older database without losing its rows, and on a second run it only probes. Every
 * table in Schema::mainTables must be queryable.
 */
#include "data/Schema.h"
#include "support/TestContext.h"

#include <QRegularExpression>
#include <QSqlRecord>

namespace {

class SchemaTest : public DbTest {};

// Tables filled by inserts that name no columns must have exactly their columns, in order: the
// sale copies its temporary rows into them that way.
TEST_P(SchemaTest, PositionalTablesTakeTheirRowsInColumnOrder) {
    // The fifteen values follow Tmp_Invoice_Det's column order. The copies below move this row by
    // position, so any shift shows in the named columns checked afterwards.
    db().exec("INSERT INTO Tmp_Invoice_Det VALUES (7, 'SIM-01', 2.5, 'AVAILABLE', 4, '8923', 10, "
              "'TVA', 1.925, 'D1', 'Rate', 5, 0.5, 11.425, 'BC1')");
    db().exec(
        "INSERT INTO Tmp_Invoice_SN VALUES (7, 'SIM-01', 2.5, 1, 'AVAILABLE', 500, '8923', 4, "
        "503, '8926')");
    db().exec(
        "INSERT INTO Tmp_OperTax_Det VALUES (7, 'SIM-01', 'TVA', 'T1', 'ORIGIN', 19.25, 1.925)");
    db().exec("INSERT INTO DayCshSale_Head (SaleDate, SaleRef, ContNo, NetAmount, Billed) "
              "VALUES (?, 7, 'C1', 11.425, 'NO')",
              {QDate(2024, 12, 31)});
    const QString date = db().dateMark();
    const QString copies[] = {
        "INSERT INTO Invoice_Det SELECT * FROM Tmp_Invoice_Det WHERE TransID = 7",
        "INSERT INTO CashSales_Det SELECT * FROM Tmp_Invoice_Det WHERE TransID = 7",
        "INSERT INTO Invoice_SN SELECT * FROM Tmp_Invoice_SN WHERE TransID = 7",
        "INSERT INTO CashSales_SN SELECT * FROM Tmp_Invoice_SN WHERE TransID = 7",
        "INSERT INTO SalesTax_Det SELECT TransID, ProductCode, TaxCode, TaxGroup, TaxRate, Base, "
        "TaxAmount FROM Tmp_OperTax_Det WHERE TransID = 7",
        "INSERT INTO DayCshSale_Det SELECT " + date +
            ", t.* FROM Tmp_Invoice_Det t WHERE TransID = 7",
        "INSERT INTO DayCshSale_SN SELECT " + date +
            ", t.* FROM Tmp_Invoice_SN t WHERE TransID = 7",
        "INSERT INTO CashSales_Head SELECT SaleRef, 99, ContNo, ClientCode, UserLogin, PayModCode, "
        "SaleDate, GrossAmount, TaxAmount, DiscAmount, NetAmount, PaidAmount, Valid_Status, Paid, "
        "Delivered, Billed, Note FROM DayCshSale_Head WHERE SaleRef = 7",
    };
    for (const QString& sql : copies) {
        SCOPED_TRACE(sql.toStdString());
        const QVariantList binds =
            sql.contains("?") ? QVariantList{QDate(2024, 12, 31)} : QVariantList{};
        // Each copy must move exactly one row; a column count that does not match throws.
        EXPECT_EQ(db().exec(sql, binds), 1);
    }
    // NetAmount 11.425 and BillCode 'BC1' are the fourteenth and fifteenth values, and FstSerialNo
    // '8923' is the seventh. A misaligned target column would read a different value.
    for (const char* table : {"Invoice_Det", "CashSales_Det", "DayCshSale_Det"}) {
        auto q = db().query(
            QStringLiteral("SELECT SaleRef, NetAmount, BillCode, FstSerialNo FROM %1").arg(table));
        ASSERT_TRUE(q.next()) << table;
        EXPECT_EQ(q.value(0).toInt(), 7);
        EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 11.425);
        EXPECT_EQ(q.value(2).toString(), "BC1");
        EXPECT_EQ(q.value(3).toString(), "8923");
    }
    // LastItemNo 503 and LastSerialNo '8926' are the last two values of Tmp_Invoice_SN, and
    // Quantity 4 is the eighth.
    for (const char* table : {"Invoice_SN", "CashSales_SN", "DayCshSale_SN"}) {
        auto q = db().query(
            QStringLiteral("SELECT LastItemNo, LastSerialNo, Quantity FROM %1").arg(table));
        ASSERT_TRUE(q.next()) << table;
        EXPECT_EQ(q.value(0).toInt(), 503);
        EXPECT_EQ(q.value(1).toString(), "8926");
        EXPECT_EQ(q.value(2).toInt(), 4);
    }
    EXPECT_EQ(Db::toDate(db().scalar("SELECT SaleDate FROM DayCshSale_SN")), QDate(2024, 12, 31));
    EXPECT_EQ(db().scalar("SELECT TaxGroup FROM SalesTax_Det").toString(), "TVA");
    // The tax copy names its columns, so 'TVA' must reach TaxGroup and 'ORIGIN' must reach Base.
    EXPECT_EQ(db().scalar("SELECT Base FROM SalesTax_Det").toString(), "ORIGIN");
    // The constant 99 was placed second in the CashSales_Head copy; finding the row by InvoiceNo =
    // 99 shows that the second column is InvoiceNo.
    EXPECT_DOUBLE_EQ(
        db().scalar("SELECT NetAmount FROM CashSales_Head WHERE InvoiceNo = 99").toDouble(),
        11.425);
    // One column too many is refused.
    EXPECT_THROW(db().exec("INSERT INTO Invoice_Det SELECT t.*, 1 FROM Tmp_Invoice_Det t"),
                 DbError);
}

TEST_P(SchemaTest, KeysRefuseWhatTheSystemReliesOnThemToRefuse) {
    // The same SaleRef under two TransIDs is accepted; only a repeat of the same TransID, SaleRef
    // and InvoiceNo is refused.
    db().exec("INSERT INTO TmpPaymentAlloc (TransID, SaleRef, InvoiceNo) VALUES (1, 10, -1)");
    db().exec("INSERT INTO TmpPaymentAlloc (TransID, SaleRef, InvoiceNo) VALUES (2, 10, -1)");
    EXPECT_THROW(
        db().exec("INSERT INTO TmpPaymentAlloc (TransID, SaleRef, InvoiceNo) VALUES (1, 10, -1)"),
        DbError);
    // Numb is unique: a second transaction with number 1 is refused whatever its description.
    db().exec("INSERT INTO Sales_Transact (Numb, Description) VALUES (1, 'Cash')");
    EXPECT_THROW(db().exec("INSERT INTO Sales_Transact (Numb, Description) VALUES (1, 'Other')"),
                 DbError);
    // A sale is registered as open once.
    db().exec("INSERT INTO Open_Sales (TransID, SaleType) VALUES (5, 'CSH')");
    EXPECT_THROW(db().exec("INSERT INTO Open_Sales (TransID, SaleType) VALUES (5, 'INV')"),
                 DbError);
}

// A database made before the open sales were registered gets their table, keeps its rows, and
// a second upgrade changes nothing.
TEST_P(SchemaTest, AnOlderDatabaseGetsTheTablesItLacks) {
    // Dropping the table gives the shape of a database made before open sales were registered; the
    // Warehouse row checks that the upgrade keeps existing data.
    db().exec("DROP TABLE Open_Sales");
    db().exec("INSERT INTO Warehouse VALUES ('W1', 'Counter')");
    Schema::upgrade(db());
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM Open_Sales").toInt(), 0);
    EXPECT_EQ(db().scalar("SELECT Description FROM Warehouse").toString(), "Counter");
    db().exec("INSERT INTO Open_Sales (TransID, SaleType) VALUES (1, 'CSH')");
    // The second upgrade must keep the row inserted after the first one, so it does not recreate
    // the table.
    Schema::upgrade(db());
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM Open_Sales").toInt(), 1);
}

// A database made before the reports' indexes, with none of the indexes it has now: the upgrade
// builds every one of them over the rows already there, and the next one only probes.
TEST_P(SchemaTest, AnOlderDatabaseGetsTheIndexesItLacks) {
    // The index names are read from the schema's own CREATE INDEX statements, so the test follows
    // whatever indexes the schema defines.
    static const QRegularExpression indexStatement(
        QStringLiteral(R"(^CREATE (?:UNIQUE )?INDEX (\w+) )"));
    QStringList indexes;
    for (const QString& sql : Schema::mainStatements(db().kind())) {
        const auto m = indexStatement.match(sql);
        if (m.hasMatch())
            indexes << m.captured(1);
    }
    ASSERT_TRUE(indexes.contains("invoice_det_product"));
    ASSERT_TRUE(indexes.contains("cashsales_head_contract_date"));
    // SQLite lists indexes in sqlite_master; PostgreSQL lists them in pg_indexes, limited here to
    // the current schema.
    const auto indexed = [&](const QString& name) {
        return db().kind() == DbKind::Sqlite
                   ? db().exists("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?",
                                 {name})
                   : db().exists("SELECT 1 FROM pg_indexes WHERE schemaname = current_schema() "
                                 "AND indexname = ?",
                                 {name});
    };
    for (const QString& name : indexes)
        db().exec(QStringLiteral("DROP INDEX %1").arg(name));
    // Rows exist before the upgrade, so the indexes are built over existing data and the
    // contract-and-date query must still find both invoices.
    db().exec("INSERT INTO Invoice_Head (InvoiceNo, SaleRef, ContNo, InvoiceDate) VALUES "
              "(1, 10, 'CT1', ?), (2, 11, 'CT1', ?)",
              {QDate(2025, 2, 3), QDate(2025, 2, 4)});
    // This row is what the rebuilt unique index must later refuse to duplicate.
    db().exec("INSERT INTO Tmp_Keld_NewSN (ItemNo, ProdCode) VALUES (7, 'SIM')");
    Schema::upgrade(db());
    for (const QString& name : indexes)
        EXPECT_TRUE(indexed(name)) << name.toStdString();
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM Invoice_Head WHERE ContNo = ? AND InvoiceDate "
                          "BETWEEN ? AND ?",
                          {"CT1", QDate(2025, 2, 1), QDate(2025, 2, 28)})
                  .toInt(),
              2);
    // The unique index is back and refuses what it refused before.
    EXPECT_THROW(db().exec("INSERT INTO Tmp_Keld_NewSN (ItemNo, ProdCode) VALUES (7, 'SIM')"),
                 DbError);
    // Up to date now: the next start only probes.
    const quint64 sent = db().statementsSent();
    Schema::upgrade(db());
    EXPECT_LE(db().statementsSent() - sent, 2u);
}

TEST_P(SchemaTest, EveryTableExists) {
    // COUNT(*) throws a DbError when the table is missing, which fails the EXPECT_NO_THROW for
    // that table.
    for (const QString& table : Schema::mainTables())
        EXPECT_NO_THROW(db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)))
            << table.toStdString();
}

MERCANTO_BACKENDS(SchemaTest);

} // namespace
