#pragma once

#include "data/Db.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

enum class Backend { Sqlite, Postgres };

// Every data-touching test runs on both databases. PostgreSQL comes from MERCANTO_TEST_PG
// (libpq keywords); without it those cases are skipped, unless MERCANTO_REQUIRE_PG is set, which
// CI does, and then they fail.
std::vector<Backend> allBackends();
// Readable failure messages for Qt texts.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(Backend b, std::ostream* os) {
    *os << (b == Backend::Sqlite ? "SQLite" : "PostgreSQL");
}
std::string backendName(const ::testing::TestParamInfo<Backend>& info);
// Call first in SetUp: skips or fails a PostgreSQL case without a server. False means stop.
bool backendAvailable(Backend backend);

// A fresh database with the schema: an SQLite file in a temporary folder, or a schema of its own
// in the PostgreSQL test database. Removed when the object goes.
class TestDatabase {
public:
    explicit TestDatabase(Backend backend, bool withSchema = true);
    ~TestDatabase();

    Backend backend() const { return m_backend; }
    const ConnectionSpec& spec() const { return m_spec; }
    // A new connection of its own (for a second till, or another thread).
    std::shared_ptr<Db> connect() const;
    // A temporary folder that lives as long as the database.
    QString folder() const { return m_dir.path(); }

private:
    Backend m_backend;
    QTemporaryDir m_dir;
    ConnectionSpec m_spec;
};

// The plan the database makes for sql (its values as SQL literals, "'SIM'"): on PostgreSQL the
// one a statement kept prepared gets after a few runs, made for any values, with table reads
// turned off so that on a few rows the plan shows which index it can use.
QString planOf(Db& db, const QString& sql, const QStringList& literals);

#define MERCANTO_BACKENDS(Suite)                                                                   \
    INSTANTIATE_TEST_SUITE_P(Db, Suite, ::testing::ValuesIn(allBackends()), backendName)
