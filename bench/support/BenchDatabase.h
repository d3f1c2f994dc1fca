#pragma once

#include "data/Db.h"

#include <QTemporaryDir>

#include <memory>

// A fresh database with the schema for one benchmark run: an SQLite file, or a schema of its own
// in the PostgreSQL database named by MERCANTO_BENCH_PG (libpq keywords).
class BenchDatabase {
public:
    explicit BenchDatabase(DbKind kind);
    ~BenchDatabase();
    static bool postgresAvailable();
    std::shared_ptr<Db> connect() const { return std::make_shared<Db>(m_spec); }
    const ConnectionSpec& spec() const { return m_spec; }
    QString folder() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    ConnectionSpec m_spec;
};
