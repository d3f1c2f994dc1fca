/*
 * Turns a locale's or a given short date format into the fixed zero-padded form that
 * RegionalSettings keeps, and picks the decimal and group separators. normalise reads runs of one
 * letter, ignoring case, to learn the order of day, month and year, the year width and the first
 * separator. When normalise refuses a format, fromLocale and make keep the struct's default date
 * format and separator.
 */
#include "RegionalSettings.h"

namespace {

// Reads the order of day, month and year, the year width and the separator from a date format.
// Returns false when the format has no numeric day, month and year.
bool normalise(const QString& format, QString& normalised, QChar& separator) {
    QString order;
    int yearWidth = 0;
    QChar sep;
    for (int i = 0; i < format.size();) {
        const QChar c = format.at(i);
        const QChar u = c.toUpper();
        int run = 1;
        // Runs are counted case-insensitively, so "dd" and "DD" are one run. For example, "d/M/yy"
        // reads as D, '/', M, '/', YY, giving order DMY, width 2 and "dd/MM/yy".
        while (i + run < format.size() && format.at(i + run).toUpper() == u)
            ++run;
        if (u == QLatin1Char('D') || u == QLatin1Char('M') || u == QLatin1Char('Y')) {
            // "ddd", "dddd" or "MMM" are names rather than numbers, so the format is refused.
            if ((u == QLatin1Char('D') || u == QLatin1Char('M')) && run > 2)
                return false; // day or month names
            // A part seen twice in separate runs, as in "d/M/d", is refused.
            if (order.contains(u))
                return false;
            order += u;
            if (u == QLatin1Char('Y'))
                yearWidth = run >= 4 ? 4 : 2;
        } else if (sep.isNull() && !order.isEmpty() && !c.isLetter() && !c.isSpace()) {
            // Only the first non-letter, non-space character after a date part counts. In "yyyy.
            // MM. dd" the separator is '.', so the result is "yyyy.MM.dd".
            sep = c;
        }
        i += run;
    }
    // A format with no separator, such as "ddMMyyyy", is refused.
    if (order.size() != 3 || sep.isNull())
        return false;
    normalised.clear();
    for (QChar part : order) {
        if (!normalised.isEmpty())
            normalised += sep;
        if (part == QLatin1Char('D'))
            normalised += QStringLiteral("dd");
        else if (part == QLatin1Char('M'))
            normalised += QStringLiteral("MM");
        else
            normalised += yearWidth == 4 ? QStringLiteral("yyyy") : QStringLiteral("yy");
    }
    separator = sep;
    return true;
}

} // namespace

RegionalSettings RegionalSettings::fromSystem() {
    return fromLocale(QLocale::system());
}

RegionalSettings RegionalSettings::fromLocale(const QLocale& locale) {
    RegionalSettings r;
    QString fmt;
    QChar sep;
    if (normalise(locale.dateFormat(QLocale::ShortFormat), fmt, sep)) {
        r.shortDateFormat = fmt;
        r.dateSeparator = sep;
    }
    const QString point = locale.decimalPoint();
    // A decimal point longer than one character leaves the default '.'.
    if (point.size() == 1)
        r.decimalSeparator = point.at(0);
    const QString group = locale.groupSeparator();
    // The locale's group separator is used only if it is one character and differs from the
    // decimal separator. Otherwise it is a comma after a decimal point and a space after anything
    // else.
    r.groupSeparator =
        group.size() == 1 && group.at(0) != r.decimalSeparator
            ? group.at(0)
            : (r.decimalSeparator == QLatin1Char('.') ? QLatin1Char(',') : QLatin1Char(' '));
    return r;
}

RegionalSettings RegionalSettings::make(const QString& shortDateFormat, QChar decimalSeparator) {
    RegionalSettings r;
    QString fmt;
    QChar sep;
    if (normalise(shortDateFormat, fmt, sep)) {
        r.shortDateFormat = fmt;
        r.dateSeparator = sep;
    }
    r.decimalSeparator = decimalSeparator;
    // make takes no group separator, so it is derived: '.' gives ',' and ',' gives ' '.
    r.groupSeparator = decimalSeparator == QLatin1Char('.') ? QLatin1Char(',') : QLatin1Char(' ');
    return r;
}
