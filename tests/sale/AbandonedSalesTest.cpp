// Open sales held by their till, and given back once the till is gone: a till killed in another
// process, sales left without a registration or with nothing but one, a sale held by this very
// process, a give-back that fails half-way, and a hold lost with the database connection.
#include "sale/AbandonedSales.h"
#include "core/StoredCodes.h"
#include "data/Numbering.h"
#include "data/SessionLocks.h"
#include "sale/SaleClaim.h"
#include "stock/SerialRanges.h"
#include "stock/StockMovements.h"
#include "support/TestContext.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QSysInfo>
#include <QThread>

#include <chrono>
#include <csignal>
#include <thread>

namespace {

// A counter (W1/B1) with SIM cards 5001..5020 (items 101 to 120) brought by stock transfer 12,
// on which 3 were already selected by earlier sales, and one SIM card sold long ago.
class AbandonedSalesTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        db().exec("INSERT INTO Products (ProdCode, Serialized) VALUES ('SIM', 'Y')");
        db().exec("INSERT INTO Stock_SN VALUES (90, 'SIM', 'W1', 'B1', 'SOLD', '4990')");
        for (int i = 0; i < 20; ++i)
            db().exec("INSERT INTO Stock_SN VALUES (?, 'SIM', 'W1', 'B1', 'AVAILABLE', ?)",
                      {101 + i, QString::number(5001 + i)});
        db().exec("INSERT INTO Stock_Move_Head (OperNo, MoveType, To_WH, To_Bin) VALUES "
                  "(12, 'WHS', 'W1', 'B1')");
        db().exec("INSERT INTO Stock_Move_SN (OperNo, ProductCode, FstItemNo, LastItemNo) VALUES "
                  "(12, 'SIM', 101, 120)");
        db().exec("INSERT INTO Stock_Move_Det (OperNo, ProductCode, Quantity, QtySelected, "
                  "QtyDeclared) VALUES (12, 'SIM', 50, 3, 0)");
    }

    int items(const char* status) {
        return db().scalar("SELECT COUNT(*) FROM Stock_SN WHERE Status = ?", {status}).toInt();
    }
    int qtySelected() {
        return db().scalar("SELECT QtySelected FROM Stock_Move_Det WHERE OperNo = 12").toInt();
    }
    // The rows a sale has: lines, ranges, cash-sale counts, registration, log row.
    QString rowsOf(int trans) {
        const std::pair<const char*, const char*> tables[] = {
            {"det", "SELECT COUNT(*) FROM Tmp_Invoice_Det WHERE TransID = ?"},
            {"sn", "SELECT COUNT(*) FROM Tmp_Invoice_SN WHERE TransID = ?"},
            {"cash", "SELECT COUNT(*) FROM Tmp_CashSales_Transfer WHERE SaleRef = ?"},
            {"open", "SELECT COUNT(*) FROM Open_Sales WHERE TransID = ?"},
            {"log", "SELECT COUNT(*) FROM Transactions WHERE TransID = ?"},
        };
        QStringList out;
        for (const auto& [name, sql] : tables)
            out << QStringLiteral("%1:%2").arg(name).arg(db().scalar(sql, {trans}).toInt());
        return out.join(' ');
    }
    // A sale line of this process, as a till stores it (no hold taken unless the caller did).
    void sell(int trans, const char* type, const char* first, int quantity) {
        QVector<SerialRanges::Range> taken;
        bool ok = true;
        SerialRanges(ctx()).SaveSaleSerialNo(trans, type, "SIM", first, "AVAILABLE", "W1", "B1",
                                             quantity, 10, ok, &taken);
        ASSERT_TRUE(ok);
        StockMovements moves(ctx());
        StockMovements::SaleLine line;
        line.ProductCode = "SIM";
        line.UnitPrice = 10;
        line.Quantity = quantity;
        ASSERT_TRUE(moves.SaveSaleDetToTmptable(trans, line));
        if (QString(type) == Code::CashSale)
            ASSERT_TRUE(moves.SaveCashSaleTransfer(trans, "SIM", taken));
        else
            moves.UpdateStockTransferQty("12", "SIM", "QtySelected", "ADD", quantity, ok);
        ASSERT_TRUE(ok);
    }
    // Waits until nobody holds the sale: a killed till's hold goes when the system (SQLite) or
    // the server (PostgreSQL) has noticed the end of the process.
    bool waitUntilFree(Db& db, int trans) {
        QDeadlineTimer deadline(30000);
        while (SessionLock::isLocked(db, trans)) {
            if (deadline.hasExpired())
                return false;
            QThread::msleep(20);
        }
        return true;
    }
};

