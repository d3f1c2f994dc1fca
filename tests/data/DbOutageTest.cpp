#include "support/TestContext.h"

#include "core/Messages.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace {

// Only to catch a hang: every bound is a few seconds, and a hang was minutes.
constexpr qint64 kHangMs = 15000;

// A listening TCP socket on 127.0.0.1 (port 0: any free port). The kernel completes the
// connections of its backlog whether or not anyone accepts them, so a socket nobody reads from
// is a server that accepts connections and never answers.
int listenOn(quint16 port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 16) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

quint16 portOf(int fd) {
    sockaddr_in a{};
    socklen_t size = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
    return ntohs(a.sin_port);
}

int connectTo(quint16 port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A TCP relay from 127.0.0.1:port() to a server on 127.0.0.1, run by a thread of the test. It
// forwards, goes silent (every socket stays open and nothing is forwarded, as a network that
// drops every packet: new connections are still completed by the kernel and hear nothing), or
// goes down (every connection closed and new ones refused, as a stopped server).
class Relay {
public:
    enum class Mode { Forward, Silent, Down };

    explicit Relay(quint16 target)
        : m_target(target)
        , m_listener(listenOn(0))
        , m_port(portOf(m_listener))
        , m_thread([this] { run(); }) {}
    ~Relay() {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_thread.join();
    }
    quint16 port() const { return m_port; }
    // Returns once the relay works that way.
    void set(Mode mode) {
        std::unique_lock lock(m_mutex);
        m_wanted = mode;
        m_applied.wait(lock, [&] { return m_mode == mode; });
    }

private:
    struct Pair {
        int client;
        int server;
    };

    void run() {
        std::vector<Pair> pairs;
        const auto dropAll = [&] {
            for (const Pair& p : pairs) {
                ::close(p.client);
                ::close(p.server);
            }
            pairs.clear();
        };
        for (;;) {
            Mode mode;
            {
                std::lock_guard lock(m_mutex);
                if (m_stop)
                    break;
                if (m_wanted != m_mode) {
                    if (m_wanted == Mode::Down) {
                        dropAll();
                        ::close(m_listener);
                        m_listener = -1;
                    } else if (m_listener < 0) {
                        m_listener = listenOn(m_port);
                    }
                    m_mode = m_wanted;
                    m_applied.notify_all();
                }
                mode = m_mode;
            }
            std::vector<pollfd> fds;
            if (mode == Mode::Forward) {
                fds.push_back({m_listener, POLLIN, 0});
                for (const Pair& p : pairs) {
                    fds.push_back({p.client, POLLIN, 0});
                    fds.push_back({p.server, POLLIN, 0});
                }
            }
            if (::poll(fds.data(), fds.size(), 10) <= 0)
                continue;
            for (size_t i = pairs.size(); i-- > 0;) {
                const bool fromClient = fds[1 + 2 * i].revents != 0;
                if (!fromClient && fds[2 + 2 * i].revents == 0)
                    continue;
                const Pair p = pairs[i];
                if (!forward(fromClient ? p.client : p.server, fromClient ? p.server : p.client)) {
                    ::close(p.client);
                    ::close(p.server);
                    pairs.erase(pairs.begin() + i);
                }
            }
            if (fds[0].revents & POLLIN) {
                const int client = ::accept(m_listener, nullptr, nullptr);
                const int server = client >= 0 ? connectTo(m_target) : -1;
                if (server >= 0)
                    pairs.push_back({client, server});
                else if (client >= 0)
                    ::close(client);
            }
        }
        dropAll();
        if (m_listener >= 0)
            ::close(m_listener);
    }

    // One read from one side to the other; false when a side closed.
    static bool forward(int from, int to) {
        char buffer[65536];
        const ssize_t n = ::read(from, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::send(to, buffer + done, n - done, MSG_NOSIGNAL);
            if (w <= 0)
                return false;
            done += w;
        }
        return true;
    }

    const quint16 m_target;
    int m_listener;
    const quint16 m_port;
    std::mutex m_mutex;
    std::condition_variable m_applied;
    Mode m_wanted = Mode::Forward;
    Mode m_mode = Mode::Forward;
    bool m_stop = false;
    std::thread m_thread; // last: it starts once the members above exist
};

QString unavailable() {
    return Msg::text(Msg::DatabaseUnavailable);
}

// One business call through the context's failure contract: n + 1, or -1 on failure.
int addOne(AppContext& ctx, int n) {
    return ctx.guarded(QStringLiteral("DbOutageTest.AddOne"), 0, -1, [&] {
        return ctx.db().scalar(QStringLiteral("SELECT CAST(? AS INTEGER) + 1"), {n}).toInt();
    });
}

// Bounds lowered so that the cases below run in seconds; the defaults are only larger.
ConnectionSpec quick(ConnectionSpec spec) {
    spec.connectTimeoutS = 2;
    spec.statementTimeoutMs = 1500;
    spec.callTimeoutMs = 2000;
    return spec;
}

TEST(DbOutageTest, AServerThatNeverAnswersFailsWithinTheBoundAndIsToldOnce) {
    const int silent = listenOn(0);
    ASSERT_GE(silent, 0);
    ConnectionSpec spec;
    spec.kind = DbKind::Postgres;
    spec.port = portOf(silent);
    spec.database = QStringLiteral("mercanto");
    spec.user = QStringLiteral("nobody");

    // The first statement of a Db with the default bounds.
    QElapsedTimer timer;
    timer.start();
    try {
        Db(spec).scalar(QStringLiteral("SELECT 1"));
        ADD_FAILURE() << "a silent server answered";
    } catch (const DbError& e) {
        EXPECT_EQ(e.kind(), DbError::Kind::Connection);
        EXPECT_TRUE(e.isOutage());
        EXPECT_TRUE(e.message().startsWith("The database is not available. Cannot connect"))
            << e.message().toStdString();
    }
    EXPECT_LT(timer.elapsed(), kHangMs);

    // Business calls failing one after another: the person at the screen is told once, the
    // support desk's log has every one.
    TestContext tc;
    tc.ctx().setDb(std::make_shared<Db>(quick(spec)));
    for (int i = 0; i < 3; ++i) {
        timer.restart();
        EXPECT_EQ(addOne(tc.ctx(), i), -1);
        EXPECT_LT(timer.elapsed(), kHangMs);
    }
    EXPECT_EQ(tc.prompt().shown(), QStringList{unavailable()});
    const QStringList log = tc.logLines();
    EXPECT_EQ(log.size(), 3);
    for (const QString& line : log)
        EXPECT_TRUE(line.contains("The database is not available. Cannot connect"))
            << line.toStdString();
    ::close(silent);
}

class DbOutagePgTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!backendAvailable(Backend::Postgres)) {
            ASSERT_FALSE(HasFailure()); // required but missing: the body must not run
            GTEST_SKIP();
        }
        m_database = std::make_unique<TestDatabase>(Backend::Postgres);
        m_relay = std::make_unique<Relay>(m_database->spec().port);
        ConnectionSpec spec = quick(m_database->spec());
        spec.host = QStringLiteral("127.0.0.1");
        spec.port = m_relay->port();
        m_tc.ctx().setDb(std::make_shared<Db>(spec));
    }
    void TearDown() override { m_relay.reset(); } // before the schema goes: it ends the sessions

    AppContext& ctx() { return m_tc.ctx(); }
    Db& db() { return m_tc.db(); }
    Relay& relay() { return *m_relay; }
    TestContext& tc() { return m_tc; }

