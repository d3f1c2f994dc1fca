#pragma once

#include "TestDatabase.h"
#include "core/AppContext.h"

#include <QTemporaryDir>

// A context for one test: its own database, working folder, scripted prompt, pinned clock and
// regional settings dd/MM/yyyy with a point. Waits are counted, never slept.
class TestContext {
public:
    explicit TestContext(Backend backend, Edition edition = Edition::Mercanto,
                         bool withSchema = true);
    // A context without a database.
    explicit TestContext(Edition edition = Edition::Mercanto);

    AppContext& ctx() { return *m_ctx; }
    Db& db() { return m_ctx->db(); }
    TestDatabase& database() { return *m_database; }
    ScriptedPrompt& prompt() { return *m_prompt; }
    FixedClock& clock() { return *m_clock; }
    QString folder() const { return m_dir.path(); }
    int waitedMs() const { return m_waitedMs; }
    // The lines of MsgLog.txt.
    QStringList logLines() const;

    // Another till on the same database: its own context and connection, made in the thread
    // that uses it, sharing the working folder.
    class Detached {
    public:
        explicit Detached(TestContext& parent, const QString& lastOperationFile = {});
        // Another till of the given edition.
        Detached(TestContext& parent, Edition edition);
        AppContext& ctx() { return *m_ctx; }

    private:
        void build(TestContext& parent, Edition edition, const QString& lastOperationFile);
        std::unique_ptr<AppContext> m_ctx;
    };

private:
    void build(Edition edition);
    QTemporaryDir m_dir;
    std::unique_ptr<TestDatabase> m_database;
    ScriptedPrompt* m_prompt = nullptr;
    FixedClock* m_clock = nullptr;
    int m_waitedMs = 0;
    std::unique_ptr<AppContext> m_ctx;
};

// Base of the tests that run on both databases.
class DbTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        if (!backendAvailable(GetParam()))
            GTEST_SKIP();
        m_tc = std::make_unique<TestContext>(GetParam());
    }
    AppContext& ctx() { return m_tc->ctx(); }
    Db& db() { return m_tc->db(); }
    TestContext& tc() { return *m_tc; }

private:
    std::unique_ptr<TestContext> m_tc;
};
