#pragma once

#include "data/Db.h"
#include "data/Schema.h"

#include <QRandomGenerator>

#include <memory>

// A database the configuration files can name: the test's SQLite file, or on PostgreSQL a
// database of its own (the test schema cannot be named in a configuration entry), dropped at
// the end.
class ConfiguredDatabase {
public:
    explicit ConfiguredDatabase(const ConnectionSpec& test)
        : m_admin(test)
        , m_spec(test) {
        m_admin.schema.clear();
        if (test.kind == DbKind::Postgres) {
            m_spec.schema.clear();
            m_spec.database = QStringLiteral("mercanto_win_%1")
                                  .arg(QRandomGenerator::global()->generate64(), 0, 36);
            Db(m_admin).exec(QStringLiteral("CREATE DATABASE %1").arg(m_spec.database));
        }
        m_db = std::make_unique<Db>(m_spec);
        if (test.kind == DbKind::Postgres)
            Schema::create(*m_db, Schema::mainStatements(DbKind::Postgres));
    }
    ~ConfiguredDatabase() {
        m_db.reset();
        if (m_spec.kind == DbKind::Postgres) {
            try {
                Db(m_admin).exec(
                    QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(m_spec.database));
            } catch (const std::exception&) {
            }
        }
    }
    Db& db() { return *m_db; }
    const ConnectionSpec& spec() const { return m_spec; }

private:
    ConnectionSpec m_admin;
    ConnectionSpec m_spec;
    std::unique_ptr<Db> m_db;
};
