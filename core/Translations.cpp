/*
 * Chooses the user-interface language and installs translators from the ":/translations"
 * resources, along with Qt's own base translations. languageOf keeps only the lowercase language
 * part of a locale name, so " fr_FR " gives "fr" and "pt-BR" gives "pt".
 */
#include "Translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

const char kResourceFolder[] = ":/translations";

QString languageOf(const QString& name) {
    return name.trimmed().section(QLatin1Char('_'), 0, 0).section(QLatin1Char('-'), 0, 0).toLower();
}

} // namespace

// A non-empty setting wins, and the system locale is used only when the setting yields nothing.
QString Translations::chooseLanguage(const QString& setting, const QLocale& system) {
    const QString configured = languageOf(setting);
    if (!configured.isEmpty())
        return configured;
    return languageOf(system.name());
}

QStringList Translations::available() {
    QStringList languages;
    const QStringList files =
        QDir(QLatin1String(kResourceFolder)).entryList({QStringLiteral("mercanto_*.qm")});
    for (const QString& file : files)
        languages << file.mid(9, file.size() - 9 - 3);
    return languages;
}

bool Translations::install(QCoreApplication& app, const QString& language) {
    const QString lang = languageOf(language);
    // English and the C locale need no translator and count as success.
    if (lang.isEmpty() || lang == QLatin1String("en") || lang == QLatin1String("c"))
        return true;
    // The translator is parented to the application, so it lives as long as the application does.
    auto* own = new QTranslator(&app);
    // Only a missing program translation fails; a missing Qt base translation still returns true.
    if (!own->load(QStringLiteral("mercanto_%1").arg(lang), QLatin1String(kResourceFolder))) {
        delete own;
        return false;
    }
    QCoreApplication::installTranslator(own);
    auto* qt = new QTranslator(&app);
    if (qt->load(QStringLiteral("qtbase_%1").arg(lang),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    else
        delete qt;
    return true;
}
