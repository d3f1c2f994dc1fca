// Many tills on one database at once, and tills killed in the middle of a sale, on both
// databases: the books are read back whole after the tills (LoadChecks) and must be straight.
// Tills run as processes of their own (till_load) so that they compete as workstations do, and
// so that one can die without a word; the reservation race is replayed step by step with a
// transaction held open on a second connection.
#include "LoadChecks.h"
#include "LoadShop.h"
#include "core/Messages.h"
#include "core/StoredCodes.h"
#include "data/Numbering.h"
#include "data/SessionLocks.h"
#include "sale/AbandonedSales.h"
#include "sale/SaleClaim.h"
#include "stock/SerialRanges.h"
#include "support/TestContext.h"
#include "support/TillDriver.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// Readable outcomes in failure messages.
void PrintTo(TillDriver::Result result, std::ostream* os) {
    *os << TillDriver::resultName(result);
}

namespace {

class ReliabilityTest : public DbTest {
protected:
    // The tills of this process (till B) find their workstation files in the current folder.
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        m_previous = QDir::currentPath();
        ASSERT_TRUE(TillDriver::writeWorkstationFiles(m_dir.path()));
        QDir::setCurrent(m_dir.path());
    }
    void TearDown() override {
        if (!m_previous.isEmpty())
            QDir::setCurrent(m_previous);
    }
    // The shop of the case on the case's database.
    void open(const LoadShop::Size& size) {
        m_size = size;
        LoadShop::create(db(), size);
    }
    QStringList databaseArgs() {
        if (GetParam() == Backend::Sqlite)
            return {"--sqlite", tc().database().spec().path};
        return {"--pg", QString::fromLocal8Bit(qgetenv("MERCANTO_TEST_PG")), "--schema",
                tc().database().spec().schema};
    }
    // Starts till k selling orders picked with seed; killAt names the point where it dies.
    std::unique_ptr<QProcess> startTill(int k, int orders, const char* kind = "mixed",
                                        const QString& killAt = {}) {
        auto till = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("MERCANTO_KILL_AT");
        if (!killAt.isEmpty())
            env.insert("MERCANTO_KILL_AT", killAt);
        till->setProcessEnvironment(env);
        const QString folder = m_work.filePath(QStringLiteral("till%1").arg(k));
        m_outcomeFiles << folder + ".txt";
        m_tillFolders << folder;
        till->start(MERCANTO_TILL_LOAD_EXE,
                    databaseArgs() + QStringList{"--folder", folder, "--out", folder + ".txt",
                                                 "--orders", QString::number(orders), "--seed",
                                                 QString::number(7919 * (k + 1)), "--till",
                                                 QString::number(k), "--size", m_size.text(),
                                                 "--kind", kind});
        return till;
    }
    // What the tills reported, read back from their outcome files; inDoubt: the sales they
    // started and never ended.
    QVector<TillDriver::Outcome> reported(QSet<int>* inDoubt = nullptr) {
        QVector<TillDriver::Outcome> outcomes;
        QSet<int> started;
        for (const QString& file : m_outcomeFiles)
            EXPECT_TRUE(LoadChecks::readOutcomes(file, outcomes, started)) << file.toStdString();
        if (inDoubt)
            *inDoubt = started;
        return outcomes;
    }
    QString tillLogs() {
        QString logs;
        for (const QString& folder : m_tillFolders) {
            QFile log(QDir(folder).filePath("MsgLog.txt"));
            if (log.open(QIODevice::ReadOnly))
                logs += QString::fromLocal8Bit(log.readAll());
        }
        return logs;
    }
    int count(const QString& sql, const QVariantList& binds = {}) {
        return db().scalar(sql, binds).toInt();
    }
    // Waits until nobody holds the sale: a killed till's hold goes once the system (SQLite) or
    // the server (PostgreSQL) has seen the process end.
    bool waitUntilFree(int trans) {
        QDeadlineTimer deadline(30000);
        while (SessionLock::isLocked(db(), trans)) {
            if (deadline.hasExpired())
                return false;
            QThread::msleep(20);
        }
        return true;
    }

