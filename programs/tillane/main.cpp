#include "app/MainForm.h"
#include "core/AppContext.h"
#include "core/ConfigFiles.h"
#include "core/Translations.h"

#include <QApplication>
#include <QScreen>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tillane"));

    AppContext::Options options;
    options.edition = Edition::Tillane;
    AppContext ctx(std::move(options));
    // The texts in the configured language (PathConfig.xml, element Language), else the
    // system's; stored values never change with it.
    Translations::install(app, Translations::chooseLanguage(ConfigFiles(ctx).GetLanguageSetting()));

    TMainForm mainForm(ctx);
    // The whole screen, also where no window manager maximizes it.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        mainForm.setGeometry(screen->availableGeometry());
    mainForm.showMaximized();
    return app.exec();
}
