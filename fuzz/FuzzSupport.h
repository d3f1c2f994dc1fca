#pragma once

// What the fuzz targets share: a scratch folder for the readers that take a path, a context like
// a test's (no prompt, no waiting, the error log in the scratch folder), and a check that stops
// the run when a property does not hold (libFuzzer records it as a crash, the replay of the
// corpus as a failed test).

#include "core/AppContext.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fuzz {

// Inputs longer than this are not tried: the readers' files hold a few kilobytes.
constexpr size_t kMaxInput = 64 * 1024;

inline void require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "Property does not hold: %s\n", what);
        std::fflush(stderr);
        std::abort();
    }
}

inline QByteArray bytes(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// Qt's plugins (the SQLite driver) and a few services want an application object.
inline void initQt(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!QCoreApplication::instance()) {
        static int fallbackArgc = 1;
        static char name[] = "fuzz";
        static char* fallbackArgv[] = {name, nullptr};
        int* a = argc ? argc : &fallbackArgc;
        char** v = argv ? *argv : fallbackArgv;
        static QCoreApplication app(*a, v);
    }
}

// The folder where the files of one run are written; made once per process, emptied of the
// previous run's files by each target before it writes its own.
inline const QString& scratch() {
    static QTemporaryDir dir(QDir::temp().filePath(QStringLiteral("mercanto-fuzz-XXXXXX")));
    require(dir.isValid(), "scratch folder");
    static const QString path = dir.path();
    return path;
}

inline QString scratchFile(const QString& name) {
    return QDir(scratch()).filePath(name);
}

inline void writeFile(const QString& path, const QByteArray& content) {
    QFile f(path);
    require(f.open(QIODevice::WriteOnly | QIODevice::Truncate), "write a scratch file");
    require(f.write(content) == content.size(), "write a scratch file");
}

// A fresh context for one run: nothing carried over from the run before.
class RunContext {
public:
    RunContext() {
        AppContext::Options o;
        o.prompt = std::make_unique<ScriptedPrompt>();
        o.clock = std::make_unique<FixedClock>(QDateTime(QDate(2024, 12, 31), QTime(10, 30)));
        o.regional = RegionalSettings::make(QStringLiteral("dd/MM/yyyy"), QLatin1Char('.'));
        o.lastOperationFile = scratchFile(QStringLiteral("LastOperation.ini"));
        o.sleep = [](int) {};
        o.reportOutput.mode = ReportOutput::Mode::Off;
        m_ctx = std::make_unique<AppContext>(std::move(o));
        m_ctx->values().WorkingFolder = scratch();
        QFile::remove(scratchFile(ErrorLog::fileName()));
    }
    ~RunContext() { QFile::remove(scratchFile(ErrorLog::fileName())); }
    AppContext& operator*() { return *m_ctx; }

private:
    std::unique_ptr<AppContext> m_ctx;
};

} // namespace fuzz
