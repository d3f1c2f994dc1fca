#include "stock/SerialRanges.h"
#include "support/TestContext.h"

#include <QtConcurrent>

#include <set>

namespace {

class SerialRangesTest : public DbTest {
public:
    // Items of product SIM in warehouse W1: item numbers and serial numbers by the caller.
    void item(qint64 itemNo, const QString& serial, const char* bin = "B1",
              const char* status = "AVAILABLE", const char* product = "SIM",
              const char* wh = "W1") {
        db().exec("INSERT INTO Stock_SN (ItemNo, ProdCode, WH_Code, Bin_Code, Status, SerialNo) "
                  "VALUES (?, ?, ?, ?, ?, ?)",
                  {itemNo, product, wh, bin, status, serial});
    }
    void run(qint64 firstItem, qint64 firstSerial, int count, const char* bin = "B1") {
        for (int i = 0; i < count; ++i)
            item(firstItem + i, QString::number(firstSerial + i), bin);
    }
    bool take(int trans, const QString& first, int quantity, double price = 10,
              const char* bin = "B1", const char* product = "SIM") {
        bool ok = true;
        SerialRanges(ctx()).SaveSaleSerialNo(trans, "CSH", product, first, "AVAILABLE", "W1", bin,
                                             quantity, price, ok);
        return ok;
    }
    // The ranges a line took, as the caller is given them (empty when refused).
    QStringList taken(int trans, const QString& first, int quantity) {
        bool ok = true;
        QVector<SerialRanges::Range> ranges;
        SerialRanges(ctx()).SaveSaleSerialNo(trans, "CSH", "SIM", first, "AVAILABLE", "W1", "B1",
                                             quantity, 10, ok, &ranges);
        QStringList out;
        for (const SerialRanges::Range& r : ranges)
            out << text(r.FstItemNo, r.LastItemNo, r.FstSerialNo, r.LastSerialNo, r.Quantity);
        return ok ? out : QStringList();
    }
    static QString text(qint64 first, qint64 last, const QString& firstSerial,
                        const QString& lastSerial, qint64 quantity) {
        return QStringLiteral("%1-%2:%3-%4x%5")
            .arg(first)
            .arg(last)
            .arg(firstSerial, lastSerial)
            .arg(quantity);
    }

protected:
    QStringList ranges(int trans, const char* table = "Tmp_Invoice_SN") {
        QStringList out;
        auto q =
            db().query(QStringLiteral("SELECT FstItemNo, LastItemNo, FstSerialNo, LastSerialNo, "
                                      "Quantity FROM %1 WHERE TransID = ? ORDER BY FstItemNo")
                           .arg(table),
                       {trans});
        while (q.next())
            out << text(q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toString(),
                        q.value(3).toString(), q.value(4).toLongLong());
        return out;
    }
    QString status(qint64 itemNo) {
        return db().scalar("SELECT Status FROM Stock_SN WHERE ItemNo = ?", {itemNo}).toString();
    }
    int count(const char* status) {
        return db().scalar("SELECT COUNT(*) FROM Stock_SN WHERE Status = ?", {status}).toInt();
    }
};

// The first available item of a place is found by the index of available items, not by
// walking the items the place has sold (a shop sells millions); the statement gives the first
// one still available, in item order.
TEST_P(SerialRangesTest, TheFirstAvailableItemIsFoundByTheIndexOfAvailableItems) {
    for (int i = 1; i <= 50; ++i)
        item(i, QString::number(1000 + i), "B1", "SOLD");
    run(51, 2051, 5);
    db().exec("UPDATE Stock_SN SET Status = 'SELECTED' WHERE ItemNo = 51");
    EXPECT_EQ(db().scalar(SerialRanges::firstAvailableSerialSql(), {"SIM", "W1", "B1"}).toString(),
              "2052");
    EXPECT_TRUE(db().scalar(SerialRanges::firstAvailableSerialSql(), {"SIM", "W1", "B2"}).isNull());
    const QString plan =
        planOf(db(), SerialRanges::firstAvailableSerialSql(), {"'SIM'", "'W1'", "'B1'"});
    EXPECT_TRUE(plan.contains("stock_sn_available", Qt::CaseInsensitive)) << plan.toStdString();
}

TEST_P(SerialRangesTest, TheWalkTakesConsecutiveItemsAsRanges) {
    const QString big = "8923701000000000500"; // 19 digits: an ICCID
    const struct {
        const char* what;
        std::function<void(SerialRangesTest&)> stock;
        const char* first;
        int quantity;
        QStringList expected;
    } cases[] = {
        {"one run",
         [](SerialRangesTest& t) { t.run(500, 9000, 3); },
         "9000",
         3,
         {"500-502:9000-9002x3"}},
        {"an item in another bin",
         [](SerialRangesTest& t) {
             t.item(500, "9000");
             t.item(501, "9001", "B2");
             t.item(502, "9002");
             t.item(503, "9003");
         },
         "9000",
         3,
         {"500-500:9000-9000x1", "502-503:9002-9003x2"}},
        {"a serial gap",
         [](SerialRangesTest& t) {
             t.item(500, "100");
             t.item(501, "102");
         },
         "100",
         2,
         {"500-500:100-100x1", "501-501:102-102x1"}},
        {"19-digit serials",
         [big](SerialRangesTest& t) { t.run(500, big.toLongLong(), 4); },
         "8923701000000000500",
         4,
         {"500-503:8923701000000000500-8923701000000000503x4"}},
    };
    int trans = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        db().exec("DELETE FROM Stock_SN");
        c.stock(*this);
        ++trans;
        EXPECT_TRUE(take(trans, c.first, c.quantity));
        EXPECT_EQ(ranges(trans), c.expected);
        EXPECT_EQ(count("SELECTED"), c.quantity);
    }
    EXPECT_TRUE(tc().prompt().shown().isEmpty());
}

