/*
 * Wraps one named Qt SQL connection to SQLite or PostgreSQL, described by a ConnectionSpec and
 * opened on first use. Every query runs under a Call guard: the outermost one opens or reconnects
 * and, on PostgreSQL, arms a Watchdog thread that shuts the socket down when the server has not
 * answered within callTimeoutMs. Errors pass through fail, which sorts them into DbError kinds and
 * closes a lost or timed-out PostgreSQL connection so the next call reconnects. Transaction nests
 * over m_depth with savepoints, and UnitOfWork decides for the outermost unit whether a deadlock
 * or lock conflict is tried again after a backoff, trimming SQLite's busy wait to the unit's
 * deadline.
 */
#include "Db.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlRecord>
#include <QThread>
#include <QUrl>

#include <libpq-fe.h>

#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// ---------------------------------------------------------------------------------------------
// ConnectionSpec

ConnectionSpec ConnectionSpec::fromKeywords(const QString& keywords) {
    // Reads key=value pairs; a value is either single-quoted, with backslash escapes allowed and
    // an escaped quote turned into a quote (other escapes stay as written), or a run of
    // non-spaces. Unknown keys are ignored and an unreadable port becomes 0. Example: host=db1
    // port=5433 dbname='my shop' gives host db1, port 5433 and database my shop.
    ConnectionSpec s;
    s.kind = DbKind::Postgres;
    static const QRegularExpression pair(QStringLiteral(R"((\w+)\s*=\s*('(?:[^'\\]|\\.)*'|\S+))"));
    for (auto it = pair.globalMatch(keywords); it.hasNext();) {
        const auto m = it.next();
        QString value = m.captured(2);
        if (value.startsWith(QLatin1Char('\'')))
            value =
                value.mid(1, value.size() - 2).replace(QLatin1String("\\'"), QLatin1String("'"));
        const QString key = m.captured(1).toLower();
        if (key == QLatin1String("host") || key == QLatin1String("hostaddr"))
            s.host = value;
        else if (key == QLatin1String("port"))
            s.port = value.toInt();
        else if (key == QLatin1String("dbname"))
            s.database = value;
        else if (key == QLatin1String("user"))
            s.user = value;
        else if (key == QLatin1String("password"))
            s.password = value;
    }
    return s;
}

// An empty driver means SQLite unless the name is a PostgreSQL URI; any driver outside the listed
// aliases throws. A PostgreSQL name may be a URI, a keyword string (any '='),
// host[:port]/database, or a bare database name: srv:5433/shop gives host srv, port 5433 and
// database shop. A non-empty user or password of the entry overrides one in the name. A SQLite
// name becomes the path unchecked; open tests that the file exists.
ConnectionSpec ConnectionSpec::fromEntry(const QString& driver, const QString& name,
                                         const QString& user, const QString& password) {
    const QString d = driver.trimmed().toLower();
    const QString n = name.trimmed();
    const bool uri =
        n.startsWith(QLatin1String("postgresql://")) || n.startsWith(QLatin1String("postgres://"));
    bool postgres = uri;
    if (d == QLatin1String("postgresql") || d == QLatin1String("postgres") ||
        d == QLatin1String("qpsql") || d == QLatin1String("pg")) {
        postgres = true;
    } else if (!d.isEmpty() && d != QLatin1String("sqlite") && d != QLatin1String("qsqlite") &&
               d != QLatin1String("sqlite3")) {
        throw Failure(QStringLiteral("Unknown database driver \"%1\" (use SQLite or PostgreSQL)")
                          .arg(driver));
    }
    ConnectionSpec s;
    if (!postgres) {
        s.kind = DbKind::Sqlite;
        s.path = n;
        return s;
    }
    // The port defaults to 5432 and the database is the URI's path without its leading slash.
    if (uri) {
        const QUrl url(n);
        s.kind = DbKind::Postgres;
        if (!url.host().isEmpty())
            s.host = url.host();
        s.port = url.port(5432);
        s.database = url.path().mid(1);
        s.user = url.userName();
        s.password = url.password();
    } else if (n.contains(QLatin1Char('='))) {
        s = fromKeywords(n);
    } else {
        s.kind = DbKind::Postgres;
        QString hostPart = n.section(QLatin1Char('/'), 0, 0);
        s.database = n.section(QLatin1Char('/'), 1);
        if (s.database.isEmpty()) { // just a database name on the local server
            s.database = hostPart;
            hostPart.clear();
        }
        if (!hostPart.isEmpty()) {
            s.host = hostPart.section(QLatin1Char(':'), 0, 0);
            const QString port = hostPart.section(QLatin1Char(':'), 1);
            if (!port.isEmpty())
                s.port = port.toInt();
        }
    }
    if (!user.isEmpty())
        s.user = user;
    if (!password.isEmpty())
        s.password = password;
    // Each PostgreSQL form must yield a database name, or the entry is refused.
    if (s.database.isEmpty())
        throw Failure(QStringLiteral("No database name in \"%1\"").arg(name));
    return s;
}

