// Start-up to a usable main window on the demo database: the context and the window created,
// shown, the database opened by the posted click and the lists filled. Measured in the same run
// against the window alone (created and shown, database not yet open) and a bare Qt main window.
#include "app/MainForm.h"
#include "core/AppContext.h"
#include "support/RatioReporter.h"
#include "tools/WorkingFolder.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

// Runs the event loop until the window's pay-mode list is filled (the database is open).
bool waitUntilUsable(TMainForm& window) {
    // findChild gives null when no combo box has that object name; the loop then never runs and
    // the function returns false, so a renamed widget shows up as an error rather than as a hang.
    auto* payModes = window.findChild<QComboBox*>(QStringLiteral("CbPayMode"));
    QElapsedTimer timer;
    timer.start();
    // The window's list is filled by queued events, so they must be processed here; the 10,000 ms
    // cap ends a run whose list never fills.
    while (payModes && payModes->count() == 0 && timer.elapsed() < 10000)
        QApplication::processEvents();
    // The count is checked again rather than the timer, so a list filled on the last pass still
    // counts as usable.
    return payModes && payModes->count() > 0;
}

// Folder and edition are captured by value because the lambda runs later, inside
// RunSpecifiedBenchmarks, after this function has returned.
void registerAll(const QString& folder, Edition edition, const char* name) {
    benchmark::RegisterBenchmark(name,
                                 [folder, edition](benchmark::State& state) {
                                     // The current directory is set to the prepared folder for
                                     // this benchmark only and restored after the loop, so the
                                     // benchmarks registered after it still run from the original
                                     // directory.
                                     const QString previous = QDir::currentPath();
                                     QDir::setCurrent(folder);
                                     for (auto _ : state) {
                                         // A new context and window are built in each iteration,
                                         // and both are destroyed at the end of the loop body, so
                                         // each iteration times a whole start-up including the
                                         // tear-down.
                                         AppContext::Options o;
                                         o.edition = edition;
                                         o.prompt = std::make_unique<ScriptedPrompt>();
                                         o.lastOperationFile =
                                             QDir(folder).filePath(QStringLiteral("last.ini"));
                                         AppContext ctx(std::move(o));
                                         TMainForm window(ctx);
                                         // Every benchmark here uses the same 1280x800 size, so
                                         // the windows they compare are laid out alike.
                                         window.resize(1280, 800);
                                         window.show();
                                         // On failure the run is marked as an error and the loop
                                         // is left at once, and the directory is still restored
                                         // below.
                                         if (!waitUntilUsable(window)) {
                                             state.SkipWithError("the database did not open");
                                             break;
                                         }
                                     }
                                     QDir::setCurrent(previous);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->MinTime(3);
}

} // namespace

int main(int argc, char** argv) {
    // The platform is fixed when QApplication is constructed, so the variable has to be set before
    // that; a value already set by the caller is kept.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    // The temporary folder lives until main returns, after every benchmark has run.
    QTemporaryDir dir;
    WorkingFolder::Options options;
    options.folder = dir.path();
    // The folder is prepared once here and shared by every benchmark below.
    WorkingFolder::create(options);

    benchmark::RegisterBenchmark("BareMainWindow",
                                 [](benchmark::State& state) {
                                     for (auto _ : state) {
                                         // One processEvents after show lets the shown window be
                                         // handled, so this baseline does the same
                                         // create-show-process work as the others.
                                         QMainWindow window;
                                         window.resize(1280, 800);
                                         window.show();
                                         QApplication::processEvents();
                                     }
                                 })
        ->Unit(benchmark::kMillisecond)
        ->MinTime(3);
    // The window alone: created and shown, before the posted click opens the database.
    const QString folder = dir.path();
    benchmark::RegisterBenchmark("MercantoWindowOnly",
                                 [folder](benchmark::State& state) {
                                     const QString previous = QDir::currentPath();
                                     QDir::setCurrent(folder);
                                     for (auto _ : state) {
                                         AppContext::Options o;
                                         o.prompt = std::make_unique<ScriptedPrompt>();
                                         AppContext ctx(std::move(o));
                                         TMainForm window(ctx);
                                         window.resize(1280, 800);
                                         window.show();
                                     }
                                     QDir::setCurrent(previous);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->MinTime(3);
    // Both editions start in the same prepared folder.
    registerAll(dir.path(), Edition::Mercanto, "MercantoStartup/demo");
    registerAll(dir.path(), Edition::Tillane, "TillaneStartup/demo");

    // Flags such as a benchmark filter are parsed only after every benchmark is registered.
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The names must match the ones the library reports, which include the /min_time:3.000 suffix
    // that MinTime(3) adds; a different MinTime would change the names, and these ratios would no
    // longer find their runs.
    reporter.printRatios({
        {"Mercanto start-up to a usable window / the window alone, database not yet open",
         "MercantoStartup/demo/min_time:3.000", "MercantoWindowOnly/min_time:3.000", false},
        {"Mercanto start-up to a usable window / bare main window (time)",
         "MercantoStartup/demo/min_time:3.000", "BareMainWindow/min_time:3.000", false},
        {"Tillane start-up to a usable window / bare main window (time)",
         "TillaneStartup/demo/min_time:3.000", "BareMainWindow/min_time:3.000", false},
    });
    benchmark::Shutdown();
    return 0;
}