private:
    std::unique_ptr<TestDatabase> m_database;
    std::unique_ptr<Relay> m_relay;
    TestContext m_tc;
};

TEST_F(DbOutagePgTest, ANetworkGoneSilentCutsTheCallAndTheDbReconnectsWhenItIsBack) {
    EXPECT_EQ(addOne(ctx(), 1), 2);
    EXPECT_EQ(addOne(ctx(), 2), 3);

    relay().set(Relay::Mode::Silent);
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(addOne(ctx(), 3), -1); // cut by the watchdog
    EXPECT_LT(timer.elapsed(), kHangMs);
    timer.restart();
    EXPECT_EQ(addOne(ctx(), 4), -1); // connecting again hears nothing either
    EXPECT_LT(timer.elapsed(), kHangMs);
    EXPECT_EQ(tc().prompt().shown(), QStringList{unavailable()});
    const QStringList log = tc().logLines();
    ASSERT_EQ(log.size(), 2);
    EXPECT_TRUE(log[0].contains("The database is not available: the PostgreSQL database"))
        << log[0].toStdString();
    EXPECT_TRUE(log[0].contains("did not answer within 2 s")) << log[0].toStdString();
    EXPECT_TRUE(log[1].contains("Cannot connect")) << log[1].toStdString();

    relay().set(Relay::Mode::Forward);
    EXPECT_EQ(addOne(ctx(), 5), 6);
    EXPECT_EQ(tc().prompt().shown().size(), 1);

    // The next outage is a new one, told again.
    relay().set(Relay::Mode::Silent);
    EXPECT_EQ(addOne(ctx(), 6), -1);
    EXPECT_EQ(tc().prompt().shown(), QStringList({unavailable(), unavailable()}));
}