    LoadShop::Size m_size;
    QTemporaryDir m_dir;
    QDir m_work{m_dir.path()};
    QStringList m_outcomeFiles;
    QStringList m_tillFolders;
    QString m_previous;
};

// Eight tills on PostgreSQL, four on one SQLite file, sell at once from the same few boxes of
// SIM cards, starting mostly at the same first serial numbers: they take each other's items,
// one wins and the others are refused, and the books hold every sale reported saved once,
// nothing of the others, every item sold once, and stock, stock transfer and payment figures that
// add up.
TEST_P(ReliabilityTest, ManyTillsSellingTheSameItemsKeepTheBooksStraight) {
    open({3, 120, 40});
    const int tills = GetParam() == Backend::Postgres ? 8 : 4;
    std::vector<std::unique_ptr<QProcess>> running;
    for (int k = 0; k < tills; ++k)
        running.push_back(startTill(k, 12));
    for (auto& till : running) {
        ASSERT_TRUE(till->waitForFinished(120000));
        ASSERT_EQ(till->exitStatus(), QProcess::NormalExit);
        ASSERT_EQ(till->exitCode(), 0) << till->readAllStandardError().toStdString();
    }
    QSet<int> inDoubt;
    const QVector<TillDriver::Outcome> outcomes = reported(&inDoubt);
    ASSERT_EQ(outcomes.size(), tills * 12);
    EXPECT_TRUE(inDoubt.isEmpty());
    int saved = 0, refused = 0, billed = 0, indirect = 0;
    for (const TillDriver::Outcome& o : outcomes) {
        EXPECT_NE(o.result, TillDriver::Result::Failed)
            << "sale " << o.TransID << ": " << o.told.join(" | ").toStdString();
        saved += o.saved();
        refused += o.result == TillDriver::Result::Refused;
        billed += o.saved() && o.saleType == Code::CashSale && o.invoiceNo > 0;
        indirect += o.saved() && o.saleType == Code::IndirectSale;
    }
    // The run means something: sales of each kind were saved, and tills ran into each other.
    EXPECT_GT(saved, tills * 4);
    EXPECT_GT(billed, 0);
    EXPECT_GT(indirect, 0);
    EXPECT_GT(refused, 0);
    EXPECT_EQ(LoadChecks::violations(db(), outcomes, LoadChecks::Stage::TillsEnded), QStringList());
    // Every till ended its sales: there is nothing to give back.
    EXPECT_EQ(AbandonedSales(ctx()).ReleaseAbandonedSales(), 0);
    EXPECT_EQ(LoadChecks::violations(db(), outcomes, LoadChecks::Stage::CleanedUp), QStringList());
    EXPECT_EQ(tillLogs(), QString());
}

