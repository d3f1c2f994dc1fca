#pragma once

#include "Clock.h"
#include "ErrorLog.h"
#include "Failure.h"
#include "ProgramValues.h"
#include "RegionalSettings.h"
#include "UserPrompt.h"
#include "ValueFormats.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class Db;
class QSettings;
class RefDataCache;
class QWidget;

enum class Edition { Mercanto, Tillane };

// Where printed documents go: the preview window on a desktop, a PDF file in the documents
// folder without a display (or when asked: MERCANTO_REPORT_OUTPUT=pdf|preview). Off: nothing is
// printed (a till without a printer, load drivers and benchmarks; MERCANTO_REPORT_OUTPUT=off).
struct ReportOutput {
    enum class Mode { Auto, Preview, Pdf, Off };
    Mode mode = Mode::Auto;
    QString documentsFolder; // empty: "Documents" in the working folder
    bool toPdf() const;
    bool off() const;
};

// Everything the program shares: the edition, the program-wide values, the connections, the
// error log, the user prompts, the clock and the regional settings. Built once by main() (or by
// a test over its own database) and handed by reference to whatever needs it.
class AppContext {
public:
    struct Options {
        Edition edition = Edition::Mercanto;
        std::unique_ptr<UserPrompt> prompt; // defaults to message boxes
        std::unique_ptr<Clock> clock;       // defaults to the system clock
        RegionalSettings regional = RegionalSettings::fromSystem();
        // File of the last-operation record; empty means the platform's per-user settings.
        QString lastOperationFile;
        // How the retry loops wait; tests replace it so that they do not sleep.
        std::function<void(int ms)> sleep;
        ReportOutput reportOutput;
        // A named point at which the process kills itself (SIGKILL), for the crash tests; empty
        // takes MERCANTO_KILL_AT from the environment, which is normally unset.
        QString killAt;
    };

    explicit AppContext(Options options);
    ~AppContext();
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    Edition edition() const { return m_edition; }
    bool isTillane() const { return m_edition == Edition::Tillane; }
    QString editionName() const;

    ProgramValues& values() { return m_values; }
    const ProgramValues& values() const { return m_values; }
    ConnectionEntries& connections() { return m_connections; }

    ErrorLog& log() { return m_log; }
    ValueFormats& formats() { return m_formats; }
    UserPrompt& prompt() { return m_front; }
    // While a database transaction holds locks, plain messages are held back and shown when the
    // last deferral ends (questions are still asked at once).
    class [[nodiscard]] DeferredMessages {
    public:
        explicit DeferredMessages(AppContext& ctx)
            : m_ctx(ctx)
            , m_from(ctx.m_front.held.size()) {
            ++m_ctx.m_front.depth;
        }
        ~DeferredMessages();
        // At the start of each attempt of a unit of work run again: what the attempt before
        // held back belongs to work that was undone, and is not shown.
        void startAttempt() {
            while (m_ctx.m_front.held.size() > m_from)
                m_ctx.m_front.held.removeLast();
        }
        DeferredMessages(const DeferredMessages&) = delete;
        DeferredMessages& operator=(const DeferredMessages&) = delete;

    private:
        AppContext& m_ctx;
        qsizetype m_from; // the messages held before this deferral
    };
    Clock& clock() { return *m_clock; }
    const RegionalSettings& regional() const { return m_regional; }
    void setRegional(const RegionalSettings& r) { m_regional = r; }
    const QString& lastOperationFile() const { return m_lastOperationFile; }
    // The last-operation record: group "LastOperation" of the settings of organisation
    // "Darnwick", application "Mercanto" (on Windows the registry key
    // Software\Darnwick\Mercanto\LastOperation), or the file given in the options. Qt writes it
    // out when the event loop is idle and when the context goes.
    QSettings& lastOperationRecord();
    void sleep(int ms) const { m_sleep(ms); }
    ReportOutput& reportOutput() { return m_reportOutput; }
    // Marks a named point of a unit of work ("after-head", "before-commit", ...); the process
    // dies there, as in a power cut, when it was told to.
    void reached(const char* point) const;
    // Windows call this when they open; the program installs how the login's rights apply
    // (nothing happens until it does).
    void applyWindowRights(QWidget* window) const {
        if (m_windowRights)
            m_windowRights(window);
    }
    void setWindowRights(std::function<void(QWidget*)> apply) { m_windowRights = std::move(apply); }

