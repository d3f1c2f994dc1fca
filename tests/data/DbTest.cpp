/*
 * Exercises the database layer against each backend. It covers binding of texts and dates,
 * transactions nested as savepoints, statements sent together, whole-transaction reruns, error
 * recognition, unreachable databases, concurrent writers, and parsing of connection entries. Each
 * parameterised test starts from the DbTest fixture's database through db() and relies on its
 * tables starting empty. Tests that need separate connections take them from
 * tc().database().connect(). Transaction tests end by checking transactionDepth() is 0, so that no
 * case leaves a transaction open behind it.
 */
#include "support/TestContext.h"

#include <QtConcurrent>

namespace {

class DbLayerTest : public DbTest {};

TEST_P(DbLayerTest, TextsWithSpecialCharactersAreStoredIntact) {
    // Quotes, backslashes, SQL fragments, non-Latin letters and LIKE wildcards all go in as bound
    // values and must come back equal and match by = exactly.
    const QString texts[] = {
        QStringLiteral("O'Brien"),
        QStringLiteral("back\\slash"),
        QStringLiteral("a;DROP TABLE x;"),
        QString::fromUtf8("Zoë Ångström Ñandú 中文"),
        QStringLiteral("\"quoted\" -- comment"),
        QStringLiteral("%_ wildcards"),
    };
    // Codes are numbered from 1 so the second loop finds each text by the same counter.
    int i = 0;
    for (const QString& t : texts)
        db().exec("INSERT INTO Client (Code, ContNo, FirstName) VALUES (?, 'C1', ?)",
                  {QString::number(++i), t});
    i = 0;
    for (const QString& t : texts) {
        EXPECT_EQ(db().scalar("SELECT FirstName FROM Client WHERE Code = ?", {QString::number(++i)})
                      .toString(),
                  t);
        EXPECT_TRUE(db().exists("SELECT 1 FROM Client WHERE FirstName = ?", {t}));
    }
}

TEST_P(DbLayerTest, DatesAreBoundAndReadBackAsDates) {
    db().exec("INSERT INTO Holidays (HolidayDate, Description) VALUES (?, ?)",
              {QDate(2024, 12, 25), "Christmas"});
    // A date bound as a parameter must match the stored column both by equality and inside a
    // range.
    EXPECT_TRUE(db().exists("SELECT 1 FROM Holidays WHERE HolidayDate = ?", {QDate(2024, 12, 25)}));
    EXPECT_TRUE(db().exists("SELECT 1 FROM Holidays WHERE HolidayDate BETWEEN ? AND ?",
                            {QDate(2024, 12, 1), QDate(2024, 12, 31)}));
    // The column value, converted by Db::toDate, must equal the inserted date.
    EXPECT_EQ(Db::toDate(db().scalar("SELECT HolidayDate FROM Holidays")), QDate(2024, 12, 25));
}

TEST_P(DbLayerTest, TransactionsRollBackUnlessCommittedAndNestAsSavepoints) {
    // A throw out of the body rolls the insert back and reaches the caller.
    EXPECT_THROW(db().transaction([&] {
        db().exec("INSERT INTO Currency (CurCode) VALUES ('EUR')");
        throw Failure("abandon");
    }),
                 Failure);
    EXPECT_FALSE(db().exists("SELECT 1 FROM Currency"));

    db().transaction([&] {
        db().exec("INSERT INTO Currency (CurCode) VALUES ('EUR')");
        try {
            // The inner transaction fails on the duplicate EUR, so only its USD is undone and the
            // outer one goes on to add XAF, leaving EUR and XAF.
            db().transaction([&] {
                db().exec("INSERT INTO Currency (CurCode) VALUES ('USD')");
                db().exec("INSERT INTO Currency (CurCode) VALUES ('EUR')"); // refused
            });
        } catch (const DbError&) {
        }
        db().exec("INSERT INTO Currency (CurCode) VALUES ('XAF')");
    });
    QStringList codes;
    auto q = db().query("SELECT CurCode FROM Currency ORDER BY CurCode");
    while (q.next())
        codes << q.value(0).toString();
    EXPECT_EQ(codes, QStringList({"EUR", "XAF"}));
    EXPECT_EQ(db().transactionDepth(), 0);
}

// Changes sent together: each counts its own rows, each sees the rows as they were before them
// all (the insert copies the row the delete removes), one round trip on a server, and a refused
// one leaves nothing of the others.
TEST_P(DbLayerTest, ChangesSentTogetherCountTheirRowsAndStandOrFallTogether) {
    db().exec("INSERT INTO Currency (CurCode) VALUES ('EUR'), ('USD')");
    const QVector<Db::Change> changes{
        {"INSERT INTO Currency (CurCode) SELECT ? || CurCode FROM Currency", {"N"}},
        {"DELETE FROM Currency WHERE CurCode = ?", {"USD"}},
        {"UPDATE Currency SET CurCode = CurCode WHERE CurCode = ?", {"none"}}};
    // The INSERT sees EUR and USD and adds NEUR and NUSD (2), the DELETE removes USD (1), and the
    // UPDATE matches nothing (0).
    EXPECT_EQ(db().execTogether(changes), QVector<int>({2, 1, 0}));
    EXPECT_EQ(db().texts("SELECT CurCode FROM Currency ORDER BY CurCode", {}, "CurCode"),
              QStringList({"EUR", "NEUR", "NUSD"}));
    db().exec("DELETE FROM Currency WHERE CurCode LIKE 'N%'");
    const quint64 before = db().statementsSent();
    // After removing the N rows only EUR is left, so the counts are 1, 0, 0.
    EXPECT_EQ(db().execTogether(changes), QVector<int>({1, 0, 0}));
    if (db().kind() == DbKind::Postgres) {
        // On PostgreSQL the three changes must cost a single statement sent.
        EXPECT_EQ(db().statementsSent() - before, 1u);
    }

    try {
        // GBP alone would be accepted, but the EUR duplicate fails the batch, so GBP must not
        // remain.
        db().execTogether({{"INSERT INTO Currency (CurCode) VALUES (?)", {"GBP"}},
                           {"INSERT INTO Currency (CurCode) VALUES (?)", {"EUR"}}});
        FAIL() << "duplicate accepted";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.isUniqueViolation());
    }
    EXPECT_FALSE(db().exists("SELECT 1 FROM Currency WHERE CurCode = ?", {"GBP"}));
    EXPECT_EQ(db().transactionDepth(), 0);
}

