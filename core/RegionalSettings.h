#pragma once

#include <QChar>
#include <QLocale>
#include <QString>

// The workstation's short date format and decimal separator. The short date format is kept in
// zero-padded form ("dd/MM/yyyy", "MM/dd/yy", "yyyy.MM.dd"): two digits for day and month, two
// or four for the year, one separator character.
struct RegionalSettings {
    QString shortDateFormat = QStringLiteral("dd/MM/yyyy");
    QChar dateSeparator = QLatin1Char('/');
    QChar decimalSeparator = QLatin1Char('.');
    // Between groups of three digits of amounts on screen (a comma with a decimal point, a
    // space with a decimal comma, unless the locale says otherwise).
    QChar groupSeparator = QLatin1Char(',');

    // From the system locale; a locale without a numeric short date (the C locale) gives
    // dd/MM/yyyy.
    static RegionalSettings fromSystem();
    static RegionalSettings fromLocale(const QLocale& locale);
    // From a short date format written with d, M and y (any case for d and y; M for the month)
    // and a decimal separator, for tests and for configuration.
    static RegionalSettings make(const QString& shortDateFormat, QChar decimalSeparator);
};