// Till A has taken items 4 to 6 of the box in a transaction not yet committed; till B asks for
// the whole box of 10 from its first item and waits on A. When A commits, B's reservation finds
// only 7 of its 10 items and B is refused, with nothing of its line left; when A rolls back, B
// takes the whole box and records its sale. (A reservation content with taking "some" of its
// items would let B record the whole box, A's 3 items sold with it.)
TEST_P(ReliabilityTest, ReservationWaitingOnAnotherTillsItemsTakesAllOrNothing) {
    open({1, 10, 0});
    const QString product = LoadShop::productCode(0);
    const struct {
        bool commitA;
        TillDriver::Result b;
        int selected;
        int sold;
    } cases[] = {
        {true, TillDriver::Result::Refused, 3, 0},
        {false, TillDriver::Result::Saved, 0, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.commitA ? "A commits" : "A rolls back");
        TestContext::Detached a(tc());
        Db& aDb = a.ctx().db();
        const int transA = Numbering(a.ctx()).GetOperationID("CSH", "QZK", "");
        auto claimA = SaleClaim::take(a.ctx(), transA, "CSH");
        ASSERT_TRUE(claimA);
        const int aPid =
            GetParam() == Backend::Postgres ? aDb.scalar("SELECT pg_backend_pid()").toInt() : 0;

        // Till B in a thread of its own, its cashier pausing after the product is shown until A
        // has taken its items.
        std::mutex m;
        std::condition_variable cv;
        bool bReady = false, aTook = false;
        TillDriver::Outcome b;
        QString bLog;
        std::thread tillB([&] {
            const QString folder = m_work.filePath("tillB");
            QDir().mkpath(folder);
            ScriptedPrompt* prompt = nullptr;
            auto ctxB = LoadShop::tillContext(tc().database().spec(), folder, prompt);
            TillDriver till(*ctxB, *prompt);
            TillDriver::Order order;
            order.seller = "SLR001";
            order.warehouse = "W1";
            order.bin = "B1";
            order.paydesk = "PDK01";
            order.customer = "WALKIN";
            order.lines = {{product, QString(), 10, [&](const QString& shown) {
                                std::unique_lock lock(m);
                                bReady = true;
                                cv.notify_all();
                                cv.wait_for(lock, std::chrono::seconds(30), [&] { return aTook; });
                                return shown;
                            }}};
            b = till.sell(order);
            {
                std::lock_guard lock(m); // in case B stopped before its line
                bReady = true;
            }
            cv.notify_all();
            QFile log(QDir(folder).filePath("MsgLog.txt"));
            if (log.open(QIODevice::ReadOnly))
                bLog = QString::fromLocal8Bit(log.readAll());
        });
        {
            std::unique_lock lock(m);
            cv.wait(lock, [&] { return bReady; });
        }
        bool aOk = true;
        {
            Transaction t(aDb);
            SerialRanges(a.ctx()).SaveSaleSerialNo(
                transA, "CSH", product, LoadShop::serialOf(0, LoadShop::Place::Counter, 3),
                "AVAILABLE", "W1", "B1", 3, 100, aOk);
            {
                std::lock_guard lock(m);
                aTook = true;
            }
            cv.notify_all();
            // B is waiting on A: on PostgreSQL for the rows A holds, on SQLite for the file.
            if (GetParam() == Backend::Postgres) {
                QDeadlineTimer deadline(3000);
                while (count("SELECT COUNT(*) FROM pg_stat_activity WHERE ? = "
                             "ANY(pg_blocking_pids(pid))",
                             {aPid}) == 0 &&
                       !deadline.hasExpired())
                    QThread::msleep(5);
                EXPECT_FALSE(deadline.hasExpired()) << "till B never waited on till A";
            } else {
                QThread::msleep(300);
            }
            if (c.commitA)
                t.commit();
        }
        tillB.join();
        ASSERT_TRUE(aOk);
        EXPECT_EQ(b.result, c.b) << b.told.join(" | ").toStdString() << bLog.toStdString();
        if (c.b == TillDriver::Result::Refused) {
            EXPECT_EQ(b.told, QStringList{Msg::text(Msg::AvailableQtyNotEnough)});
            EXPECT_EQ(count("SELECT COUNT(*) FROM Tmp_Invoice_SN WHERE TransID = ?", {b.TransID}),
                      0);
        }
        EXPECT_EQ(count("SELECT COUNT(*) FROM Stock_SN WHERE Status = 'SELECTED'"), c.selected);
        EXPECT_EQ(count("SELECT COUNT(*) FROM Stock_SN WHERE Status = 'SOLD'"), c.sold);
        EXPECT_EQ(bLog, QString());
        QVector<TillDriver::Outcome> outcomes{b};
        EXPECT_EQ(LoadChecks::violations(db(), outcomes, LoadChecks::Stage::TillsEnded),
                  QStringList());
        claimA.reset();
        EXPECT_EQ(AbandonedSales(ctx()).ReleaseAbandonedSales(), 1); // A's sale
        EXPECT_EQ(LoadChecks::violations(db(), outcomes, LoadChecks::Stage::CleanedUp),
                  QStringList());
    }
}

