#pragma once

#include "core/Failure.h"

#include <QDate>
#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <memory>
#include <type_traits>

struct pg_conn; // libpq's PGconn

enum class DbKind { Sqlite, Postgres };

// A statement the database refused, or a connection that failed. The message is the database's
// own text; a refused duplicate key always carries "Primary or Unique Key" so that callers
// recognise it whatever the database. Connection (cannot connect, connection lost) and Timeout
// (no answer within the bounds of ConnectionSpec) are outages: their message says that the
// database is not available, and the context tells the user once (Failure::isOutage).
class DbError : public Failure {
public:
    // PartGaveUp: a part of a wholeTransaction ended without commit while the unit went on.
    enum class Kind { Other, Connection, Timeout, UniqueViolation, Retryable, PartGaveUp };
    DbError(QString message, Kind kind, QString nativeCode = {},
            std::shared_ptr<const ConnectionHealth> source = {}, bool rerun = false)
        : Failure(std::move(message))
        , m_kind(kind)
        , m_nativeCode(std::move(nativeCode)) {
        if (kind == Kind::Connection || kind == Kind::Timeout)
            setOutage(std::move(source));
        if (kind == Kind::PartGaveUp || rerun)
            setRerun();
    }
    Kind kind() const { return m_kind; }
    bool isUniqueViolation() const { return m_kind == Kind::UniqueViolation; }
    bool isRetryable() const { return m_kind == Kind::Retryable; }
    const QString& nativeCode() const { return m_nativeCode; }

private:
    Kind m_kind;
    QString m_nativeCode;
};

// Where a connection goes. Built from a configuration entry (see fromEntry) or by tests.
struct ConnectionSpec {
    DbKind kind = DbKind::Sqlite;
    QString path; // SQLite file
    QString host = QStringLiteral("127.0.0.1");
    int port = 5432;
    QString database;
    QString user;
    QString password;
    QString schema; // PostgreSQL schema to work in (tests); empty for the default

    // The bounds of every wait, so that no call freezes a window for more than a few seconds
    // whatever the network or another workstation does. Tests may lower them.
    int connectTimeoutS = 3;       // PostgreSQL: to connect (libpq connect_timeout, 2 at least)
    int statementTimeoutMs = 4000; // PostgreSQL: the server cancels a statement running longer
    int callTimeoutMs = 5000;      // PostgreSQL: a call still waiting then is cut (watchdog)
    int busyTimeoutMs = 3000;      // SQLite: how long a statement waits for a locked database
    int unitTimeoutMs = 5000;      // both: a unit of work is not tried again after this

    // Reads a "Driver" text ("SQLite", "PostgreSQL", also the Qt driver names) and a "Name" text:
    // a file path for SQLite; for PostgreSQL "host[:port]/database", a URI
    // "postgresql://host[:port]/database" or libpq keywords "host=... port=... dbname=...".
    // A URI in Name selects PostgreSQL without a Driver. Throws a Failure on an unknown driver.
    static ConnectionSpec fromEntry(const QString& driver, const QString& name, const QString& user,
                                    const QString& password);
    // libpq keyword text, for tests and tools: "host=127.0.0.1 port=5432 dbname=x user=y".
    static ConnectionSpec fromKeywords(const QString& keywords);
    QString describe() const;
};

// One database connection. It opens on first use, so a configuration that cannot connect fails
// in the operation that first needs the database, which logs it; later operations try again.
// Every value goes into a statement as a bound parameter. A Db belongs to the thread that
// created it.
//
// No call waits longer than the bounds of its ConnectionSpec. On PostgreSQL: libpq's
// connect_timeout, TCP keepalives and tcp_user_timeout, the server's statement_timeout, and a
// watchdog thread that shuts the socket of a call still blocked after callTimeoutMs (a server or
// relay that stays silent answers no keepalive failure). On SQLite: the busy time-out, and a unit
// of work that is tried again only until its deadline. A connection error or time-out closes the
// connection (the next call reconnects) and throws a DbError of kind Connection or Timeout; a
// transaction cut that way is over: its remaining statements fail until its outermost scope ends.
class Db {
public:
    explicit Db(ConnectionSpec spec);
    ~Db();
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    DbKind kind() const { return m_spec.kind; }
    const ConnectionSpec& spec() const { return m_spec; }
    void open(); // throws DbError
    bool isOpen() const;
    // Which connection this is: a new number each time the connection is opened again, so that
    // what a server session holds (advisory locks) is known to be still held while it stays.
    quint64 session() const { return m_session; }
    // Statements sent to the database so far, each a round trip to a server: a statement run
    // once with values counts its preparation, its run and its release (three).
    quint64 statementsSent() const { return m_sent; }
    // What this session holds until it releases it or ends (advisory locks, by a key of the
    // caller's): known without asking the server, and forgotten when the connection is opened
    // again, since the session that held it is gone.
    bool sessionHolds(qint64 key) const { return m_holds.contains(key); }
    void noteSessionHold(qint64 key, bool held) {
        if (held)
            m_holds.insert(key);
        else
            m_holds.remove(key);
    }
    void close();
    // The server processes of the PostgreSQL connections this Db closed (the last few): a
    // connection given up on a silent network lives on at the server, with what it holds, until
    // the server notices.
    const QList<int>& formerServerProcesses() const { return m_formerServerProcesses; }

