#pragma once

#include "core/Failure.h"

#include <QDate>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <type_traits>

enum class DbKind { Sqlite, Postgres };

// A statement the database refused, or a connection that failed. The message is the database's
// own text; a refused duplicate key always carries "Primary or Unique Key" so that callers
// recognise it whatever the database.
class DbError : public Failure {
public:
    enum class Kind { Other, Connection, UniqueViolation, Retryable };
    DbError(QString message, Kind kind, QString nativeCode = {})
        : Failure(std::move(message))
        , m_kind(kind)
        , m_nativeCode(std::move(nativeCode)) {}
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
    void close();

    // Runs a statement and returns the query positioned before its first row.
    QSqlQuery query(const QString& sql, const QVariantList& binds = {});
    // Runs a statement that returns no rows; the number of rows it changed.
    int exec(const QString& sql, const QVariantList& binds = {});
    // First column of the first row, or an invalid QVariant when there is no row.
    QVariant scalar(const QString& sql, const QVariantList& binds = {});
    bool exists(const QString& sql, const QVariantList& binds = {});

    // Runs fn in one transaction. The outermost transaction is retried as a whole when the
    // database reports a serialization failure, a deadlock or a busy database.
    template <class F> auto transaction(F&& fn) -> decltype(fn());
    int transactionDepth() const { return m_depth; }

    // The placeholder of a date value in a select list ("INSERT INTO t SELECT ?, ..."), where
    // PostgreSQL cannot infer the type: "CAST(? AS DATE)" there, "?" on SQLite.
    QString dateMark() const;

    // Reads a date column: a DATE from PostgreSQL, 'yyyy-MM-dd' or 'yyyy/MM/dd' text from SQLite.
    static QDate toDate(const QVariant& v);

    // How long a busy SQLite database is waited for, and how often a whole transaction is tried.
    static constexpr int kBusyTimeoutMs = 10000;
    static constexpr int kTransactionAttempts = 8;

private:
    friend class Transaction;
    QSqlQuery prepared(const QString& sql, const QVariantList& binds);
    // Runs a statement whose result is read at once, keeping it prepared for the next call.
    QSqlQuery& cached(const QString& sql, const QVariantList& binds);
    [[noreturn]] void fail(const QSqlError& error, const QString& sql) const;
    void runControl(const QString& sql);
    static void backoff(int attempt);

    ConnectionSpec m_spec;
    QString m_name;
    int m_depth = 0;
    QHash<QString, QSqlQuery> m_statements;
    QSqlQuery m_unprepared;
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
    bool m_done = false;
};

template <class F> auto Db::transaction(F&& fn) -> decltype(fn()) {
    for (int attempt = 1;; ++attempt) {
        try {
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
            if (!e.isRetryable() || m_depth > 0 || attempt >= kTransactionAttempts)
                throw;
            backoff(attempt);
        }
    }
}
