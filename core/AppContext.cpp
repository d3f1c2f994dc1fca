/*
 * Holds the shared program state and routes failures and messages through it. The constructor
 * fills each unset option with its default. guarded and guardedVoid hand every caught error to
 * reportFailure, which logs it and, for a database outage, warns the user through tellOutage. The
 * user sees messages through FrontPrompt, which holds plain messages back while any
 * DeferredMessages object is alive and shows them in order when the outermost one ends.
 * ReportOutput settles where documents go: its own mode first, then the environment variable, then
 * whether a screen exists.
 */
#include "AppContext.h"

#include <csignal>

#include "Messages.h"

#include <QGuiApplication>
#include <QSettings>
#include <QThread>

// Members initialise in declaration order, so m_log and m_formats are given a context whose
// prompt, clock, regional settings and kill point are already set.
AppContext::AppContext(Options options)
    : m_edition(options.edition)
    , m_prompt(options.prompt ? std::move(options.prompt) : std::make_unique<QtUserPrompt>())
    , m_clock(options.clock ? std::move(options.clock) : std::make_unique<SystemClock>())
    , m_regional(options.regional)
    , m_lastOperationFile(options.lastOperationFile)
    , m_sleep(options.sleep ? options.sleep : [](int ms) { QThread::msleep(ms); })
    , m_reportOutput(options.reportOutput)
    , m_killAt(options.killAt.isEmpty() ? qEnvironmentVariable("MERCANTO_KILL_AT") : options.killAt)
    , m_log(*this)
    , m_formats(*this) {}

AppContext::~AppContext() = default;

// An empty kill point never kills, and the name must match exactly. SIGKILL cannot be caught, so
// no destructor runs and nothing unsaved is written.
void AppContext::reached(const char* point) const {
    if (!m_killAt.isEmpty() && m_killAt == QLatin1String(point))
        ::raise(SIGKILL);
}

// The settings object is created on the first call and reused afterwards, so every caller shares
// one record.
QSettings& AppContext::lastOperationRecord() {
    if (!m_lastOperation) {
        m_lastOperation =
            m_lastOperationFile.isEmpty()
                ? std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                              QStringLiteral("Darnwick"),
                                              QStringLiteral("Mercanto"))
                : std::make_unique<QSettings>(m_lastOperationFile, QSettings::IniFormat);
    }
    return *m_lastOperation;
}

QString AppContext::editionName() const {
    return m_edition == Edition::Tillane ? QStringLiteral("Tillane") : QStringLiteral("Mercanto");
}

// Throwing rather than returning null means a call made inside guarded becomes a logged failure
// and returns the fail value.
Db& AppContext::db() {
    if (!m_db)
        throw Failure(QStringLiteral("The database connection is not configured"));
    return *m_db;
}

Db& AppContext::keld() {
    if (!m_keld)
        throw Failure(QStringLiteral("The operator stock database connection is not configured"));
    return *m_keld;
}

void AppContext::reportFailure(const QString& location, int number, const std::exception& e) {
    // A rerun failure is neither logged nor counted, so m_lastFailureOutage keeps the value from
    // the failure before it.
    if (auto* f = dynamic_cast<const Failure*>(&e); f && f->isRerun())
        return;
    m_log.WriteErrorLog(location, failureMessage(e), QStringLiteral("1.0"), number,
                        QStringLiteral("Standard"));
    const auto* failure = dynamic_cast<const Failure*>(&e);
    // Any exception other than a Failure clears the flag.
    m_lastFailureOutage = failure && failure->isOutage();
    if (m_lastFailureOutage)
        tellOutage(failure->outageSource());
}

// For example, suppose the list holds connection A, recorded at 5 successes. A failure from B
// finds A still at 5, so over is false and known is false, and B is added without a message. If A
// reaches 6 before the next failure, over becomes true, the list restarts and the message shows
// again.
void AppContext::tellOutage(const std::shared_ptr<const ConnectionHealth>& source) {
    // The outage already told goes on while none of its connections has succeeded since; a
    // connection that is gone no longer counts.
    bool over = true;
    bool known = false;
    for (const ToldOutage& told : m_outageTold) {
        const auto health = told.source.lock();
        if (!health)
            continue;
        if (health->successes() != told.successes) {
            over = true;
            break;
        }
        over = false;
        known = known || health == source;
    }
    // An empty list, or one whose connections have all gone, leaves over true, so the first outage
    // is always told.
    if (over) {
        m_outageTold.clear();
        known = false;
        prompt().message(Msg::text(Msg::DatabaseUnavailable));
    }
    if (!known)
        m_outageTold.push_back({source, source->successes()});
}

bool ReportOutput::off() const {
    if (mode != Mode::Auto)
        return mode == Mode::Off;
    // The comparison ignores case, so "OFF" also turns printing off.
    return qgetenv("MERCANTO_REPORT_OUTPUT").toLower() == "off";
}

bool ReportOutput::toPdf() const {
    Mode m = mode;
    if (m == Mode::Auto) {
        const QByteArray asked = qgetenv("MERCANTO_REPORT_OUTPUT").toLower();
        if (asked == "pdf")
            m = Mode::Pdf;
        else if (asked == "preview")
            m = Mode::Preview;
    }
    // An unset or unrecognised variable, including "off", leaves Auto and falls through to the
    // platform check.
    if (m != Mode::Auto)
        return m == Mode::Pdf;
    // Without a screen to show a preview on, the document goes to a file.
    const QString platform = QGuiApplication::platformName();
    // A plain QCoreApplication has no GUI, so it always writes PDF.
    return !qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ||
           platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

void AppContext::FrontPrompt::message(const QString& text) {
    if (depth > 0)
        held << text;
    else
        ctx.m_prompt->message(text);
}

// Questions are never held back, because the caller needs the answer at once.
bool AppContext::FrontPrompt::confirm(const QString& text, Buttons buttons) {
    return ctx.m_prompt->confirm(text, buttons);
}

AppContext::DeferredMessages::~DeferredMessages() {
    // Only the outermost deferral shows messages. An inner one just lowers the depth, leaving what
    // it held in the shared list.
    if (--m_ctx.m_front.depth > 0)
        return;
    // The list is emptied before showing, and messages go straight to the real prompt, so each one
    // is shown once and none is held again.
    const QStringList held = std::exchange(m_ctx.m_front.held, {});
    for (const QString& text : held)
        m_ctx.m_prompt->message(text);
}