// A till killed at each point of a sale (SIGKILL, as in a power cut): before its commit nothing
// of the recording remains (no head without lines, no payment without its sale) and the sale
// stays open with its reservations; after it the sale is recorded whole. The clean-up gives the
// open sale back, and the shop sells again from where it stood.
TEST_P(ReliabilityTest, TillKilledMidSaleLeavesAllOrNothingAndTheCleanUpGivesItBack) {
    open({3, 120, 40});
    const struct {
        const char* point;
        const char* kind;
        bool recorded;
    } cases[] = {
        {"after-reservation", "cash", false}, {"after-head", "indirect", false},
        {"before-commit", "cash", false},     {"before-commit", "billed", false},
        {"before-print", "billed", true},     {"before-print", "indirect", true},
    };
    QVector<TillDriver::Outcome> outcomes;
    QVector<TillDriver::Outcome> killed; // the sales that died before their commit
    QSet<int> recorded;                  // and those that died after it
    QSet<int> died;
    int k = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1, %2 sale").arg(c.point, c.kind).toStdString());
        auto till = startTill(k++, 6, c.kind, c.point);
        ASSERT_TRUE(till->waitForFinished(60000));
        ASSERT_EQ(till->exitStatus(), QProcess::CrashExit)
            << "the till never reached " << c.point << ": "
            << till->readAllStandardOutput().toStdString();
        const QVector<QVariantList> open = db().rows("SELECT TransID FROM Open_Sales");
        ASSERT_EQ(open.size(), 1);
        const int trans = open.first().value(0).toInt();
        ASSERT_TRUE(waitUntilFree(trans));
        // The till had noted it in flight.
        died.insert(trans);
        QSet<int> inDoubt;
        reported(&inDoubt);
        EXPECT_EQ(inDoubt, died);

        const int heads = count("SELECT COUNT(*) FROM DayCshSale_Head WHERE SaleRef = ?", {trans}) +
                          count("SELECT COUNT(*) FROM Invoice_Head WHERE SaleRef = ?", {trans}) +
                          count("SELECT COUNT(*) FROM CashSales_Head WHERE SaleRef = ?", {trans});
        if (c.recorded) {
            EXPECT_GE(heads, 1);
            EXPECT_GT(count("SELECT COUNT(*) FROM InvoicePayment WHERE SaleRef = ?", {trans}), 0);
            recorded.insert(trans);
        } else {
            // Checked with the others as a sale that failed: nothing of it is recorded.
            EXPECT_EQ(heads, 0);
            TillDriver::Outcome failed;
            failed.TransID = trans;
            killed << failed;
            EXPECT_GT(count("SELECT COUNT(*) FROM Tmp_Invoice_SN WHERE TransID = ?", {trans}), 0);
        }
        outcomes = reported() + killed;
        EXPECT_EQ(LoadChecks::violations(db(), outcomes, LoadChecks::Stage::TillsEnded, recorded),
                  QStringList());

        EXPECT_EQ(AbandonedSales(ctx()).ReleaseAbandonedSales(), 1);
        EXPECT_EQ(LoadChecks::violations(db(), outcomes, LoadChecks::Stage::CleanedUp, recorded),
                  QStringList());

        // Started again, a till sells from the stock given back.
        auto again = startTill(k++, 3, c.kind);
        ASSERT_TRUE(again->waitForFinished(60000));
        ASSERT_EQ(again->exitStatus(), QProcess::NormalExit);
        ASSERT_EQ(again->exitCode(), 0) << again->readAllStandardError().toStdString();
        outcomes = reported() + killed;
        EXPECT_EQ(LoadChecks::violations(db(), outcomes, LoadChecks::Stage::CleanedUp, recorded),
                  QStringList());
    }
    int saved = 0;
    for (const TillDriver::Outcome& o : outcomes)
        saved += o.saved();
    EXPECT_GT(saved, 0);
    EXPECT_EQ(tillLogs(), QString());
}

MERCANTO_BACKENDS(ReliabilityTest);

} // namespace