    // Runs a statement and returns the query positioned before its first row.
    QSqlQuery query(const QString& sql, const QVariantList& binds = {});
    // Runs a statement that returns no rows; the number of rows it changed.
    int exec(const QString& sql, const QVariantList& binds = {});
    // First column of the first row, or an invalid QVariant when there is no row.
    QVariant scalar(const QString& sql, const QVariantList& binds = {});
    bool exists(const QString& sql, const QVariantList& binds = {});
    // Every row of a short result, read at once; the statement stays prepared for the next call,
    // so a lookup made again costs one round trip. Long or streamed results use query().
    QVector<QVariantList> rows(const QString& sql, const QVariantList& binds = {});
    // The first row of a result, or an empty list when there is none.
    QVariantList row(const QString& sql, const QVariantList& binds = {});
    // rows(), walked the way a query is: next(), then value(column).
    class RowSet {
    public:
        explicit RowSet(QVector<QVariantList> rows)
            : m_rows(std::move(rows)) {}
        bool next() { return ++m_at < m_rows.size(); }
        QVariant value(int column) const { return m_rows.value(m_at).value(column); }
        qsizetype size() const { return m_rows.size(); }

    private:
        QVector<QVariantList> m_rows;
        qsizetype m_at = -1;
    };
    RowSet rowSet(const QString& sql, const QVariantList& binds = {}) {
        return RowSet(rows(sql, binds));
    }
    // One named column of every row of a short result, as texts.
    QStringList texts(const QString& sql, const QVariantList& binds, const QString& column);

    // A statement that changes rows (INSERT, UPDATE or DELETE, without RETURNING) and its values.
    struct Change {
        QString sql;
        QVariantList binds;
    };
    // Runs changes that do not build on one another: none reads or changes rows that an earlier
    // one of them changes (a later one may change rows an earlier one only reads). On PostgreSQL
    // they go as one statement, one round trip, each a data-modifying part of a WITH, all seeing
    // the rows as they were before it; on SQLite one after the other in one transaction. A
    // failure of any of them changes nothing. The rows each changed, in order.
    QVector<int> execTogether(const QVector<Change>& changes);

    // Runs fn in one transaction. The outermost transaction is retried as a whole when the
    // database reports a serialization failure, a deadlock or a busy database, until
    // kTransactionAttempts tries or unitTimeoutMs have passed; a database still busy then is a
    // Timeout.
    template <class F> auto transaction(F&& fn) -> decltype(fn());
    // transaction(fn) for a unit whose parts seldom give up alone, such as a sale line: the
    // transactions of the functions it calls set no savepoints (two round trips each on a
    // server). When one of them ends without commit while the unit goes on, the unit is rolled
    // back and run again as transaction(fn), with savepoints, so it ends as transaction(fn)
    // would. fn must be safe to run again, as for a retried transaction. Nested in another
    // transaction it is transaction(fn).
    template <class F> auto wholeTransaction(F&& fn) -> decltype(fn());
    int transactionDepth() const { return m_depth; }

    // The placeholder of a date value in a select list ("INSERT INTO t SELECT ?, ..."), where
    // PostgreSQL cannot infer the type: "CAST(? AS DATE)" there, "?" on SQLite.
    QString dateMark() const;

    // Reads a date column: a DATE from PostgreSQL, 'yyyy-MM-dd' or 'yyyy/MM/dd' text from SQLite.
    static QDate toDate(const QVariant& v);

    // How often a whole transaction is tried at most (within unitTimeoutMs).
    static constexpr int kTransactionAttempts = 8;
    // PostgreSQL TCP keepalives, both ways: a peer that vanished is noticed after about
    // idle + interval * count seconds.
    static constexpr int kKeepaliveIdleS = 2;
    static constexpr int kKeepaliveIntervalS = 1;
    static constexpr int kKeepaliveCount = 3;

private:
    friend class Transaction;
    class Watchdog;
    // One call to the database: opens the connection when needed, keeps the watchdog armed while
    // it runs and counts it as a success when it ends without an exception. Calls nest.
    class Call {
    public:
        explicit Call(Db& db);
        ~Call();
        Call(const Call&) = delete;
        Call& operator=(const Call&) = delete;

