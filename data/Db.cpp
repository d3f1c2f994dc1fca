#include "Db.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlRecord>
#include <QThread>
#include <QUrl>

// ---------------------------------------------------------------------------------------------
// ConnectionSpec

ConnectionSpec ConnectionSpec::fromKeywords(const QString& keywords) {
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
    if (s.database.isEmpty())
        throw Failure(QStringLiteral("No database name in \"%1\"").arg(name));
    return s;
}

QString ConnectionSpec::describe() const {
    if (kind == DbKind::Sqlite)
        return QStringLiteral("SQLite database %1").arg(QDir::toNativeSeparators(path));
    return QStringLiteral("PostgreSQL database %1 on %2:%3").arg(database, host).arg(port);
}

// ---------------------------------------------------------------------------------------------
// Db

Db::Db(ConnectionSpec spec)
    : m_spec(std::move(spec))
    , m_name(QStringLiteral("mercanto-%1").arg(reinterpret_cast<quintptr>(this), 0, 16)) {}

Db::~Db() {
    m_statements.clear();
    m_unprepared = QSqlQuery();
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen())
            db.close();
    }
    if (QSqlDatabase::contains(m_name))
        QSqlDatabase::removeDatabase(m_name);
}

bool Db::isOpen() const {
    return QSqlDatabase::contains(m_name) && QSqlDatabase::database(m_name, false).isOpen();
}

void Db::close() {
    m_depth = 0;
    m_statements.clear();
    m_unprepared = QSqlQuery();
    if (QSqlDatabase::contains(m_name))
        QSqlDatabase::database(m_name, false).close();
}

