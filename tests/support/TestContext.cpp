/*
 * Gives each test its own AppContext: a temporary folder, a scripted prompt, a pinned clock, fixed
 * regional settings, a waiting function that only adds up milliseconds, and fixed session values.
 * With a backend it also owns a TestDatabase and attaches one connection to the context after
 * build. Detached builds a second context from a parent: the same clock, regional settings and
 * values, its own prompt, its own last-operation file and, when the parent has a database, its own
 * connection.
 */
#include "TestContext.h"

#include <QDir>
#include <QFile>

// m_dir is declared before m_database, so the folder exists before the database. The connection is
// set only after build has made m_ctx.
TestContext::TestContext(Backend backend, Edition edition, bool withSchema)
    : m_database(std::make_unique<TestDatabase>(backend, withSchema)) {
    build(edition);
    m_ctx->setDb(m_database->connect());
}

TestContext::TestContext(Edition edition) {
    build(edition);
}

void TestContext::build(Edition edition) {
    AppContext::Options o;
    o.edition = edition;
    // The raw pointer is taken before the unique_ptr is moved into the options, because afterwards
    // only the context holds it.
    auto prompt = std::make_unique<ScriptedPrompt>();
    m_prompt = prompt.get();
    o.prompt = std::move(prompt);
    auto clock = std::make_unique<FixedClock>(QDateTime(QDate(2024, 12, 31), QTime(10, 30, 0)));
    m_clock = clock.get();
    o.clock = std::move(clock);
    o.regional = RegionalSettings::make(QStringLiteral("dd/MM/yyyy"), QLatin1Char('.'));
    o.lastOperationFile = QDir(m_dir.path()).filePath(QStringLiteral("LastOperation.ini"));
    // Each wait only adds to the count: two waits of 500 ms make waitedMs() return 1000.
    o.sleep = [this](int ms) { m_waitedMs += ms; };
    m_ctx = std::make_unique<AppContext>(std::move(o));
    m_ctx->values().WorkingFolder = m_dir.path();
    m_ctx->values().LocalDataFolder = QDir(m_dir.path()).filePath(QStringLiteral("Data"));
    m_ctx->values().SessionDate = QDate(2024, 12, 31);
    m_ctx->values().CurrentUserLogin = QStringLiteral("QZK");
    m_ctx->values().CurrentUserGroup = QStringLiteral("ADMIN");
    m_ctx->values().CurrentBranch = QStringLiteral("DEF");
}

QStringList TestContext::logLines() const {
    QFile f(QDir(m_dir.path()).filePath(QStringLiteral("MsgLog.txt")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Lines end with CRLF, so the final line break leaves an empty last entry, and that entry is
    // dropped: "a\r\nb\r\n" gives ["a", "b"].
    QStringList lines = QString::fromLocal8Bit(f.readAll()).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

TestContext::Detached::Detached(TestContext& parent, const QString& lastOperationFile) {
    build(parent, parent.ctx().edition(), lastOperationFile);
}

TestContext::Detached::Detached(TestContext& parent, Edition edition) {
    build(parent, edition, {});
}

void TestContext::Detached::build(TestContext& parent, Edition edition,
                                  const QString& lastOperationFile) {
    AppContext::Options o;
    o.edition = edition;
    o.prompt = std::make_unique<ScriptedPrompt>();
    // The other till reads the same pinned clock.
    struct SameClock : Clock {
        // Holds a reference, so a Detached must not outlive its parent, and moving the parent's
        // clock moves this till's clock too.
        explicit SameClock(const Clock& c)
            : clock(c) {}
        QDateTime now() const override { return clock.now(); }
        const Clock& clock;
    };
    o.clock = std::make_unique<SameClock>(parent.clock());
    o.regional = parent.ctx().regional();
    // By default the second till keeps its last operation in its own file, in the parent's folder.
    o.lastOperationFile = lastOperationFile.isEmpty()
                              ? QDir(parent.folder()).filePath(QStringLiteral("LastOperation2.ini"))
                              : lastOperationFile;
    o.sleep = [](int) {};
    m_ctx = std::make_unique<AppContext>(std::move(o));
    // The copied values carry the parent's user, group, branch, folders and session date.
    m_ctx->values() = parent.ctx().values();
    if (parent.m_database)
        m_ctx->setDb(parent.m_database->connect());
}