// A till in another process holds its sale: the clean-up leaves it alone. Killed, its sale is
// given back whole, once.
TEST_P(AbandonedSalesTest, KilledTillsSaleIsGivenBackOnceItIsGone) {
    const struct {
        const char* type;
        const char* issue; // recorded for the clean-up
        const char* rowsWhileOpen;
    } cases[] = {
        {"CSH", "", "det:1 sn:1 cash:1 open:1 log:1"},
        {"INV", "12", "det:1 sn:1 cash:0 open:1 log:1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        QTemporaryDir tillFolder;
        QStringList args;
        if (GetParam() == Backend::Sqlite)
            args << "--sqlite" << tc().database().spec().path;
        else
            args << "--pg" << QString::fromLocal8Bit(qgetenv("MERCANTO_TEST_PG")) << "--schema"
                 << tc().database().spec().schema;
        args << "--folder" << tillFolder.path() << "--type" << c.type;
        args += QStringList{"--product", "SIM", "--first", "5001", "--quantity", "5",
                            "--wh",      "W1",  "--bin",   "B1",   "--issue",    "12"};
        QProcess till;
        till.start(MERCANTO_TILL_PROCESS_EXE, args);
        ASSERT_TRUE(till.waitForStarted(30000));
        QString out;
        while (!out.contains('\n') && till.waitForReadyRead(60000))
            out += QString::fromUtf8(till.readAllStandardOutput());
        ASSERT_TRUE(out.startsWith("READY "))
            << out.toStdString() << till.readAllStandardError().toStdString();
        const int trans = out.mid(6).trimmed().toInt();

        EXPECT_EQ(items("SELECTED"), 5);
        EXPECT_EQ(qtySelected(), 8);
        EXPECT_EQ(rowsOf(trans), c.rowsWhileOpen);
        auto q = db().query("SELECT SaleType, StockIssue, Workstation, Login FROM Open_Sales "
                            "WHERE TransID = ?",
                            {trans});
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), c.type);
        EXPECT_EQ(q.value(1).toString(), c.issue);
        EXPECT_EQ(q.value(2).toString(), QSysInfo::machineHostName());
        EXPECT_EQ(q.value(3).toString(), "TILL2");
        q.finish();

        AbandonedSales sales(ctx());
        EXPECT_EQ(sales.ReleaseAbandonedSales(), 0); // the till runs
        EXPECT_EQ(items("SELECTED"), 5);
        EXPECT_EQ(rowsOf(trans), c.rowsWhileOpen);

        till.kill();
        ASSERT_TRUE(till.waitForFinished(30000));
        ASSERT_TRUE(waitUntilFree(db(), trans));
        EXPECT_EQ(sales.ReleaseAbandonedSales(), 1);
        EXPECT_EQ(items("SELECTED"), 0);
        EXPECT_EQ(items("AVAILABLE"), 20);
        EXPECT_EQ(items("SOLD"), 1);
        EXPECT_EQ(qtySelected(), 3);
        EXPECT_EQ(rowsOf(trans), "det:0 sn:0 cash:0 open:0 log:0");
        EXPECT_EQ(sales.ReleaseAbandonedSales(), 0);
    }
    EXPECT_EQ(tc().logLines(), QStringList());
}