    // The main database. Throws a Failure when no database has been configured.
    Db& db();
    bool hasDb() const { return m_db != nullptr; }
    void setDb(std::shared_ptr<Db> db) { m_db = std::move(db); }
    // The till build's second connection to the main database, for the reference-data download.
    Db& posDb() { return m_pos ? *m_pos : db(); }
    void setPosDb(std::shared_ptr<Db> db) { m_pos = std::move(db); }
    // The till build's reference-data cache; null in the full build.
    RefDataCache* posCache() const { return m_posCache.get(); }
    void setPosCache(std::shared_ptr<RefDataCache> cache) { m_posCache = std::move(cache); }
    // The operator's stock database (absent in the till build).
    Db& keld();
    bool hasKeld() const { return m_keld != nullptr; }
    void setKeld(std::shared_ptr<Db> db) { m_keld = std::move(db); }

    // The failure contract of the business functions: run fn; on any error write one line to
    // the error log (location, message, "1.0", number, "Standard") and return failValue.
    template <class T, class F> T guarded(const QString& location, int number, T failValue, F&& fn);
    // The same for functions without a result: true when fn ran to its end.
    template <class F> bool guardedVoid(const QString& location, int number, F&& fn);
    // Writes the log line for a caught error; used by the two helpers above. A database outage
    // (Failure::isOutage) is also told to the user, once: the message shows the first time, and
    // again only after one of the failing connections has run a call successfully since.
    void reportFailure(const QString& location, int number, const std::exception& e);
    // Whether the failure last reported was an outage, which the user has been told of.
    bool lastFailureWasOutage() const { return m_lastFailureOutage; }

private:
    void tellOutage(const std::shared_ptr<const ConnectionHealth>& source);

    // Forwards to the real prompt, holding plain messages back during a deferral.
    struct FrontPrompt : UserPrompt {
        explicit FrontPrompt(AppContext& c)
            : ctx(c) {}
        void message(const QString& text) override;
        bool confirm(const QString& text, Buttons buttons) override;
        AppContext& ctx;
        int depth = 0;
        QStringList held;
    };

    Edition m_edition;
    ProgramValues m_values;
    ConnectionEntries m_connections;
    std::unique_ptr<UserPrompt> m_prompt;
    FrontPrompt m_front{*this};
    std::unique_ptr<Clock> m_clock;
    RegionalSettings m_regional;
    QString m_lastOperationFile;
    std::function<void(int)> m_sleep;
    std::unique_ptr<QSettings> m_lastOperation;
    ReportOutput m_reportOutput;
    QString m_killAt;
    std::function<void(QWidget*)> m_windowRights;
    ErrorLog m_log;
    ValueFormats m_formats;
    std::shared_ptr<Db> m_db;
    std::shared_ptr<Db> m_keld;
    std::shared_ptr<Db> m_pos;
    std::shared_ptr<RefDataCache> m_posCache;
    // The connections of the outage last told to the user, each with its count of successful
    // calls at that time.
    struct ToldOutage {
        std::weak_ptr<const ConnectionHealth> source;
        quint64 successes = 0;
    };
    std::vector<ToldOutage> m_outageTold;
    bool m_lastFailureOutage = false;
};

template <class T, class F>
T AppContext::guarded(const QString& location, int number, T failValue, F&& fn) {
    try {
        return fn();
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        reportFailure(location, number, e);
        return failValue;
    }
}

template <class F> bool AppContext::guardedVoid(const QString& location, int number, F&& fn) {
    try {
        fn();
        return true;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        reportFailure(location, number, e);
        return false;
    }
}