// Names the database in error messages.
QString ConnectionSpec::describe() const {
    if (kind == DbKind::Sqlite)
        return QStringLiteral("SQLite database %1").arg(QDir::toNativeSeparators(path));
    return QStringLiteral("PostgreSQL database %1 on %2:%3").arg(database, host).arg(port);
}

// ---------------------------------------------------------------------------------------------
// Db::Watchdog

// A thread that cuts a call still waiting for the server after its bound: it shuts the socket
// down, and the libpq call blocked on it returns at once with an error. The socket is only ever
// touched while armed, and the Db disarms before it closes the connection, so the watchdog never
// shuts a socket that has been closed (or its number reused).
class Db::Watchdog {
public:
    Watchdog()
        : m_thread([this] { run(); }) {}
    // Stop is set under the mutex before the notify, so run cannot miss it between its check and
    // its wait; the join waits for the thread to leave run.
    ~Watchdog() {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    // Each arm replaces the socket and deadline and clears m_fired, so disarm reports only a
    // firing since this arm.
    void arm(int socket, int boundMs) {
        std::lock_guard lock(m_mutex);
        m_socket = socket;
        m_deadline = Clock::now() + std::chrono::milliseconds(boundMs);
        m_fired = false;
        // A thread waiting for an earlier deadline wakes by itself and waits on.
        if (m_idle || m_deadline < m_waitingUntil)
            m_wake.notify_one();
    }
    // Whether it fired since it was armed.
    bool disarm() {
        // With the socket cleared under the mutex, run can no longer shut it; exchange both
        // reports and resets the fired flag.
        std::lock_guard lock(m_mutex);
        m_socket = -1;
        return std::exchange(m_fired, false);
    }

private:
    using Clock = std::chrono::steady_clock;
    // Holds the mutex except while waiting. With no socket it sleeps until armed or stopped; past
    // the deadline it shuts the socket down once and drops it, so each arm fires at most once;
    // otherwise it waits for the deadline, and after any wake-up, timed, notified or spurious, the
    // loop checks again.
    void run() {
        std::unique_lock lock(m_mutex);
        while (!m_stop) {
            if (m_socket < 0) {
                m_idle = true;
                m_wake.wait(lock);
                m_idle = false;
            } else if (Clock::now() >= m_deadline) {
                ::shutdown(m_socket, SHUT_RDWR);
                m_fired = true;
                m_socket = -1;
            } else {
                m_waitingUntil = m_deadline;
                m_wake.wait_until(lock, m_waitingUntil);
                // Back to max outside a timed wait, so an arm made meanwhile always notifies.
                m_waitingUntil = Clock::time_point::max();
            }
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    int m_socket = -1;
    Clock::time_point m_deadline;
    Clock::time_point m_waitingUntil = Clock::time_point::max();
    bool m_fired = false;
    bool m_idle = false;
    bool m_stop = false;
    std::thread m_thread; // last: it starts once the members above exist
};

// ---------------------------------------------------------------------------------------------
// Db

namespace {

// Milliseconds as seconds with up to three significant digits: 2500 gives 2.5.
QString seconds(int ms) {
    return QString::number(ms / 1000.0, 'g', 3);
}

// libpq keywords (Qt passes them through, ';' standing for ' '): bounded connection, keepalives
// both ways, unsent data given up after the call bound, and statements cancelled by the server.
QString postgresOptions(const ConnectionSpec& s) {
    // statement_timeout makes the server cancel a long statement, which fail reports as a timeout
    // by its code; tcp_user_timeout takes callTimeoutMs in milliseconds, and the server-side
    // keepalives use the client's values.
    const QString idle = QString::number(Db::kKeepaliveIdleS);
    const QString interval = QString::number(Db::kKeepaliveIntervalS);
    const QString count = QString::number(Db::kKeepaliveCount);
    return QStringList{
        QStringLiteral("connect_timeout=%1").arg(std::max(s.connectTimeoutS, 1)),
        QStringLiteral("keepalives=1"),
        QStringLiteral("keepalives_idle=") + idle,
        QStringLiteral("keepalives_interval=") + interval,
        QStringLiteral("keepalives_count=") + count,
        QStringLiteral("tcp_user_timeout=%1").arg(s.callTimeoutMs),
        QStringLiteral("application_name=Mercanto"),
        QStringLiteral("options='-c statement_timeout=%1 -c client_min_messages=warning "
                       "-c tcp_keepalives_idle=%2 -c tcp_keepalives_interval=%3 "
                       "-c tcp_keepalives_count=%4'")
            .arg(QString::number(s.statementTimeoutMs), idle, interval, count),
    }
        .join(QLatin1Char(';'));
}

} // namespace

// The name is the object's address in hex, so each live Db has its own registered connection; the
// destructor removes the registration, since a later Db may get the same address.
Db::Db(ConnectionSpec spec)
    : m_spec(std::move(spec))
    , m_name(QStringLiteral("mercanto-%1").arg(reinterpret_cast<quintptr>(this), 0, 16)) {}

// close comes first, so statements are freed and the connection closed before its registration is
// removed.
Db::~Db() {
    close();
    if (QSqlDatabase::contains(m_name))
        QSqlDatabase::removeDatabase(m_name);
}

// false: looks up the registered connection without opening it; opening is left to open().
QSqlDatabase Db::connection() const {
    return QSqlDatabase::database(m_name, false);
}

// A name not yet registered counts as closed.
bool Db::isOpen() const {
    return QSqlDatabase::contains(m_name) && connection().isOpen();
}

// Arming bounds the statement cleanup below; it is skipped when the socket was already cut
// (m_stale) or is unknown.
void Db::close() {
    // Qt frees each prepared statement on the server (DEALLOCATE): bounded as well.
    if (m_watchdog && m_socket >= 0 && !m_stale)
        m_watchdog->arm(m_socket, m_spec.callTimeoutMs);
    // Closing inside a transaction loses it: m_broken makes the next open throw instead of
    // reconnecting quietly, until the outermost Transaction ends.
    if (m_depth > 0)
        m_broken = true;
    m_depth = 0;
    m_statements.clear();
    m_unprepared = QSqlQuery();
    if (m_watchdog)
        m_watchdog->disarm();
    // The last eight server process ids are kept, the oldest dropped first.
    if (m_serverProcess > 0) {
        constexpr int kFormerKept = 8;
        if (m_formerServerProcesses.size() == kFormerKept)
            m_formerServerProcesses.removeFirst();
        m_formerServerProcesses << m_serverProcess;
    }
    m_serverProcess = 0;
    m_pg = nullptr;
    m_socket = -1;
    m_stale = false;
    m_busyWaitMs = 0;
    if (QSqlDatabase::contains(m_name))
        connection().close();
}

// m_stale is set when the watchdog cut the socket just as an answer arrived, so the connection
// counts as lost. Without a libpq handle, on SQLite or when the driver's handle was not
// recognised, nothing is tested and false is returned.
bool Db::connectionLost() {
    if (m_stale)
        return true;
    if (!m_pg)
        return false;
    // Reads what the server sent while the connection was idle, without waiting: a connection it
    // closed (server stopped or restarted) or that the keepalives found dead shows now.
    return !PQconsumeInput(m_pg) || PQstatus(m_pg) == CONNECTION_BAD;
}

// Always throws a connection DbError.
void Db::lostInTransaction() {
    throw DbError(QStringLiteral("The database is not available: the connection to the %1 was "
                                 "lost during a transaction, and none of its work was saved")
                      .arg(m_spec.describe()),
                  DbError::Kind::Connection, {}, m_health);
}

// m_broken is tested first: a transaction lost with its connection is reported rather than
// replaced by a new connection.
void Db::open() {
    if (m_broken)
        lostInTransaction();
    if (isOpen()) {
        if (!connectionLost())
            return;
        close(); // and connect again, unless a transaction was open on it
        if (m_broken)
            lostInTransaction();
    }
    // The registration made on the first open is reused on every reconnect.
    QSqlDatabase db =
        QSqlDatabase::contains(m_name)
            ? connection()
            : QSqlDatabase::addDatabase(m_spec.kind == DbKind::Sqlite ? QStringLiteral("QSQLITE")
                                                                      : QStringLiteral("QPSQL"),
                                        m_name);
    if (!db.isValid())
        throw DbError(QStringLiteral("The database is not available: the database driver for %1 "
                                     "is not installed")
                          .arg(m_spec.describe()),
                      DbError::Kind::Connection, {}, m_health);
    if (m_spec.kind == DbKind::Sqlite) {
        // Never create an empty database where a configured file is missing.
        if (m_spec.path.isEmpty() || !QFileInfo(m_spec.path).isFile())
            throw DbError(QStringLiteral("The database is not available: database file not "
                                         "found: \"%1\"")
                              .arg(QDir::toNativeSeparators(m_spec.path)),
                          DbError::Kind::Connection, {}, m_health);
        db.setDatabaseName(m_spec.path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(m_spec.busyTimeoutMs));
    } else {
        db.setHostName(m_spec.host);
        db.setPort(m_spec.port);
        db.setDatabaseName(m_spec.database);
        db.setUserName(m_spec.user);
        db.setPassword(m_spec.password);
        db.setConnectOptions(postgresOptions(m_spec));
    }
    // Cached statements belong to the previous connection, so they are dropped before the new one
    // opens.
    m_statements.clear();
    if (!db.open()) {
        const QSqlError e = db.lastError();
        throw DbError(QStringLiteral("The database is not available. Cannot connect to the %1: %2")
                          .arg(m_spec.describe(), e.text().trimmed()),
                      DbError::Kind::Connection, e.nativeErrorCode(), m_health);
    }
    // A new connection starts outside any transaction; m_session counts the connections opened.
    m_depth = 0;
    ++m_session;
    m_holds.clear();
    if (m_spec.kind == DbKind::Sqlite) {
        // Records the busy time-out set through the connect options, for messages and for
        // UnitOfWork.
        m_busyWaitMs = m_spec.busyTimeoutMs;
        // Several tills may share one file: write-ahead log, and wait for a busy database.
        QSqlQuery q(db);
        q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        q.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        q.exec(QStringLiteral("PRAGMA foreign_keys=ON"));
    } else {
        // Qt 6 names the handle's type after the struct ("pg_conn*"), Qt 5 after the typedef.
        const QVariant handle = db.driver()->handle();
        // When the handle's type name is neither, m_pg stays null and the socket unknown: calls
        // then run without the watchdog, and connectionLost cannot test the connection.
        const char* type = handle.isValid() ? handle.typeName() : "";
        if (qstrcmp(type, "pg_conn*") == 0 || qstrcmp(type, "PGconn*") == 0) {
            m_pg = *static_cast<PGconn* const*>(handle.constData());
            m_socket = PQsocket(m_pg);
            m_serverProcess = PQbackendPID(m_pg);
        }
        // Created once and kept across reconnects; it idles while disarmed.
        if (!m_watchdog)
            m_watchdog = std::make_unique<Watchdog>();
        if (!m_spec.schema.isEmpty()) {
            const QString schema =
                db.driver()->escapeIdentifier(m_spec.schema, QSqlDriver::TableName);
            // runControl's own Call enters open again, which finds the connection open and returns
            // at once; escapeIdentifier quotes the schema name.
            runControl(QStringLiteral("SET search_path TO %1").arg(schema));
        }
    }
    m_health->noteSuccess();
}

// Never returns: it always throws a DbError, after sorting the error by driver and native code.
void Db::fail(const QSqlError& error, const QString& sql) {
    Q_UNUSED(sql);
    // Disarming first tells whether the watchdog cut this call; a cut call is a timeout whatever
    // error libpq reported for the shut socket.
    const bool cut = m_watchdog && m_watchdog->disarm();
    const QString code = error.nativeErrorCode();
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.text().trimmed();
    DbError::Kind kind = DbError::Kind::Other;
    if (m_spec.kind == DbKind::Postgres) {
        if (cut) {
            kind = DbError::Kind::Timeout;
            text = QStringLiteral("The database is not available: the %1 did not answer within %2 "
                                  "s, and the connection was closed")
                       .arg(m_spec.describe(), seconds(m_spec.callTimeoutMs));
        } else if (code == QLatin1String("23505")) {
            kind = DbError::Kind::UniqueViolation;
        } else if (code == QLatin1String("40001") || code == QLatin1String("40P01")) {
            kind = DbError::Kind::Retryable;
        } else if (code == QLatin1String("57014")) { // statement_timeout
            kind = DbError::Kind::Timeout;
            text = QStringLiteral("The database is not available: the %1 did not finish a "
                                  "statement within %2 s (%3)")
                       .arg(m_spec.describe(), seconds(m_spec.statementTimeoutMs), text);
        } else if (code.startsWith(QLatin1String("08")) || code.startsWith(QLatin1String("57P")) ||
                   !isOpen() || connectionLost()) {
            // Besides connection-class codes, an error on a connection found closed or lost counts
            // as a lost connection.
            kind = DbError::Kind::Connection;
            text = QStringLiteral("The database is not available: the connection to the %1 was "
                                  "lost (%2)")
                       .arg(m_spec.describe(), text);
        }
    } else {
        // SQLite errors are matched on the native code or, failing that, on the message text.
        if (code == QLatin1String("1555") || code == QLatin1String("2067") ||
            text.contains(QLatin1String("UNIQUE constraint failed"))) {
            kind = DbError::Kind::UniqueViolation;
        } else if (code == QLatin1String("5") || code == QLatin1String("6") ||
                   code == QLatin1String("517") ||
                   text.contains(QLatin1String("database is locked"))) {
            // Inside a unit of work the whole unit is tried again; alone, the statement has
            // waited its busy time-out.
            kind = m_unitOfWork ? DbError::Kind::Retryable : DbError::Kind::Timeout;
            if (kind == DbError::Kind::Timeout)
                text = QStringLiteral("The database is not available: the %1 stayed locked by "
                                      "another workstation for %2 s (%3)")
                           .arg(m_spec.describe(), seconds(m_busyWaitMs), text);
        }
    }
    if (kind == DbError::Kind::UniqueViolation)
        text = QStringLiteral("Primary or Unique Key violation: ") + text;
    // Inside a unit of work, a deadlock or a serialization failure ends the attempt whatever the
    // code in between makes of it: the unit is rolled back and run again at its commit.
    if (kind == DbError::Kind::Retryable && m_depth > 0) {
        // m_runAgain makes every later query of the unit and its commit refuse, so code that
        // catches this error cannot carry on and save.
        m_runAgain = true;
        throw DbError(text, kind, code, m_health, true);
    }
    // A connection that failed or timed out is closed: the next call connects again.
    if (m_spec.kind == DbKind::Postgres &&
        (kind == DbError::Kind::Connection || kind == DbError::Kind::Timeout))
        close();
    // A connection closed above inside a transaction leaves m_broken set, so the next call reports
    // the transaction as lost.
    throw DbError(text, kind, code, m_health);
}

// Only the outermost Call opens and arms, so nested calls share one bound; m_exceptions records
// how many exceptions were in flight, letting the destructor tell a normal exit from unwinding.
Db::Call::Call(Db& db)
    : m_db(db)
    , m_exceptions(std::uncaught_exceptions()) {
    if (db.m_calls == 0) {
        db.open();
        if (db.m_watchdog && db.m_socket >= 0)
            db.m_watchdog->arm(db.m_socket, db.m_spec.callTimeoutMs);
    }
    ++db.m_calls;
}

// Only the outermost Call disarms. When leaving by an exception, success is not noted and a late
// cut does not mark the connection stale.
Db::Call::~Call() {
    if (--m_db.m_calls > 0)
        return;
    const bool cut = m_db.m_watchdog && m_db.m_watchdog->disarm();
    if (std::uncaught_exceptions() != m_exceptions)
        return;
    // Cut just as the answer arrived: the answer is whole, the socket is not.
    if (cut)
        m_db.m_stale = true;
    m_db.m_health->noteSuccess();
}

// Without values the text runs directly; with values it is prepared, bound in order and executed,
// each step failing through fail. The caller gets its own QSqlQuery, unlike with cached.
QSqlQuery Db::prepared(const QString& sql, const QVariantList& binds) {
    const Call call(*this);
    refuseWhenPartGaveUp();
    QSqlQuery q(connection());
    // On PostgreSQL exec() reads the whole result, under the watchdog: next() never waits for
    // the network afterwards.
    q.setForwardOnly(m_spec.kind == DbKind::Sqlite);
    if (binds.isEmpty()) {
        ++m_sent;
        if (!q.exec(sql))
            fail(q.lastError(), sql);
        return q;
    }
    m_sent += 3;
    if (!q.prepare(sql))
        fail(q.lastError(), sql);
    for (const QVariant& v : binds)
        q.addBindValue(v);
    if (!q.exec())
        fail(q.lastError(), sql);
    return q;
}

// Returns a reference that a later call may overwrite: statements without values share
// m_unprepared, and a full cache is cleared whole, so callers read the result and finish it at
// once.
QSqlQuery& Db::cached(const QString& sql, const QVariantList& binds) {
    const Call call(*this);
    refuseWhenPartGaveUp();
    // Statements without values run directly: one round trip, and DDL cannot be prepared.
    if (binds.isEmpty()) {
        m_unprepared = prepared(sql, binds);
        return m_unprepared;
    }
    // Prepared statements are kept per SQL text; reaching kMaxCachedStatements empties the map
    // before another is added.
    auto it = m_statements.find(sql);
    if (it == m_statements.end()) {
        if (m_statements.size() >= kMaxCachedStatements)
            m_statements.clear();
        QSqlQuery q(connection());
        q.setForwardOnly(m_spec.kind == DbKind::Sqlite);
        ++m_sent;
        if (!q.prepare(sql))
            fail(q.lastError(), sql);
        it = m_statements.insert(sql, q);
    }
    ++m_sent;
    QSqlQuery& q = it.value();
    // Values bind by position, replacing those of the previous execution.
    for (int i = 0; i < binds.size(); ++i)
        q.bindValue(i, binds.at(i));
    if (!q.exec()) {
        const QSqlError error = q.lastError();
        m_statements.erase(it); // a broken connection leaves it unusable
        fail(error, sql);
    }
    return q;
}

QSqlQuery Db::query(const QString& sql, const QVariantList& binds) {
    return prepared(sql, binds);
}

// finish() releases the result so the cached statement can run again with other values.
int Db::exec(const QString& sql, const QVariantList& binds) {
    const Call call(*this);
    QSqlQuery& q = cached(sql, binds);
    const int affected = q.numRowsAffected();
    q.finish();
    return affected;
}

// Only the first column of the first row is read; no row gives a null QVariant, and a failed fetch
// goes through fail.
QVariant Db::scalar(const QString& sql, const QVariantList& binds) {
    const Call call(*this);
    QSqlQuery& q = cached(sql, binds);
    QVariant v;
    if (q.next()) {
        v = q.value(0);
    } else if (q.lastError().isValid()) {
        const QSqlError error = q.lastError();
        q.finish();
        fail(error, sql);
    }
    q.finish();
    return v;
}

// found is only whether a first row came back; a fetch error is told apart from no row through
// lastError.
bool Db::exists(const QString& sql, const QVariantList& binds) {
    const Call call(*this);
    QSqlQuery& q = cached(sql, binds);
    const bool found = q.next();
    if (!found && q.lastError().isValid()) {
        const QSqlError error = q.lastError();
        q.finish();
        fail(error, sql);
    }
    q.finish();
    return found;
}

// Checked before each query of a unit: after a deadlock was marked, or after a part rolled back
// without a savepoint, nothing more runs until the outermost transaction ends.
void Db::refuseWhenPartGaveUp() const {
    if (m_runAgain && m_depth > 0)
        throw DbError(QStringLiteral("The attempt of the unit of work was ended by a deadlock"),
                      DbError::Kind::Retryable, {}, m_health, true);
    // What a unit does after one of its parts gave up would build on that part's half-done work.
    if (m_doomed && m_depth > 0)
        throw DbError(QStringLiteral("A part of the transaction gave up; nothing was saved"),
                      DbError::Kind::PartGaveUp);
}

// The column count is read once from the record; a fetch error shows after the loop and throws
// instead of returning the rows read so far.
QVector<QVariantList> Db::rows(const QString& sql, const QVariantList& binds) {
    const Call call(*this);
    QSqlQuery& q = cached(sql, binds);
    QVector<QVariantList> result;
    const int columns = q.record().count();
    while (q.next()) {
        QVariantList values;
        values.reserve(columns);
        for (int i = 0; i < columns; ++i)
            values.append(q.value(i));
        result.append(values);
    }
    const QSqlError error = q.lastError();
    q.finish();
    if (error.isValid())
        fail(error, sql);
    return result;
}

// Only the first row is read; no row gives an empty list.
QVariantList Db::row(const QString& sql, const QVariantList& binds) {
    const Call call(*this);
    QSqlQuery& q = cached(sql, binds);
    QVariantList values;
    if (q.next()) {
        const int columns = q.record().count();
        values.reserve(columns);
        for (int i = 0; i < columns; ++i)
            values.append(q.value(i));
    }
    const QSqlError error = q.lastError();
    q.finish();
    if (error.isValid())
        fail(error, sql);
    return values;
}

// The column is looked up by name; a missing name throws a Failure, not a DbError, after the query
// is finished.
QStringList Db::texts(const QString& sql, const QVariantList& binds, const QString& column) {
    const Call call(*this);
    QSqlQuery& q = cached(sql, binds);
    const int at = q.record().indexOf(column);
    if (at < 0) {
        q.finish();
        throw Failure(QStringLiteral("Field '%1' not found").arg(column));
    }
    QStringList values;
    while (q.next())
        values << q.value(at).toString();
    const QSqlError error = q.lastError();
    q.finish();
    if (error.isValid())
        fail(error, sql);
    return values;
}

// Returns one count per change, in order; a single change runs alone and an empty list runs
// nothing.
QVector<int> Db::execTogether(const QVector<Change>& changes) {
    QVector<int> affected;
    affected.reserve(changes.size());
    if (changes.size() == 1) {
        affected << exec(changes.first().sql, changes.first().binds);
        return affected;
    }
    if (changes.isEmpty())
        return affected;
    if (m_spec.kind == DbKind::Sqlite) {
        transaction([&] {
            // Cleared at the start, so a repeated run of the body leaves only its own counts.
            affected.clear();
            for (const Change& c : changes)
                affected << exec(c.sql, c.binds);
        });
        return affected;
    }
    // WITH c0 AS (... RETURNING 1), c1 AS (...) SELECT (SELECT COUNT(*) FROM c0), ...: the
    // placeholders keep their order, so the values follow one another.
    QString sql = QStringLiteral("WITH ");
    QString counts = QStringLiteral(" SELECT ");
    QVariantList binds;
    for (int i = 0; i < changes.size(); ++i) {
        const QString name = QStringLiteral("c%1").arg(i);
        if (i > 0) {
            sql += QStringLiteral(", ");
            counts += QStringLiteral(", ");
        }
        // Each change must be an INSERT, UPDATE or DELETE without its own RETURNING, since one is
        // appended; the whole list is a single statement, so PostgreSQL applies all changes or
        // none.
        sql += name + QStringLiteral(" AS (") + changes.at(i).sql + QStringLiteral(" RETURNING 1)");
        counts += QStringLiteral("(SELECT COUNT(*) FROM ") + name + QLatin1Char(')');
        binds += changes.at(i).binds;
    }
    const QVariantList values = row(sql + counts, binds);
    for (int i = 0; i < changes.size(); ++i)
        affected << values.value(i).toInt();
    return affected;
}

// PostgreSQL gets the date parameter cast to DATE; SQLite takes the bare placeholder.
QString Db::dateMark() const {
    return m_spec.kind == DbKind::Postgres ? QStringLiteral("CAST(? AS DATE)")
                                           : QStringLiteral("?");
}

// Accepts a date, a date-time (its date) or a text whose first ten characters are yyyy-MM-dd or
// yyyy/MM/dd, so a time after them is ignored; anything else gives an invalid date.
QDate Db::toDate(const QVariant& v) {
    if (v.isNull())
        return {};
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate();
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().date();
    const QString s = v.toString().trimmed().left(10);
    QDate d = QDate::fromString(s, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        d = QDate::fromString(s, QStringLiteral("yyyy/MM/dd"));
    return d;
}

// Runs outside the statement cache and without refuseWhenPartGaveUp, so BEGIN, COMMIT, ROLLBACK
// and savepoint commands still go out after a part of the unit gave up.
void Db::runControl(const QString& sql) {
    const Call call(*this);
    ++m_sent;
    QSqlQuery q(connection());
    if (!q.exec(sql))
        fail(q.lastError(), sql);
}

void Db::setBusyWait(int ms) {
    QSqlQuery q(connection());
    const QString sql = QStringLiteral("PRAGMA busy_timeout = %1").arg(ms);
    if (!q.exec(sql))
        fail(q.lastError(), sql);
    q.finish();
    m_busyWaitMs = ms;
}

// Exponential backoff with jitter: base is 5 ms doubled per attempt up to attempt 6, plus a random
// extra below base. Attempt 0 sleeps 5 to 9 ms, attempt 3 40 to 79 ms, attempt 6 and later 320 to
// 639 ms.
void Db::backoff(int attempt) {
    const int base = 5 * (1 << std::min(attempt, 6));
    QThread::msleep(base + QRandomGenerator::global()->bounded(base));
}

// ---------------------------------------------------------------------------------------------
// Db::UnitOfWork

Db::UnitOfWork::UnitOfWork(Db& db)
    : m_db(db)
    , m_outer(db.m_depth == 0 && !db.m_unitOfWork)
    , m_deadline(db.m_spec.unitTimeoutMs) {
    // Only a unit started outside any transaction and any other unit is outer; nested units leave
    // the retry decisions and the busy wait to it. The deadline counts from construction.
    if (m_outer)
        db.m_unitOfWork = true;
}

// The busy wait goes back to the configured one when an attempt trimmed it; m_busyWaitMs is 0
// while no SQLite connection is open.
Db::UnitOfWork::~UnitOfWork() {
    if (!m_outer)
        return;
    m_db.m_unitOfWork = false;
    if (m_db.m_busyWaitMs != 0 && m_db.m_busyWaitMs != m_db.m_spec.busyTimeoutMs) {
        try {
            m_db.setBusyWait(m_db.m_spec.busyTimeoutMs);
        } catch (const std::exception&) {
            // Set again when the connection reopens.
        }
    }
}

// On SQLite each attempt's lock wait is cut to what remains of the unit's time, at least 1 ms.
// Example: busyTimeoutMs 5000 with 3000 ms left gives a wait of 3000 ms.
void Db::UnitOfWork::startAttempt() {
    if (!m_outer || m_db.m_spec.kind != DbKind::Sqlite || !m_db.isOpen())
        return;
    const qint64 left = std::max<qint64>(m_deadline.remainingTime(), 1);
    const int wait = int(std::min<qint64>(left, m_db.m_spec.busyTimeoutMs));
    if (wait != m_db.m_busyWaitMs)
        m_db.setBusyWait(wait);
}

// Must be called inside a catch handler, since each throw; rethrows the error being handled. Inner
// units, non-retryable errors and an attempt whose transaction is still open pass the error on;
// otherwise it sleeps the backoff and returns for another attempt.
void Db::UnitOfWork::retryOrRethrow(const DbError& e, int attempt) {
    if (!m_outer || !e.isRetryable() || m_db.m_depth > 0)
        throw;
    if (attempt >= kTransactionAttempts || m_deadline.hasExpired()) {
        if (m_db.m_spec.kind != DbKind::Sqlite)
            throw;
        // Example: unitTimeoutMs 10000 with 1500 ms left gives 8500 ms waited, shown as 8.5 s.
        const int waited =
            m_db.m_spec.unitTimeoutMs - int(std::max<qint64>(m_deadline.remainingTime(), 0));
        throw DbError(QStringLiteral("The database is not available: the %1 stayed locked by "
                                     "another workstation for %2 s (%3)")
                          .arg(m_db.m_spec.describe(), seconds(waited), e.message()),
                      DbError::Kind::Timeout, e.nativeCode(), m_db.m_health);
    }
    backoff(attempt);
}

// ---------------------------------------------------------------------------------------------
// Transaction

Transaction::Transaction(Db& db)
    : m_db(db)
    , m_level(db.m_depth) {
    // BEGIN IMMEDIATE makes SQLite take the write lock at once, so a busy database shows at the
    // start of the unit. The flags of an earlier unit are cleared only once BEGIN succeeded, and
    // m_depth rises last, so a failed BEGIN leaves the depth as it was.
    if (m_level == 0) {
        db.runControl(db.kind() == DbKind::Sqlite ? QStringLiteral("BEGIN IMMEDIATE")
                                                  : QStringLiteral("BEGIN"));
        db.m_doomed = false;
        db.m_runAgain = false;
    } else if (!db.m_whole) {
        // Savepoints are named by level, so a level's name is free again once released or rolled
        // back; with m_whole no savepoint is made and a failure at this level dooms the whole
        // unit.
        db.runControl(QStringLiteral("SAVEPOINT sp%1").arg(m_level));
        m_savepoint = true;
    }
    ++db.m_depth;
}

// At the outermost level the checks come before COMMIT: a throw there leaves m_done false, so the
// destructor rolls the unit back. A nested level without savepoint only marks itself done, its
// work staying in the outer transaction.
void Transaction::commit() {
    if (m_done)
        return;
    if (m_level == 0) {
        if (m_db.m_runAgain)
            throw DbError(QStringLiteral("A deadlock or a serialization failure ended the unit of "
                                         "work; nothing was saved"),
                          DbError::Kind::Retryable, {}, m_db.m_health);
        if (m_db.m_doomed) {
            // A part gave up: committing the others would keep half of the unit.
            throw DbError(QStringLiteral("A part of the transaction gave up; nothing was saved"),
                          DbError::Kind::PartGaveUp);
        }
        m_db.runControl(QStringLiteral("COMMIT"));
    } else if (m_savepoint) {
        m_db.runControl(QStringLiteral("RELEASE SAVEPOINT sp%1").arg(m_level));
    }
    m_done = true;
    // Restoring the depth ends this level for the Db.
    m_db.m_depth = m_level;
}

// Runs when a scope ends without a commit.
Transaction::~Transaction() {
    if (m_done)
        return;
    if (m_db.m_broken) {
        // The connection went, and the transaction with it: nothing is left to undo. The
        // outermost scope ends the broken state.
        if (m_level == 0)
            m_db.m_broken = false;
        return;
    }
    m_db.m_depth = m_level;
    if (m_level > 0 && !m_savepoint) {
        // No savepoint to go back to: the whole unit rolls back.
        m_db.m_doomed = true;
        m_db.m_partGaveUp = true;
        return;
    }
    // Errors are swallowed: a destructor must not throw, and the rollback may run while another
    // exception unwinds.
    try {
        if (m_level == 0) {
            // Cleared before ROLLBACK, so the next unit starts clean even when the rollback fails.
            m_db.m_doomed = false;
            m_db.runControl(QStringLiteral("ROLLBACK"));
        } else {
            m_db.runControl(QStringLiteral("ROLLBACK TO SAVEPOINT sp%1").arg(m_level));
            // The savepoint is released after rolling back to it, so the outer transaction goes on
            // without it.
            m_db.runControl(QStringLiteral("RELEASE SAVEPOINT sp%1").arg(m_level));
        }
    } catch (const std::exception&) {
        // The connection is gone or the transaction already ended; nothing more to undo.
    }
}