TEST_P(SerialRangesTest, RefusalsTakeNothing) {
    run(500, 9000, 3);
    item(503, "9003", "B2");
    item(504, "9004", "B1", "SOLD");
    item(505, "12AB", "B1", "AVAILABLE", "BAD");
    item(506, "12AC", "B1", "AVAILABLE", "BAD");
    const struct {
        const char* first;
        int quantity;
        const char* message;
    } cases[] = {
        {"9001", 3,
         " From the Start Sequence,the Available quantity is not enough for this Operation !"},
        {"9003", 1, "Unknown first serial No !"}, // in another bin
        {"9004", 1, "Unknown first serial No !"}, // sold
        {"77", 1, "Unknown first serial No !"},
        {"O'Neil", 1, "Unknown first serial No !"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(take(1, c.first, c.quantity)) << c.first;
        ASSERT_FALSE(tc().prompt().shown().isEmpty()) << c.first;
        EXPECT_EQ(tc().prompt().shown().last(), c.message) << c.first;
    }
    // A serial number that is not a whole number fails clearly, leaving nothing half-taken.
    EXPECT_FALSE(take(1, "12AB", 2, 10, "B1", "BAD"));
    EXPECT_TRUE(tc().logLines().last().contains("is not a valid serial number"))
        << tc().logLines().last().toStdString();
    EXPECT_EQ(count("SELECTED"), 0);
    EXPECT_TRUE(ranges(1).isEmpty());
}

TEST_P(SerialRangesTest, LaterLinesWidenTheirOwnRangesOnly) {
    run(500, 9000, 10);
    EXPECT_TRUE(take(1, "9003", 2, 10)); // 503-504
    EXPECT_TRUE(take(1, "9005", 2, 10)); // continues at the end
    EXPECT_TRUE(take(1, "9001", 2, 10)); // ends right before: widens at the start
    EXPECT_EQ(ranges(1), QStringList({"501-506:9001-9006x6"}));
    // Another line (another unit price) next to it keeps a range of its own.
    EXPECT_TRUE(take(1, "9007", 1, 12));
    EXPECT_EQ(ranges(1), QStringList({"501-506:9001-9006x6", "507-507:9007-9007x1"}));
    EXPECT_EQ(db().scalar("SELECT SNRangeCode FROM Tmp_Invoice_SN WHERE FstItemNo = 507").toInt(),
              2);

    // Removing the 12.00 line gives its item back; the 10.00 line keeps its items.
    EXPECT_TRUE(SerialRanges(ctx()).DeleteSalesItemsSerie(1, "SIM", 12));
    EXPECT_EQ(status(507), "AVAILABLE");
    EXPECT_EQ(status(506), "SELECTED");
    EXPECT_EQ(ranges(1), QStringList({"501-506:9001-9006x6"}));
}

TEST_P(SerialRangesTest, SaleSavedOrCancelled) {
    run(500, 9000, 5);
    run(600, 7000, 2);
    EXPECT_TRUE(take(1, "9000", 3));
    EXPECT_TRUE(take(2, "7000", 2));
    bool ok = true;
    SerialRanges sr(ctx());
    sr.SoldItems(1, ok);
    sr.SaveSoldSNRange(1, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(status(500), "SOLD");
    EXPECT_EQ(status(503), "AVAILABLE");
    auto q = db().query("SELECT SeqNo, ProdCode, FstItemNo, LastSerialNo, Status, UpdStatus, "
                        "SubmitDateTime FROM TMP_MOVEDSN");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
    EXPECT_EQ(q.value(3).toString(), "9002");
    EXPECT_EQ(q.value(4).toString(), "SOLD");
    EXPECT_EQ(q.value(5).toString(), "NEW");
    EXPECT_EQ(q.value(6).toString(), "2024/12/31 10:30:00");

    // Cancelling sale 1 now gives nothing back (its items are sold); sale 2 gives its own back.
    EXPECT_TRUE(sr.CancelSaleReservation(1));
    EXPECT_EQ(status(500), "SOLD");
    EXPECT_TRUE(sr.CancelSaleReservation(2));
    EXPECT_EQ(count("SELECTED"), 0);
    EXPECT_EQ(count("AVAILABLE"), 4);
}

TEST_P(SerialRangesTest, InventoryListingOverAllBins) {
    run(500, 9000, 3, "B1");
    run(503, 9003, 2, "B2"); // continues the run in another bin
    run(700, 5000, 2, "B1");
    item(702, "ABC"); // not a number: a range of its own, the listing goes on
    item(800, "1", "B1", "SOLD");
    bool ok = true;
    SerialRanges(ctx()).SaveInventorySerialNo(9, "INVENTORY", "SIM", "AVAILABLE", "W1", ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(ranges(9, "Tmp_Stock_Move_SN"),
              QStringList({"500-504:9000-9004x5", "700-701:5000-5001x2", "702-702:ABC-ABCx1"}));
    EXPECT_EQ(count("AVAILABLE"), 8); // nothing changes
    SerialRanges(ctx()).SaveInventorySerialNo(10, "INVENTORY", "NONE", "AVAILABLE", "W1", ok);
    EXPECT_FALSE(ok);
}

// Two tills taking from the same first serial at once: every item goes to one of them only, a
// refused till takes nothing, and the ranges recorded match the items taken.
TEST_P(SerialRangesTest, TwoTillsNeverTakeTheSameItem) {
    run(1, 100000, 400);
    auto till = [this](int trans) {
        TestContext::Detached t(tc());
        int lines = 0;
        for (int i = 0; i < 20; ++i) {
            bool ok = true;
            SerialRanges(t.ctx()).SaveSaleSerialNo(trans, "CSH", "SIM",
                                                   QString::number(100000 + i * 10), "AVAILABLE",
                                                   "W1", "B1", 15, 10, ok);
            lines += ok;
        }
        return lines;
    };
    auto a = QtConcurrent::run(till, 1);
    auto b = QtConcurrent::run(till, 2);
    const int linesA = a.result();
    const int linesB = b.result();
    EXPECT_GT(linesA + linesB, 0);
    std::set<qint64> owned;
    for (int trans : {1, 2}) {
        auto q = db().query("SELECT FstItemNo, LastItemNo FROM Tmp_Invoice_SN WHERE TransID = ?",
                            {trans});
        while (q.next()) {
            for (qint64 i = q.value(0).toLongLong(); i <= q.value(1).toLongLong(); ++i)
                EXPECT_TRUE(owned.insert(i).second) << "item " << i << " taken twice";
        }
    }
    EXPECT_EQ(int(owned.size()), count("SELECTED"));
    EXPECT_EQ(int(owned.size()), 15 * (linesA + linesB));
}

// Most lines are one run from their first item on and are taken by one conditional update; when
// that update takes fewer items than the line wants (an item of the run is elsewhere, another
// product's, sold, or has its serial number written otherwise) it is undone and the line is
// taken range by range. Either way the caller is given the ranges recorded, and only the items
// of the line are taken.
TEST_P(SerialRangesTest, ALineIsTakenAsOneRunOrRangeByRange) {
    const struct {
        const char* what;
        std::function<void(SerialRangesTest&)> stock;
        const char* first;
        int quantity;
        QStringList expected;
    } cases[] = {
        {"one run inside a longer one",
         [](SerialRangesTest& t) { t.run(500, 9000, 5); },
         "9001",
         3,
         {"501-503:9001-9003x3"}},
        {"another product's item in the run",
         [](SerialRangesTest& t) {
             t.item(500, "9000");
             t.item(501, "9001", "B1", "AVAILABLE", "HS");
             t.item(502, "9002");
             t.item(503, "9003");
         },
         "9000",
         3,
         {"500-500:9000-9000x1", "502-503:9002-9003x2"}},
        {"a sold item in the run",
         [](SerialRangesTest& t) {
             t.run(500, 9000, 3);
             t.item(503, "9003", "B1", "SOLD");
             t.item(504, "9004");
         },
         "9000",
         4,
         {"500-502:9000-9002x3", "504-504:9004-9004x1"}},
        {"serial numbers with leading zeros",
         [](SerialRangesTest& t) {
             t.item(500, "0099");
             t.item(501, "0100");
             t.item(502, "0101");
         },
         "0099",
         3,
         {"500-502:0099-0101x3"}},
        {"one serial number of the run written otherwise",
         [](SerialRangesTest& t) {
             t.item(500, "99");
             t.item(501, "0100");
             t.item(502, "101");
         },
         "99",
         3,
         {"500-502:99-101x3"}},
    };
    int trans = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        db().exec("DELETE FROM Stock_SN");
        c.stock(*this);
        ++trans;
        EXPECT_EQ(taken(trans, c.first, c.quantity), c.expected);
        EXPECT_EQ(ranges(trans), c.expected);
        EXPECT_EQ(count("SELECTED"), c.quantity);
    }
    EXPECT_TRUE(tc().prompt().shown().isEmpty());
}

// Inside a caller's transaction a refused line undoes its own work only: the items its update
// took before the line turned out short are given back, and what the caller did stays.
TEST_P(SerialRangesTest, ARefusedLineUndoesItsOwnWorkOnly) {
    run(500, 9000, 3);
    item(503, "9003", "B1", "SOLD");
    run(600, 7000, 2);
    db().transaction([&] {
        EXPECT_TRUE(take(1, "7000", 2));
        EXPECT_FALSE(take(1, "9000", 4));
    });
    ASSERT_FALSE(tc().prompt().shown().isEmpty());
    EXPECT_EQ(tc().prompt().shown().last(),
              " From the Start Sequence,the Available quantity is not enough for this Operation !");
    EXPECT_EQ(ranges(1), QStringList({"600-601:7000-7001x2"}));
    EXPECT_EQ(count("SELECTED"), 2);
    EXPECT_EQ(status(500), "AVAILABLE");
}

// A range that continues two ranges of its line widens the one recorded first.
TEST_P(SerialRangesTest, ARangeBetweenTwoOfItsLineWidensTheFirstRecorded) {
    run(500, 9000, 10);
    EXPECT_TRUE(take(1, "9005", 2)); // 505-506, range 1
    EXPECT_TRUE(take(1, "9001", 2)); // 501-502, range 2
    EXPECT_TRUE(take(1, "9003", 2)); // ends right before range 1, starts right after range 2
    EXPECT_EQ(ranges(1), QStringList({"501-502:9001-9002x2", "503-506:9003-9006x4"}));
    EXPECT_EQ(db().scalar("SELECT SNRangeCode FROM Tmp_Invoice_SN WHERE FstItemNo = 503").toInt(),
              1);
}

MERCANTO_BACKENDS(SerialRangesTest);

} // namespace