    private:
        Db& m_db;
        int m_exceptions;
    };
    // The outermost transaction() around its attempts: the deadline of the whole unit of work.
    class UnitOfWork {
    public:
        explicit UnitOfWork(Db& db);
        ~UnitOfWork();
        UnitOfWork(const UnitOfWork&) = delete;
        UnitOfWork& operator=(const UnitOfWork&) = delete;
        // Before each attempt: a busy SQLite database is waited for no longer than what is left.
        void startAttempt();
        // In the handler of a failed attempt: returns after a pause when the unit may be tried
        // again, else rethrows (a database still busy at the deadline as a Timeout).
        void retryOrRethrow(const DbError& e, int attempt);

    private:
        Db& m_db;
        bool m_outer;
        QDeadlineTimer m_deadline;
    };

    QSqlDatabase connection() const;
    QSqlQuery prepared(const QString& sql, const QVariantList& binds);
    void refuseWhenPartGaveUp() const;
    // Runs a statement whose result is read at once, keeping it prepared for the next call.
    QSqlQuery& cached(const QString& sql, const QVariantList& binds);
    [[noreturn]] void fail(const QSqlError& error, const QString& sql);
    [[noreturn]] void lostInTransaction();
    void runControl(const QString& sql);
    bool connectionLost();
    void setBusyWait(int ms);
    static void backoff(int attempt);

    ConnectionSpec m_spec;
    QString m_name;
    int m_depth = 0;
    quint64 m_session = 0;
    QSet<qint64> m_holds;
    int m_serverProcess = 0; // PostgreSQL: the server process of the open connection
    QList<int> m_formerServerProcesses;
    quint64 m_sent = 0;
    bool m_whole = false;      // nested transactions set no savepoint (wholeTransaction)
    bool m_doomed = false;     // a nested transaction without savepoint ended without commit
    bool m_partGaveUp = false; // the same, kept after the rollback for wholeTransaction
    bool m_runAgain = false;   // a deadlock or serialization failure ended the unit's attempt
    // The connection was closed while a transaction was open: until the outermost Transaction
    // scope ends, every call fails rather than run outside the transaction its code believes in.
    bool m_broken = false;
    int m_calls = 0;           // nesting of Call
    bool m_unitOfWork = false; // a transaction() retry loop is running
    bool m_timedOut = false;   // the watchdog cut the current call
    bool m_stale = false;      // the watchdog cut a call that had succeeded: reconnect first
    int m_busyWaitMs = 0;      // SQLite busy time-out now in force
    pg_conn* m_pg = nullptr;   // libpq connection of an open PostgreSQL connection
    int m_socket = -1;
    QHash<QString, QSqlQuery> m_statements;
    QSqlQuery m_unprepared;
    std::shared_ptr<ConnectionHealth> m_health = std::make_shared<ConnectionHealth>();
    std::unique_ptr<Watchdog> m_watchdog; // PostgreSQL only, from the first connection
    static constexpr int kMaxCachedStatements = 256;
};

// A transaction that rolls back unless committed. Nested inside another one it becomes a
// savepoint, so a function that fails and logs undoes only its own work.
class [[nodiscard]] Transaction {
public:
    explicit Transaction(Db& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    Db& m_db;
    int m_level;
    bool m_savepoint = false;
    bool m_done = false;
};

template <class F> auto Db::wholeTransaction(F&& fn) -> decltype(fn()) {
    if (m_depth > 0 || m_whole)
        return transaction(fn);
    struct Whole {
        Db& db;
        explicit Whole(Db& d)
            : db(d) {
            d.m_whole = true;
        }
        ~Whole() { db.m_whole = false; }
    };
    m_partGaveUp = false;
    try {
        const Whole whole(*this);
        return transaction(fn);
    } catch (...) {
        // Once a part gave up, every later statement of the unit fails (PartGaveUp): whatever
        // the unit made of that, it is run again.
        if (!m_partGaveUp)
            throw;
    }
    return transaction(fn);
}

template <class F> auto Db::transaction(F&& fn) -> decltype(fn()) {
    UnitOfWork unit(*this);
    for (int attempt = 1;; ++attempt) {
        try {
            unit.startAttempt();
            Transaction t(*this);
            if constexpr (std::is_void_v<decltype(fn())>) {
                fn();
                t.commit();
                return;
            } else {
                auto result = fn();
                t.commit();
                return result;
            }
        } catch (const DbError& e) {
            unit.retryOrRethrow(e, attempt);
        }
    }
}
