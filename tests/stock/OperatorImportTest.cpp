/*
 * Tests OperatorImport against a second, operator-side database with a STOCKS table: rows
 * delivered there are copied into TMP_KELD_NEWSN of the main database and marked in Flex_Fld3 so a
 * later run skips them. Each test fills STOCKS through deliver, runs SetStockUpdateFromKELD, then
 * checks staged copies and still unmarked rows; a failed mark or an unusable operator database
 * must leave nothing staged and a line in the log.
 */
#include "stock/OperatorImport.h"
#include "data/Schema.h"
#include "support/TestContext.h"

namespace {

// The operator's stock database beside the main one.
class OperatorImportTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        // The operator database is a separate test database of the same backend, and the context
        // is pointed at it before any import runs.
        keldDatabase = std::make_unique<TestDatabase>(GetParam(), false);
        keld = keldDatabase->connect();
        Schema::create(*keld, Schema::operatorStockStatements(keld->kind()));
        ctx().setKeld(keld);
    }
    void deliver(qint64 id, const QString& product, const QString& serial,
                 const QVariant& flag = {}) {
        // A NULL Flex_Fld3 marks an item not yet taken over; any other value, such as "UPD" below,
        // makes the import skip it.
        keld->exec("INSERT INTO STOCKS (Item_ID, Item_Code, WH_Code, Bin_ID, Item_No, Flex_Fld3) "
                   "VALUES (?, ?, 'CENTRAL', 'MAIN', ?, ?)",
                   {id, product, serial, flag});
    }
    int staged() { return db().scalar("SELECT COUNT(*) FROM TMP_KELD_NEWSN").toInt(); }
    int unflagged() {
        return keld->scalar("SELECT COUNT(*) FROM STOCKS WHERE Flex_Fld3 IS NULL").toInt();
    }

    std::unique_ptr<TestDatabase> keldDatabase;
    std::shared_ptr<Db> keld;
};

TEST_P(OperatorImportTest, NewItemsAreCopiedOnceAndFlagged) {
    OperatorImport import(ctx());
    int copied = -1;
    // With no unmarked item the call returns false and reports zero copied, so false here is not
    // an error.
    EXPECT_FALSE(import.SetStockUpdateFromKELD(&copied)); // nothing new: nothing written
    EXPECT_EQ(copied, 0);
    EXPECT_EQ(staged(), 0);

    deliver(1, "SIM'X", "89237'01");
    deliver(2, "SIM'X", "8923702");
    deliver(3, "HS1", "3569");
    deliver(4, "HS1", "3570", "UPD"); // taken over before
    EXPECT_TRUE(import.SetStockUpdateFromKELD(&copied));
    // Four rows delivered, one already marked: 3 are copied, and afterwards all 4 carry a mark.
    EXPECT_EQ(copied, 3);
    EXPECT_EQ(staged(), 3);
    EXPECT_EQ(unflagged(), 0);
    // The product list is sorted and has no duplicates: two SIM'X items and one HS1 give two
    // entries.
    EXPECT_EQ(import.GetNewItemsProduct(), QStringList({"HS1", "SIM'X"}));
    // Item_ID becomes ItemNo and Bin_ID becomes Bin_Code; quotes in codes and serials survive
    // unchanged.
    auto q = db().query("SELECT ProdCode, WH_Code, Bin_Code, Status, SerialNo FROM TMP_KELD_NEWSN "
                        "WHERE ItemNo = 1");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "SIM'X");
    EXPECT_EQ(q.value(2).toString(), "MAIN");
    EXPECT_EQ(q.value(3).toString(), "AVAILABLE");
    EXPECT_EQ(q.value(4).toString(), "89237'01");

    EXPECT_FALSE(import.SetStockUpdateFromKELD(&copied)); // a second run copies nothing
    EXPECT_EQ(staged(), 3);
    EXPECT_TRUE(tc().logLines().isEmpty());
}

// A failure of the flagging takes the copies back: the items stay new and the next update takes
// them over, each once.
TEST_P(OperatorImportTest, AFailedFlaggingLeavesItemsNeitherCopiedNorFlagged) {
    deliver(1, "SIM", "1");
    deliver(2, "SIM", "2");
    keld->exec("CREATE TABLE HOLD (x INTEGER)");
    // Make every flag update fail: a check that refuses the flag value.
    if (keld->kind() == DbKind::Sqlite)
        keld->exec("CREATE TRIGGER refuse BEFORE UPDATE ON STOCKS BEGIN SELECT RAISE(ABORT, "
                   "'refused'); END");
    else {
        keld->exec("CREATE FUNCTION refuse() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION "
                   "'refused'; END $$ "
                   "LANGUAGE plpgsql");
        keld->exec(
            "CREATE TRIGGER refuse BEFORE UPDATE ON STOCKS FOR EACH ROW EXECUTE FUNCTION refuse()");
    }
    // The trigger rejects every update of STOCKS, so marking fails after copying; nothing staged
    // and both rows unmarked show the copies were undone with it.
    OperatorImport import(ctx());
    EXPECT_FALSE(import.SetStockUpdateFromKELD());
    EXPECT_EQ(staged(), 0);
    EXPECT_EQ(unflagged(), 2);
    EXPECT_TRUE(tc().logLines().last().contains("refused"));
    // Postgres names a trigger together with its table; SQLite drops it by name alone.
    keld->exec("DROP TRIGGER refuse" +
               QString(keld->kind() == DbKind::Postgres ? " ON STOCKS" : ""));
    EXPECT_TRUE(import.SetStockUpdateFromKELD());
    EXPECT_EQ(staged(), 2);
    EXPECT_EQ(unflagged(), 0);
}

TEST_P(OperatorImportTest, AnOperatorDatabaseThatIsDownOrWrongIsLogged) {
    deliver(1, "SIM", "1");
    keld->exec("DROP TABLE STOCKS");
    EXPECT_FALSE(OperatorImport(ctx()).SetStockUpdateFromKELD());
    EXPECT_TRUE(tc().logLines().last().contains("UUtils.GetKELDNewItemSN"));
    ConnectionSpec down = keldDatabase->spec();
    // A spec no test database was created for: the SQLite path with a suffix, or port 1 for
    // Postgres.
    if (down.kind == DbKind::Sqlite)
        down.path += ".gone";
    else
        down.port = 1;
    ctx().setKeld(std::make_shared<Db>(down));
    EXPECT_FALSE(OperatorImport(ctx()).SetStockUpdateFromKELD());
    EXPECT_TRUE(tc().logLines().last().contains("UUtils.GetKELDNewItemSN"));
    EXPECT_EQ(staged(), 0);
}

MERCANTO_BACKENDS(OperatorImportTest);

} // namespace