// Rows of a sale left by a till that did not register it are given back; a registration without
// rows (a sale saved by a till that went before finishing) is only removed, its log row kept; a
// sale this very process holds is left alone until its hold is dropped.
TEST_P(AbandonedSalesTest, SalesLeftUnregisteredOrEmptyAreReleasedHeldOnesAreNot) {
    Numbering numbering(ctx());
    const int unregistered = numbering.GetOperationID("CSH", "QZK", "");
    sell(unregistered, "CSH", "5001", 3);
    const int saved = numbering.GetOperationID("INV", "QZK", "");
    db().exec("INSERT INTO Open_Sales (TransID, SaleType, StockIssue) VALUES (?, 'INV', '12')",
              {saved});
    const int held = numbering.GetOperationID("CSH", "QZK", "");
    auto claim = SaleClaim::take(ctx(), held, "CSH");
    ASSERT_TRUE(claim);
    sell(held, "CSH", "5010", 2);
    ASSERT_EQ(qtySelected(), 8);

    AbandonedSales sales(ctx());
    EXPECT_EQ(sales.ReleaseAbandonedSales(), 2);
    EXPECT_EQ(rowsOf(unregistered), "det:0 sn:0 cash:0 open:0 log:0");
    EXPECT_EQ(rowsOf(saved), "det:0 sn:0 cash:0 open:0 log:1");
    EXPECT_EQ(rowsOf(held), "det:1 sn:1 cash:1 open:1 log:1");
    EXPECT_EQ(items("SELECTED"), 2);
    EXPECT_EQ(qtySelected(), 5);
    EXPECT_EQ(sales.ReleaseAbandonedSales(), 0);

    claim.reset(); // the hold goes, the registration stays
    EXPECT_EQ(rowsOf(held), "det:1 sn:1 cash:1 open:1 log:1");
    EXPECT_EQ(sales.ReleaseAbandonedSales(), 1);
    EXPECT_EQ(rowsOf(held), "det:0 sn:0 cash:0 open:0 log:0");
    EXPECT_EQ(items("SELECTED"), 0);
    EXPECT_EQ(qtySelected(), 3);
    EXPECT_EQ(tc().logLines(), QStringList());
}

// A give-back that cannot be completed changes nothing; completed, it leaves nothing.
TEST_P(AbandonedSalesTest, GiveBackIsAllOrNothing) {
    const int trans = Numbering(ctx()).GetOperationID("INV", "QZK", "");
    auto claim = SaleClaim::take(ctx(), trans, "INV");
    ASSERT_TRUE(claim);
    ASSERT_TRUE(claim->update("INV", "12"));
    sell(trans, "INV", "5001", 4);
    AbandonedSales sales(ctx());
    EXPECT_FALSE(sales.giveBack(trans, "INV", "x'1")); // the items went back before the issue
    EXPECT_EQ(items("SELECTED"), 4);
    EXPECT_EQ(qtySelected(), 7);
    EXPECT_EQ(rowsOf(trans), "det:1 sn:1 cash:0 open:1 log:1");
    EXPECT_TRUE(tc().logLines().last().contains("AbandonedSales.giveBack"));

    EXPECT_TRUE(sales.giveBack(trans, "INV", "12"));
    EXPECT_EQ(items("SELECTED"), 0);
    EXPECT_EQ(qtySelected(), 3);
    EXPECT_EQ(rowsOf(trans), "det:0 sn:0 cash:0 open:0 log:0");
    claim->finish();
    EXPECT_FALSE(SessionLock::isLocked(db(), trans));
}

// One holder at a time, this process's other connections included; the registration records
// the workstation and follows the sale until it ends.
TEST_P(AbandonedSalesTest, ClaimIsExclusiveAndEndsWithTheSale) {
    auto claim = SaleClaim::take(ctx(), 77, "CSH");
    ASSERT_TRUE(claim);
    TestContext::Detached other(tc());
    EXPECT_EQ(SaleClaim::take(other.ctx(), 77, "CSH"), nullptr);
    EXPECT_TRUE(tc().logLines().last().contains("Sale 77 is held by another workstation"));
    EXPECT_TRUE(tc().logLines().last().contains("SaleClaim.take"));
    EXPECT_TRUE(SessionLock::isLocked(other.ctx().db(), 77));
    EXPECT_TRUE(SessionLock::isLocked(db(), 77)); // the connection that holds it, too

    EXPECT_TRUE(claim->update("INV", "12"));
    auto q = db().query("SELECT SaleType, StockIssue, Workstation, Login, StartedAt FROM "
                        "Open_Sales WHERE TransID = 77");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "INV");
    EXPECT_EQ(q.value(1).toString(), "12");
    EXPECT_EQ(q.value(2).toString(), QSysInfo::machineHostName());
    EXPECT_EQ(q.value(3).toString(), "QZK");
    EXPECT_EQ(q.value(4).toString(), "2024/12/31 10:30:00");
    q.finish();
    EXPECT_TRUE(claim->stillHeld());

    claim->finish();
    EXPECT_EQ(rowsOf(77), "det:0 sn:0 cash:0 open:0 log:0");
    EXPECT_FALSE(SessionLock::isLocked(other.ctx().db(), 77));
    EXPECT_FALSE(claim->stillHeld());
    EXPECT_FALSE(claim->update("CSH", ""));
}