// A whole transaction sets no savepoints; when a part gives up and its caller carries on, the
// unit is run again with them, and ends as a plain transaction would: the part alone undone.
TEST_P(DbLayerTest, AWholeTransactionEndsAsATransactionWouldWhenAPartGivesUp) {
    // A part is an inner transaction whose caller swallows the Failure and carries on.
    const auto part = [&](const char* code, bool giveUp) {
        try {
            db().transaction([&] {
                db().exec("INSERT INTO Currency (CurCode) VALUES (?)", {code});
                if (giveUp)
                    throw Failure("part abandoned");
            });
        } catch (const Failure&) {
        }
    };
    const auto codes = [&] {
        QStringList read;
        for (const QVariantList& r : db().rows("SELECT CurCode FROM Currency ORDER BY CurCode"))
            read << r.value(0).toString();
        return read;
    };
    int runs = 0;
    // USD's part gives up, so the unit runs a second time and ends with EUR and XAF, USD alone
    // missing.
    db().wholeTransaction([&] {
        ++runs;
        part("EUR", false);
        part("USD", true);
        db().exec("INSERT INTO Currency (CurCode) VALUES ('XAF')");
    });
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(codes(), QStringList({"EUR", "XAF"}));
    EXPECT_EQ(db().transactionDepth(), 0);

    runs = 0;
    // With no part giving up the unit runs once.
    db().wholeTransaction([&] {
        ++runs;
        part("GBP", false);
    });
    EXPECT_EQ(runs, 1);
    // A throw out of the unit itself undoes all of it, JPY included, and reaches the caller.
    EXPECT_THROW(db().wholeTransaction([&] {
        part("JPY", false);
        throw Failure("unit abandoned");
    }),
                 Failure);
    // A part refused by the database, its caller carrying on: on a server every later statement
    // of the unit fails until it is run again.
    runs = 0;
    db().wholeTransaction([&] {
        ++runs;
        try {
            // The duplicate EUR is refused; after the rerun CHF is saved beside the rows of the
            // earlier units.
            db().transaction([&] { db().exec("INSERT INTO Currency (CurCode) VALUES ('EUR')"); });
        } catch (const DbError&) {
        }
        db().exec("INSERT INTO Currency (CurCode) VALUES ('CHF')");
    });
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(codes(), QStringList({"CHF", "EUR", "GBP", "XAF"}));
    EXPECT_EQ(db().row("SELECT CurCode FROM Currency WHERE CurCode = ?", {"GBP"}).value(0), "GBP");
    EXPECT_TRUE(db().row("SELECT CurCode FROM Currency WHERE CurCode = ?", {"JPY"}).isEmpty());
}

