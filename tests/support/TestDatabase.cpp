/*
 * Chooses which backends a case runs on, creates and removes one database per TestDatabase, and
 * reads query plans. On PostgreSQL the database is a schema with a random name, created and later
 * dropped through a separate admin connection built from MERCANTO_TEST_PG. When tables are asked
 * for, they are created through a connection on the new spec. planOf turns a statement with its
 * literals into the plan text of either engine.
 */
#include "TestDatabase.h"

#include "data/Schema.h"

#include <QDir>
#include <QRandomGenerator>

#include <cstdlib>

std::vector<Backend> allBackends() {
    return {Backend::Sqlite, Backend::Postgres};
}

std::string backendName(const ::testing::TestParamInfo<Backend>& info) {
    return info.param == Backend::Sqlite ? "Sqlite" : "Postgres";
}

// Without a server: a non-fatal failure when MERCANTO_REQUIRE_PG is set, otherwise an info line.
// The result is false in both cases.
bool backendAvailable(Backend backend) {
    if (backend == Backend::Sqlite || std::getenv("MERCANTO_TEST_PG"))
        return true;
    if (std::getenv("MERCANTO_REQUIRE_PG")) {
        ADD_FAILURE() << "MERCANTO_REQUIRE_PG is set but MERCANTO_TEST_PG is not";
        return false;
    }
    GTEST_LOG_(INFO) << "MERCANTO_TEST_PG not set: PostgreSQL case skipped";
    return false;
}

namespace {

ConnectionSpec adminSpec() {
    return ConnectionSpec::fromKeywords(QString::fromLocal8Bit(std::getenv("MERCANTO_TEST_PG")));
}

} // namespace

TestDatabase::TestDatabase(Backend backend, bool withSchema)
    : m_backend(backend) {
    if (backend == Backend::Sqlite) {
        m_spec.kind = DbKind::Sqlite;
        m_spec.path = QDir(m_dir.path()).filePath(QStringLiteral("mercanto.db"));
        QFile file(m_spec.path);
        file.open(QIODevice::WriteOnly); // an empty file is an empty SQLite database
    } else {
        m_spec = adminSpec();
        // A random 64-bit number written in base 36 keeps runs apart. Its digits and lowercase
        // letters after "t_" form an unquoted identifier.
        m_spec.schema = QStringLiteral("t_%1").arg(QRandomGenerator::global()->generate64(), 0, 36);
        Db admin(adminSpec());
        admin.exec(QStringLiteral("CREATE SCHEMA %1").arg(m_spec.schema));
    }
    if (withSchema) {
        Db db(m_spec);
        Schema::create(db, Schema::mainStatements(db.kind()));
    }
}

TestDatabase::~TestDatabase() {
    if (m_backend == Backend::Postgres) {
        // Errors are swallowed, since an exception leaving a destructor would end the program.
        try {
            Db admin(adminSpec());
            admin.exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(m_spec.schema));
        } catch (const std::exception&) {
        }
    }
}

std::shared_ptr<Db> TestDatabase::connect() const {
    return std::make_shared<Db>(m_spec);
}

QString planOf(Db& db, const QString& sql, const QStringList& literals) {
    QString plan;
    QString text = sql;
    if (db.kind() == DbKind::Postgres) {
        // Placeholders become numbered parameters in order: "a = ? AND b = ?" becomes "a = $1 AND
        // b = $2".
        for (int n = 1; text.contains('?'); ++n)
            text.replace(text.indexOf('?'), 1, QStringLiteral("$%1").arg(n));
        db.exec("SET enable_seqscan = off");
        db.exec("SET plan_cache_mode = force_generic_plan");
        db.exec("PREPARE plan_of AS " + text);
        for (const QVariantList& r :
             db.rows("EXPLAIN EXECUTE plan_of (" + literals.join(", ") + ")"))
            plan += r.value(0).toString() + '\n';
        // The prepared statement and both settings are undone, so later statements on this
        // connection plan as usual.
        db.exec("DEALLOCATE plan_of");
        db.exec("RESET plan_cache_mode");
        db.exec("SET enable_seqscan = on");
    } else {
        // SQLite gets the literals put straight in, in order. Column 3 of EXPLAIN QUERY PLAN is
        // the detail text.
        for (const QString& literal : literals)
            text.replace(text.indexOf('?'), 1, literal);
        for (const QVariantList& r : db.rows("EXPLAIN QUERY PLAN " + text))
            plan += r.value(3).toString() + '\n';
    }
    return plan;
}
