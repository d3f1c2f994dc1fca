/*
 * Creates a throwaway benchmark database. For SQLite it is an empty file in the object's temporary
 * folder. For PostgreSQL it is a randomly named schema, created over an admin connection built
 * from MERCANTO_BENCH_PG. Either way the main schema statements are then run through a fresh
 * connection. The destructor drops the PostgreSQL schema with everything in it and swallows any
 * error.
 */
#include "BenchDatabase.h"

#include "data/Schema.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <cstdlib>

namespace {
ConnectionSpec adminSpec() {
    return ConnectionSpec::fromKeywords(QString::fromLocal8Bit(std::getenv("MERCANTO_BENCH_PG")));
}
} // namespace

bool BenchDatabase::postgresAvailable() {
    return std::getenv("MERCANTO_BENCH_PG") != nullptr;
}

BenchDatabase::BenchDatabase(DbKind kind) {
    if (kind == DbKind::Sqlite) {
        m_spec.kind = DbKind::Sqlite;
        m_spec.path = QDir(m_dir.path()).filePath(QStringLiteral("bench.db"));
        // Opening for writing creates the empty file before the first connection reaches it.
        QFile(m_spec.path).open(QIODevice::WriteOnly);
    } else {
        m_spec = adminSpec();
        // The name is "b_" plus a random 64-bit number in base 36, so runs sharing one server are
        // unlikely to pick the same schema.
        m_spec.schema = QStringLiteral("b_%1").arg(QRandomGenerator::global()->generate64(), 0, 36);
        Db admin(adminSpec());
        admin.exec(QStringLiteral("CREATE SCHEMA %1").arg(m_spec.schema));
    }
    Db db(m_spec);
    Schema::create(db, Schema::mainStatements(kind));
}

BenchDatabase::~BenchDatabase() {
    if (m_spec.kind == DbKind::Postgres) {
        try {
            Db admin(adminSpec());
            admin.exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(m_spec.schema));
        } catch (const std::exception&) {
        }
    }
}
