#include "app/MainForm.h"
#include "core/AppContext.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tillane"));

    AppContext::Options options;
    options.edition = Edition::Tillane;
    AppContext ctx(std::move(options));

    TMainForm mainForm(ctx);
    mainForm.showMaximized();
    return app.exec();
}