// A deadlock reported to a part whose caller carries on (a numbering function answering -1, a
// payment answering false) still ends the attempt: the whole unit runs again, and nothing of the
// first attempt is committed.
TEST_P(DbLayerTest, ADeadlockSwallowedByAPartRunsTheWholeUnitAgain) {
    if (db().kind() != DbKind::Postgres)
        GTEST_SKIP() << "deadlocks are reported by the server";
    int runs = 0;
    db().transaction([&] {
        ++runs;
        db().exec("INSERT INTO Currency (CurCode) VALUES (?)", {QStringLiteral("R%1").arg(runs)});
        if (runs == 1) {
            try {
                // Raises SQLSTATE 40P01 by hand; the part swallows it, yet the transaction runs
                // again and R1 from the first run is not kept.
                db().exec("DO $$ BEGIN RAISE EXCEPTION 'deadlock detected' USING ERRCODE = "
                          "'40P01'; END $$");
            } catch (const DbError&) {
            }
        }
    });
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(db().row("SELECT CurCode FROM Currency WHERE CurCode = 'R1'").isEmpty());
    EXPECT_EQ(db().row("SELECT CurCode FROM Currency WHERE CurCode = 'R2'").value(0), "R2");
    EXPECT_EQ(db().transactionDepth(), 0);
}

TEST_P(DbLayerTest, ADuplicateKeyIsRecognisedWhateverTheDatabase) {
    db().exec("INSERT INTO Currency (CurCode) VALUES ('EUR')");
    try {
        db().exec("INSERT INTO Currency (CurCode) VALUES (?)", {"EUR"});
        FAIL() << "duplicate accepted";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.isUniqueViolation());
        EXPECT_TRUE(e.message().contains("Primary or Unique Key", Qt::CaseInsensitive));
        // A duplicate key must be told apart from a general database error.
        EXPECT_FALSE(ctx().log().IsDatabaseError(e.message())) << e.message().toStdString();
    }
}

TEST_P(DbLayerTest, AnUnreachableDatabaseFailsEachUseWithAClearMessage) {
    // A file or port with nothing behind it; each of two attempts must fail as a connection error
    // with a message.
    ConnectionSpec spec = tc().database().spec();
    if (spec.kind == DbKind::Sqlite)
        spec.path += ".missing";
    else
        spec.port = 1; // nothing listens there
    Db bad(spec);
    for (int i = 0; i < 2; ++i) {
        try {
            bad.scalar("SELECT 1");
            FAIL();
        } catch (const DbError& e) {
            EXPECT_EQ(e.kind(), DbError::Kind::Connection);
            EXPECT_FALSE(e.message().isEmpty());
        }
    }
    EXPECT_FALSE(QFile::exists(spec.path + ".missing"));
}

// Two connections writing at once: the one that waits is not refused.
TEST_P(DbLayerTest, ConcurrentWriteTransactionsWaitForEachOther) {
    // Each worker has its own connection and counts rows before inserting in a transaction; codes
    // 1000+ and 2000+ never collide, so all 100 rows must arrive.
    auto work = [this](int base) {
        auto db = tc().database().connect();
        for (int i = 0; i < 50; ++i) {
            db->transaction([&] {
                const int n = db->scalar("SELECT COUNT(*) FROM Currency").toInt();
                db->exec("INSERT INTO Currency (CurCode, Description) VALUES (?, ?)",
                         {QString::number(base + i), QString::number(n)});
            });
        }
    };
    auto a = QtConcurrent::run(work, 1000);
    auto b = QtConcurrent::run(work, 2000);
    a.waitForFinished();
    b.waitForFinished();
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM Currency").toInt(), 100);
}

TEST(ConnectionSpecTest, EntriesNameSqliteOrPostgres) {
    struct {
        const char* driver;
        const char* name;
        DbKind kind;
        const char* host;
        int port;
        const char* database;
    } cases[] = {
        {"", "data/mercanto.db", DbKind::Sqlite, "", 0, ""},
        {"SQLite", "m.db", DbKind::Sqlite, "", 0, ""},
        {"PostgreSQL", "db.shop.lan:5433/mercanto", DbKind::Postgres, "db.shop.lan", 5433,
         "mercanto"},
        {"QPSQL", "mercanto", DbKind::Postgres, "127.0.0.1", 5432, "mercanto"},
        {"", "postgresql://10.0.0.5/shop", DbKind::Postgres, "10.0.0.5", 5432, "shop"},
        {"postgres", "host=h port=6000 dbname=d", DbKind::Postgres, "h", 6000, "d"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto s = ConnectionSpec::fromEntry(c.driver, c.name, "u", "p");
        EXPECT_EQ(s.kind, c.kind);
        if (c.kind == DbKind::Postgres) {
            EXPECT_EQ(s.host, c.host);
            EXPECT_EQ(s.port, c.port);
            EXPECT_EQ(s.database, c.database);
            EXPECT_EQ(s.user, "u");
        } else {
            EXPECT_EQ(s.path, c.name);
        }
    }
    // An unknown driver name throws Failure.
    EXPECT_THROW(ConnectionSpec::fromEntry("Oracle", "x", "", ""), Failure);
}

MERCANTO_BACKENDS(DbLayerTest);

} // namespace
