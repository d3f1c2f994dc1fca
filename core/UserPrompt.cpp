/*
 * Shows prompts as real Qt message boxes, each titled with the application name and parented to
 * the active window, after turning the string table's carriage returns into line feeds.
 */
#include "UserPrompt.h"

#include <QApplication>
#include <QMessageBox>

namespace {
// Texts of the string table may break lines with a lone carriage return.
QString displayed(QString text) {
    // CR LF pairs are replaced first; replacing lone CRs first would turn each pair into two line
    // breaks.
    return text.replace(QLatin1String("\r\n"), QLatin1String("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
}
} // namespace

void QtUserPrompt::message(const QString& text) {
    QMessageBox::information(QApplication::activeWindow(), QApplication::applicationName(),
                             displayed(text));
}

bool QtUserPrompt::confirm(const QString& text, Buttons buttons) {
    // The negative button is also the default, so Enter answers No or Cancel; only an explicit Yes
    // returns true.
    const auto no = buttons == Buttons::YesNo ? QMessageBox::No : QMessageBox::Cancel;
    return QMessageBox::question(QApplication::activeWindow(), QApplication::applicationName(),
                                 displayed(text), QMessageBox::Yes | no, no) == QMessageBox::Yes;
}
