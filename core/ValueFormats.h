#pragma once

#include <QDate>
#include <QString>
#include <QTime>

class AppContext;

// Conversions between the workstation's regional formats and the neutral formats: dates as
// four-digit year "/" month "/" day, times as hh:mm:ss, numbers with "." as decimal separator.
class ValueFormats {
public:
    struct YearMonthDayPos {
        int YearPos = 0;
        int MonthPos = 0;
        int DayPos = 0;
    };

    explicit ValueFormats(AppContext& ctx)
        : m_ctx(ctx) {}

    QString GetStoreTimeStr(const QTime& Time);
    static QString ZeroPadIntStr(qint64 Value, int Width);
    QString FloatToFixedStr(int Digits, double Value) const;
    QString FloatToISOStr(double Value);
    QString LocalFloatStrToISOStr(const QString& Text);
    YearMonthDayPos GetYearMonthDayPos() const;
    QString LocalDateStrToISODateStr(const QString& LocalDate);
    QString DateToISOStr(const QDate& Date);
    QString ISODateStrToLocalDateStr(const QString& ISODate);
    QDate getLocalDate(const QString& ISODate);

    // A date in the workstation's short date format.
    QString FormatShortDate(const QDate& date) const;

    // Pure helpers shared with the money and tax code.
    // Value rounded to 15 significant digits and then to Digits decimals, half away from zero,
    // as the fixed-point text shows it; "-0" never appears.
    static QString fixedText(double value, int digits, QChar decimalSeparator = QLatin1Char('.'));
    // An amount as the screens show it: fixedText with the digits of the integer part grouped
    // by three.
    static QString amountText(double value, int digits, QChar decimalSeparator,
                              QChar groupSeparator);
    // An amount typed with the workstation's separators (groups optional); false when it is not
    // a number.
    static bool parseAmount(const QString& text, QChar decimalSeparator, QChar groupSeparator,
                            double& value);
    // fixedText read back as a number.
    static double roundTo(double value, int digits);
    // General notation with up to 15 significant digits and a point; empty for NaN or infinity.
    static QString generalText(double value);
    // A text as a column of that many characters keeps it: cut after the last whole character
    // that fits (a character of two UTF-16 units is never split), without the half character a
    // field limited in UTF-16 units may have left.
    static QString columnText(const QString& text, int characters);

private:
    AppContext& m_ctx;
};