void Db::open() {
    if (isOpen())
        return;
    QSqlDatabase db =
        QSqlDatabase::contains(m_name)
            ? QSqlDatabase::database(m_name, false)
            : QSqlDatabase::addDatabase(m_spec.kind == DbKind::Sqlite ? QStringLiteral("QSQLITE")
                                                                      : QStringLiteral("QPSQL"),
                                        m_name);
    if (!db.isValid())
        throw DbError(
            QStringLiteral("The database driver for %1 is not installed").arg(m_spec.describe()),
            DbError::Kind::Connection);
    if (m_spec.kind == DbKind::Sqlite) {
        // Never create an empty database where a configured file is missing.
        if (m_spec.path.isEmpty() || !QFileInfo(m_spec.path).isFile())
            throw DbError(QStringLiteral("Database file not found: \"%1\"")
                              .arg(QDir::toNativeSeparators(m_spec.path)),
                          DbError::Kind::Connection);
        db.setDatabaseName(m_spec.path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
    } else {
        db.setHostName(m_spec.host);
        db.setPort(m_spec.port);
        db.setDatabaseName(m_spec.database);
        db.setUserName(m_spec.user);
        db.setPassword(m_spec.password);
        db.setConnectOptions(QStringLiteral("connect_timeout=5;application_name=Mercanto"));
    }
    m_statements.clear();
    if (!db.open()) {
        const QSqlError e = db.lastError();
        throw DbError(QStringLiteral("Cannot connect to the %1: %2")
                          .arg(m_spec.describe(), e.text().trimmed()),
                      DbError::Kind::Connection, e.nativeErrorCode());
    }
    m_depth = 0;
    if (m_spec.kind == DbKind::Sqlite) {
        // Several tills may share one file: write-ahead log, and wait for a busy database.
        QSqlQuery q(db);
        q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        q.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        q.exec(QStringLiteral("PRAGMA foreign_keys=ON"));
    } else {
        QSqlQuery q(db);
        q.exec(QStringLiteral("SET client_min_messages TO warning"));
    }
    if (m_spec.kind == DbKind::Postgres && !m_spec.schema.isEmpty()) {
        QSqlQuery q(db);
        const QString schema = db.driver()->escapeIdentifier(m_spec.schema, QSqlDriver::TableName);
        if (!q.exec(QStringLiteral("SET search_path TO %1").arg(schema)))
            fail(q.lastError(), q.lastQuery());
    }
}

void Db::fail(const QSqlError& error, const QString& sql) const {
    const QString code = error.nativeErrorCode();
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.text().trimmed();
    DbError::Kind kind = DbError::Kind::Other;
    if (m_spec.kind == DbKind::Postgres) {
        if (code == QLatin1String("23505"))
            kind = DbError::Kind::UniqueViolation;
        else if (code == QLatin1String("40001") || code == QLatin1String("40P01"))
            kind = DbError::Kind::Retryable;
        else if (code.startsWith(QLatin1String("08")) || !isOpen())
            kind = DbError::Kind::Connection;
    } else {
        if (code == QLatin1String("1555") || code == QLatin1String("2067") ||
            text.contains(QLatin1String("UNIQUE constraint failed")))
            kind = DbError::Kind::UniqueViolation;
        else if (code == QLatin1String("5") || code == QLatin1String("6") ||
                 code == QLatin1String("517") || text.contains(QLatin1String("database is locked")))
            kind = DbError::Kind::Retryable;
    }
    if (kind == DbError::Kind::UniqueViolation)
        text = QStringLiteral("Primary or Unique Key violation: ") + text;
    Q_UNUSED(sql);
    throw DbError(text, kind, code);
}

QSqlQuery Db::prepared(const QString& sql, const QVariantList& binds) {
    open();
    QSqlQuery q(QSqlDatabase::database(m_name, false));
    q.setForwardOnly(true);
    if (binds.isEmpty()) {
        if (!q.exec(sql))
            fail(q.lastError(), sql);
        return q;
    }
    if (!q.prepare(sql))
        fail(q.lastError(), sql);
    for (const QVariant& v : binds)
        q.addBindValue(v);
    if (!q.exec())
        fail(q.lastError(), sql);
    return q;
}

QSqlQuery& Db::cached(const QString& sql, const QVariantList& binds) {
    open();
    // Statements without values run directly: one round trip, and DDL cannot be prepared.
    if (binds.isEmpty()) {
        m_unprepared = prepared(sql, binds);
        return m_unprepared;
    }
    auto it = m_statements.find(sql);
    if (it == m_statements.end()) {
        if (m_statements.size() >= kMaxCachedStatements)
            m_statements.clear();
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        q.setForwardOnly(true);
        if (!q.prepare(sql))
            fail(q.lastError(), sql);
        it = m_statements.insert(sql, q);
    }
    QSqlQuery& q = it.value();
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

int Db::exec(const QString& sql, const QVariantList& binds) {
    QSqlQuery& q = cached(sql, binds);
    const int affected = q.numRowsAffected();
    q.finish();
    return affected;
}

QVariant Db::scalar(const QString& sql, const QVariantList& binds) {
    QSqlQuery& q = cached(sql, binds);
    QVariant v;
    if (q.next())
        v = q.value(0);
    q.finish();
    return v;
}

bool Db::exists(const QString& sql, const QVariantList& binds) {
    QSqlQuery& q = cached(sql, binds);
    const bool found = q.next();
    q.finish();
    return found;
}

QString Db::dateMark() const {
    return m_spec.kind == DbKind::Postgres ? QStringLiteral("CAST(? AS DATE)")
                                           : QStringLiteral("?");
}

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

void Db::runControl(const QString& sql) {
    QSqlQuery q(QSqlDatabase::database(m_name, false));
    if (!q.exec(sql))
        fail(q.lastError(), sql);
}

void Db::backoff(int attempt) {
    const int base = 5 * (1 << std::min(attempt, 6));
    QThread::msleep(base + QRandomGenerator::global()->bounded(base));
}

// ---------------------------------------------------------------------------------------------
// Transaction

Transaction::Transaction(Db& db)
    : m_db(db)
    , m_level(db.m_depth) {
    db.open();
    if (m_level == 0)
        db.runControl(db.kind() == DbKind::Sqlite ? QStringLiteral("BEGIN IMMEDIATE")
                                                  : QStringLiteral("BEGIN"));
    else
        db.runControl(QStringLiteral("SAVEPOINT sp%1").arg(m_level));
    ++db.m_depth;
}

void Transaction::commit() {
    if (m_done)
        return;
    if (m_level == 0)
        m_db.runControl(QStringLiteral("COMMIT"));
    else
        m_db.runControl(QStringLiteral("RELEASE SAVEPOINT sp%1").arg(m_level));
    m_done = true;
    m_db.m_depth = m_level;
}

Transaction::~Transaction() {
    if (m_done)
        return;
    m_db.m_depth = m_level;
    try {
        if (m_level == 0) {
            m_db.runControl(QStringLiteral("ROLLBACK"));
        } else {
            m_db.runControl(QStringLiteral("ROLLBACK TO SAVEPOINT sp%1").arg(m_level));
            m_db.runControl(QStringLiteral("RELEASE SAVEPOINT sp%1").arg(m_level));
        }
    } catch (const std::exception&) {
        // The connection is gone or the transaction already ended; nothing more to undo.
    }
}
