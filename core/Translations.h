#pragma once

#include <QLocale>
#include <QString>

class QCoreApplication;

// The language the program speaks. Texts come from the string table in English; a translation
// (compiled into the program) replaces them on screen and on documents. Stored codes are never
// translated (core/StoredCodes.h).
class Translations {
public:
    // The configured language ("fr", "fr_FR", "en", …) when one is given, else the system's.
    // Only the language part counts: "fr_CM" speaks French.
    static QString chooseLanguage(const QString& setting,
                                  const QLocale& system = QLocale::system());
    // The languages the program has a translation for, besides English.
    static QStringList available();
    // Installs the program's texts in that language on the application, with Qt's own texts
    // (standard buttons) when the system has them. English needs nothing. The translators
    // belong to the application. False when the program has no translation for the language.
    static bool install(QCoreApplication& app, const QString& language);
};