TEST_F(DbOutagePgTest, ATransactionCutByAnOutageIsOverAndNothingOfItIsSaved) {
    const QString insert = QStringLiteral("INSERT INTO Currency (CurCode) VALUES (?)");
    EXPECT_THROW(db().transaction([&] {
        db().exec(insert, {"EUR"});
        relay().set(Relay::Mode::Silent);
        try {
            db().exec(insert, {"USD"});
            ADD_FAILURE() << "a silent network answered";
        } catch (const DbError& e) {
            EXPECT_EQ(e.kind(), DbError::Kind::Timeout);
        }
        EXPECT_EQ(db().transactionDepth(), 0);
        // The network is back, the transaction is not: nothing more runs as if it were.
        relay().set(Relay::Mode::Forward);
        try {
            db().exec(insert, {"XAF"});
            ADD_FAILURE() << "a statement ran outside the transaction it belongs to";
        } catch (const DbError& e) {
            EXPECT_EQ(e.kind(), DbError::Kind::Connection);
            EXPECT_TRUE(e.message().contains("lost during a transaction"))
                << e.message().toStdString();
        }
    }),
                 DbError); // and its commit is refused
    EXPECT_EQ(db().transactionDepth(), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Currency")).toInt(), 0);
    db().transaction([&] { db().exec(insert, {"GBP"}); });
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Currency")).toInt(), 1);
}

TEST_F(DbOutagePgTest, AServerStoppedMidRunFailsClearlyAndIsUsedAgainWhenBack) {
    EXPECT_EQ(addOne(ctx(), 1), 2);

    relay().set(Relay::Mode::Down);
    QElapsedTimer timer;
    timer.start();
    try {
        db().scalar(QStringLiteral("SELECT 1"));
        ADD_FAILURE() << "a stopped server answered";
    } catch (const DbError& e) {
        EXPECT_EQ(e.kind(), DbError::Kind::Connection);
        EXPECT_TRUE(e.message().startsWith("The database is not available"))
            << e.message().toStdString();
    }
    EXPECT_EQ(addOne(ctx(), 2), -1);
    EXPECT_EQ(addOne(ctx(), 3), -1);
    EXPECT_LT(timer.elapsed(), kHangMs);
    EXPECT_EQ(tc().prompt().shown(), QStringList{unavailable()});

    relay().set(Relay::Mode::Forward);
    EXPECT_EQ(addOne(ctx(), 4), 5);
    EXPECT_EQ(tc().prompt().shown().size(), 1);
}

// A statement the server works on for too long is cancelled by the server itself.
TEST_F(DbOutagePgTest, ASlowStatementIsCancelledByTheServer) {
    QElapsedTimer timer;
    timer.start();
    try {
        db().scalar(QStringLiteral("SELECT pg_sleep(30)"));
        ADD_FAILURE() << "a 30 s statement ran to its end";
    } catch (const DbError& e) {
        EXPECT_EQ(e.kind(), DbError::Kind::Timeout);
        EXPECT_TRUE(e.message().contains("did not finish a statement within 1.5 s"))
            << e.message().toStdString();
    }
    EXPECT_LT(timer.elapsed(), kHangMs);
    EXPECT_EQ(addOne(ctx(), 1), 2);
}

TEST(DbOutageSqliteTest, AWriteTransactionGivesUpOnALockedDatabaseWithinTheBound) {
    TestContext tc(Backend::Sqlite);
    auto other = tc.database().connect(); // another till, in the middle of its own write
    std::optional<Transaction> held(std::in_place, *other);
    other->exec(QStringLiteral("INSERT INTO Currency (CurCode) VALUES ('EUR')"));

    const auto save = [&] {
        return tc.ctx().guardedVoid(QStringLiteral("DbOutageTest.Save"), 0, [&] {
            try {
                tc.db().transaction([&] {
                    tc.db().exec(QStringLiteral("INSERT INTO Currency (CurCode) VALUES ('USD')"));
                });
            } catch (const DbError& e) {
                EXPECT_EQ(e.kind(), DbError::Kind::Timeout);
                throw;
            }
        });
    };
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(save()); // with the default bounds
    EXPECT_LT(timer.elapsed(), kHangMs);
    EXPECT_EQ(tc.db().transactionDepth(), 0);
    EXPECT_EQ(tc.prompt().shown(), QStringList{unavailable()});
    ASSERT_EQ(tc.logLines().size(), 1);
    EXPECT_TRUE(tc.logLines()[0].contains(
        QRegularExpression("The database is not available: the SQLite database .* stayed locked "
                           "by another workstation for [0-9.]+ s")))
        << tc.logLines()[0].toStdString();

    held->commit();
    held.reset();
    EXPECT_TRUE(save());
    EXPECT_EQ(tc.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Currency")).toInt(), 2);
}

} // namespace