// On PostgreSQL the hold is the database session's: a reconnection loses it, and the claim
// takes it again unless a clean-up gave the sale back meanwhile. On SQLite the hold is the
// process's: a reconnection keeps it.
TEST_P(AbandonedSalesTest, HoldLostWithTheConnectionIsTakenBackUnlessTheSaleWasGivenBack) {
    const int trans = Numbering(ctx()).GetOperationID("CSH", "QZK", "");
    auto claim = SaleClaim::take(ctx(), trans, "CSH");
    ASSERT_TRUE(claim);
    sell(trans, "CSH", "5001", 2);
    TestContext::Detached other(tc());
    Db& otherDb = other.ctx().db();
    const auto loseConnection = [&] {
        if (GetParam() == Backend::Sqlite) {
            db().close();
            return;
        }
        const QVariant pid = db().scalar("SELECT pg_backend_pid()");
        otherDb.scalar("SELECT pg_terminate_backend(CAST(? AS INTEGER))", {pid});
        ASSERT_TRUE(waitUntilFree(otherDb, trans));
    };

    loseConnection();
    EXPECT_TRUE(claim->stillHeld());
    EXPECT_TRUE(SessionLock::isLocked(otherDb, trans));
    EXPECT_EQ(AbandonedSales(other.ctx()).ReleaseAbandonedSales(), 0);

    loseConnection();
    const int released = AbandonedSales(other.ctx()).ReleaseAbandonedSales();
    if (GetParam() == Backend::Sqlite) {
        EXPECT_EQ(released, 0);
        EXPECT_TRUE(claim->stillHeld());
        EXPECT_EQ(items("SELECTED"), 2);
    } else {
        EXPECT_EQ(released, 1);
        EXPECT_FALSE(claim->stillHeld());
        EXPECT_FALSE(SessionLock::isLocked(otherDb, trans)); // the hold taken to look is dropped
        EXPECT_EQ(items("SELECTED"), 0);
        EXPECT_EQ(qtySelected(), 3);
    }
}

// A connection the till gave up (a call the server did not answer in time) lives on at the
// server, with the sale's hold, until the server gets to it: the till's next call ends that
// session of its own and holds the sale again, rather than find it held by "someone".
TEST_P(AbandonedSalesTest, ASessionTheTillGaveUpButTheServerStillRunsDoesNotKeepItsSale) {
    ConnectionSpec spec = db().spec();
    spec.callTimeoutMs = 1000;
    ctx().setDb(std::make_shared<Db>(spec));
    const int trans = Numbering(ctx()).GetOperationID("CSH", "QZK", "");
    auto claim = SaleClaim::take(ctx(), trans, "CSH");
    ASSERT_TRUE(claim);
    sell(trans, "CSH", "5001", 2);
    TestContext::Detached other(tc());
    // The server process of the connection stopped where it stands, as on a loaded or hung
    // server: the connection is cut once the call bound has passed, and the process sees that
    // the till left only when it runs again, a moment after the till has reconnected.
    pid_t server = 0;
    if (GetParam() == Backend::Postgres) {
        server = db().scalar("SELECT pg_backend_pid()").toInt();
        if (::kill(server, SIGSTOP) != 0)
            GTEST_SKIP() << "the server's processes cannot be stopped by this user";
    }
    db().close();
    std::thread resume;
    if (server) {
        EXPECT_TRUE(SessionLock::isLocked(other.ctx().db(), trans)); // by the session given up
        resume = std::thread([server] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            ::kill(server, SIGCONT);
        });
    }

    EXPECT_TRUE(claim->stillHeld()) << tc().logLines().join('\n').toStdString();
    if (resume.joinable())
        resume.join();
    EXPECT_TRUE(claim->stillHeld()); // held by this session now
    EXPECT_TRUE(SessionLock::isLocked(other.ctx().db(), trans));
    EXPECT_EQ(AbandonedSales(other.ctx()).ReleaseAbandonedSales(), 0);
    EXPECT_EQ(items("SELECTED"), 2);
    claim->finish();
    EXPECT_FALSE(SessionLock::isLocked(other.ctx().db(), trans));
}

MERCANTO_BACKENDS(AbandonedSalesTest);

} // namespace
