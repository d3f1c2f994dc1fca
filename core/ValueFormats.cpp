/*
 * Converts numbers, dates and times between the workstation's regional formats, taken from
 * m_ctx.regional(), and neutral text. Every number helper starts from toDecimal15, which lets
 * printf round the double to 15 significant digits, so fixedText, amountText, roundTo and
 * generalText all round a value the same way before working on its decimal digits as text. The
 * date converters cut and place year, month and day at fixed character positions that
 * GetYearMonthDayPos finds in the short date format. Methods that use the context run their work
 * inside m_ctx.guarded, labelled with kLoc and the method name.
 */
#include "ValueFormats.h"

#include "AppContext.h"
#include "Messages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Prefix of the location names passed to m_ctx.guarded and to the error log.
const QString kLoc = QStringLiteral("UUtils.");

// The value's 15 significant decimal digits and the decimal exponent of the first one:
// value = d1.d2...d15 * 10^exp.
struct Decimal15 {
    bool negative = false;
    QByteArray digits; // 15 digits
    int exp = 0;       // exponent of the first digit
};

// "%.14e" prints one digit before the point and fourteen after, already rounded; only the digits
// are kept, and the exponent is read after the 'e'. Example: -1234.5 prints as
// -1.23450000000000e+03, giving negative, digits 123450000000000 and exp 3.
Decimal15 toDecimal15(double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", value);
    Decimal15 d;
    const char* p = buf;
    if (*p == '-') {
        d.negative = true;
        ++p;
    }
    for (; *p && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9')
            d.digits += *p;
    }
    if (*p == 'e')
        d.exp = std::atoi(p + 1);
    return d;
}

} // namespace

QString ValueFormats::fixedText(double value, int digits, QChar decimalSeparator) {
    if (!std::isfinite(value))
        return {};
    if (digits < 0)
        digits = 0;
    Decimal15 d = toDecimal15(value);
    // Integer digits and fraction digits of the 15-digit value.
    QByteArray all = d.digits; // d1 d2 ... d15 with the point after position exp+1
    // pointPos counts the digits before the point, and the two branches pad with zeros so the
    // point falls inside all. Example: 0.00456 has exp -3, so pointPos is -2, three zeros are
    // prepended and pointPos becomes 1: 000456…
    int pointPos = d.exp + 1;  // number of digits before the point
    if (pointPos <= 0) {
        all.prepend(QByteArray(-pointPos + 1, '0'));
        pointPos = 1;
    } else if (pointPos > all.size()) {
        all.append(QByteArray(pointPos - all.size(), '0'));
    }
    // Keep pointPos + digits digits, rounding half away from zero on the next digit.
    const int keep = pointPos + digits;
    // More decimals than digits are left: the fraction is padded with zeros and nothing is
    // rounded.
    if (all.size() < keep)
        all.append(QByteArray(keep - all.size(), '0'));
    // The digits are those of the magnitude, so rounding up on the next digit is half away from
    // zero for both signs. Example: 9.996 to 2 decimals keeps 999, the next digit 6 rounds up, the
    // nines carry into 000, and the prepended 1 gives 10.00.
    bool roundUp = all.size() > keep && all.at(keep) >= '5';
    all.truncate(keep);
    if (roundUp) {
        int i = keep - 1;
        while (i >= 0 && all.at(i) == '9') {
            all[i] = '0';
            --i;
        }
        if (i < 0) {
            all.prepend('1');
            ++pointPos;
        } else {
            all[i] = char(all.at(i) + 1);
        }
    }
    QByteArray intPart = all.left(pointPos);
    const QByteArray fracPart = all.mid(pointPos);
    // Strips the padding zeros but keeps one, so 0.00456 to 2 decimals reads 0.00.
    while (intPart.size() > 1 && intPart.at(0) == '0')
        intPart.remove(0, 1);
    // Tested on the rounded digits, so -0.004 to 2 decimals prints 0.00 without a sign.
    const bool isZero = std::all_of(all.begin(), all.end(), [](char c) { return c == '0'; });
    QString text = QString::fromLatin1(intPart);
    if (digits > 0)
        text += decimalSeparator + QString::fromLatin1(fracPart);
    if (d.negative && !isZero)
        text.prepend(QLatin1Char('-'));
    return text;
}

double ValueFormats::roundTo(double value, int digits) {
    const QString text = fixedText(value, digits);
    return text.isEmpty() ? value : text.toDouble();
}

QString ValueFormats::amountText(double value, int digits, QChar decimalSeparator,
                                 QChar groupSeparator) {
    QString text = fixedText(value, digits, decimalSeparator);
    if (text.isEmpty())
        return text;
    // Separators go in from the point leftwards, so earlier positions stay valid, and never right
    // after a leading minus. Example: -1234567.89 has the point at 8; separators go in at 5 and
    // then 2, giving -1,234,567.89 with ',' as group separator.
    const qsizetype sign = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    qsizetype point = text.indexOf(decimalSeparator);
    if (point < 0)
        point = text.size();
    for (qsizetype i = point - 3; i > sign; i -= 3)
        text.insert(i, groupSeparator);
    return text;
}

bool ValueFormats::parseAmount(const QString& text, QChar decimalSeparator, QChar groupSeparator,
                               double& value) {
    QString t = text.trimmed();
    // Group separators are dropped wherever they stand, not checked for position; a space
    // separator also drops no-break and narrow no-break spaces, which typed or pasted amounts may
    // use instead.
    t.remove(groupSeparator);
    if (groupSeparator.isSpace())
        t.remove(QChar(0x00A0)).remove(QChar(0x202F));
    t.replace(decimalSeparator, QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (ok && std::isfinite(v))
        value = v;
    return ok && std::isfinite(v);
}

QString ValueFormats::generalText(double value) {
    if (!std::isfinite(value))
        return {};
    // Zero, including -0, returns here; through toDecimal15 a negative zero would print with a
    // minus.
    if (value == 0)
        return QStringLiteral("0");
    Decimal15 d = toDecimal15(value);
    QByteArray digits = d.digits;
    // Trailing zeros go and one digit always stays, so digits holds just the significant digits.
    while (digits.size() > 1 && digits.endsWith('0'))
        digits.chop(1);
    QString text;
    const double magnitude = std::fabs(value);
    // Examples: 1.5e-6 gives digits 15 and exp -6, so 1.5E-6; 0.00123 gives "0.", two zeros and
    // 123; 1234.5 has exp 3 and four integer digits, so 1234.5; 1200 has digits 12, padded to
    // 1200.
    if (d.exp >= 15 || magnitude < 0.00001) {
        // Scientific: 1.5E-6, 1E20.
        text = QString::fromLatin1(digits.left(1));
        if (digits.size() > 1)
            text += QLatin1Char('.') + QString::fromLatin1(digits.mid(1));
        text += QLatin1Char('E') + QString::number(d.exp);
    } else if (d.exp < 0) {
        text = QStringLiteral("0.") + QString(-d.exp - 1, QLatin1Char('0')) +
               QString::fromLatin1(digits);
    } else {
        const int intLen = d.exp + 1;
        if (digits.size() <= intLen) {
            text = QString::fromLatin1(digits) + QString(intLen - digits.size(), QLatin1Char('0'));
        } else {
            text = QString::fromLatin1(digits.left(intLen)) + QLatin1Char('.') +
                   QString::fromLatin1(digits.mid(intLen));
        }
    }
    if (d.negative)
        text.prepend(QLatin1Char('-'));
    return text;
}

QString ValueFormats::GetStoreTimeStr(const QTime& Time) {
    // Written in 24-hour form; an invalid time is reported through a Failure thrown inside
    // guarded.
    return m_ctx.guarded(kLoc + "GetStoreTimeStr", 0, QString(), [&] {
        if (!Time.isValid())
            throw Failure(QStringLiteral("Invalid time"));
        return Time.toString(QStringLiteral("HH:mm:ss"));
    });
}

QString ValueFormats::ZeroPadIntStr(qint64 Value, int Width) {
    // The width includes the minus sign: -42 at width 5 pads 42 to 0042 and gives -0042; digits
    // already wider are not cut.
    QString digits = QString::number(Value < 0 ? -Value : Value);
    const int width = Value < 0 ? Width - 1 : Width;
    if (digits.size() < width)
        digits.prepend(QString(width - digits.size(), QLatin1Char('0')));
    return Value < 0 ? QLatin1Char('-') + digits : digits;
}

QString ValueFormats::FloatToFixedStr(int Digits, double Value) const {
    // Regional decimal separator, no group separators.
    return fixedText(Value, Digits, m_ctx.regional().decimalSeparator);
}

QString ValueFormats::FloatToISOStr(double Value) {
    return m_ctx.guarded(kLoc + "FloatToISOStr", 1, QString(), [&] {
        // generalText is empty only for NaN or infinity, which becomes a Failure.
        const QString text = generalText(Value);
        if (text.isEmpty())
            throw Failure(QStringLiteral("Invalid floating point value"));
        return text;
    });
}

QString ValueFormats::LocalFloatStrToISOStr(const QString& Text) {
    return m_ctx.guarded(kLoc + "LocalFloatStrToISOStr", 1, QString(), [&] {
        // Only the decimal separator is swapped for '.'; group separators in the text stay.
        QString text = Text;
        return text.replace(m_ctx.regional().decimalSeparator, QLatin1Char('.'));
    });
}

ValueFormats::YearMonthDayPos ValueFormats::GetYearMonthDayPos() const {
    // Upper-cased so y, M and d match in either case; at() is 1-based and gives a null character
    // past the end, and all positions stay 0 when no year is found at character 1, 4 or 7.
    const QString f = m_ctx.regional().shortDateFormat.toUpper();
    auto at = [&](int pos) { return pos <= f.size() ? f.at(pos - 1) : QChar(); };
    YearMonthDayPos p;
    // With the year first, the field after it starts at character 6 after a four-digit year
    // (YYYY-MM-DD) and at 4 after a two-digit one (YY-MM-DD).
    const int monthSecondProbe = f.size() == 10 ? 6 : 4;
    if (at(1) == QLatin1Char('Y')) {
        p.YearPos = 1;
        if (at(monthSecondProbe) == QLatin1Char('M')) {
            p.MonthPos = 2;
            p.DayPos = 3;
        } else {
            p.DayPos = 2;
            p.MonthPos = 3;
        }
        return p;
    }
    // A year at character 4 is the middle field, at 7 the last; the other two are told apart by
    // whether the format begins with M. Example: DD.MM.YYYY has Y at 7, so YearPos 3, and D first
    // gives DayPos 1 and MonthPos 2.
    if (at(4) == QLatin1Char('Y'))
        p.YearPos = 2;
    else if (at(7) == QLatin1Char('Y'))
        p.YearPos = 3;
    else
        return {};
    const int other = p.YearPos == 2 ? 3 : 2;
    if (at(1) == QLatin1Char('M')) {
        p.MonthPos = 1;
        p.DayPos = other;
    } else {
        p.DayPos = 1;
        p.MonthPos = other;
    }
    return p;
}

QString ValueFormats::LocalDateStrToISODateStr(const QString& LocalDate) {
    return m_ctx.guarded(kLoc + "LocalDateStrToISODateStr", 0, QString(), [&] {
        const YearMonthDayPos p = GetYearMonthDayPos();
        const int len = m_ctx.regional().shortDateFormat.size();
        // s() takes 1-based inclusive character ranges, so the text must follow the format's
        // layout with two-digit day and month. Example: format dd.MM.yyyy and 31.12.2024 give year
        // 2024, month 12 and day 31, returned as 2024/12/31.
        auto s = [&](int from, int to) { return LocalDate.mid(from - 1, to - from + 1); };
        QString year, month, day;
        if (len == 10) {
            if (p.YearPos == 1) {
                year = s(1, 4);
                month = p.MonthPos == 2 ? s(6, 7) : s(9, 10);
                day = p.MonthPos == 2 ? s(9, 10) : s(6, 7);
            } else if (p.YearPos == 3) {
                year = s(7, 10);
                month = p.MonthPos == 2 ? s(4, 5) : s(1, 2);
                day = p.MonthPos == 2 ? s(1, 2) : s(4, 5);
            } else if (p.YearPos == 2) {
                year = s(4, 7);
                month = p.MonthPos == 1 ? s(1, 2) : s(9, 10);
                day = p.MonthPos == 1 ? s(9, 10) : s(1, 2);
            }
        } else if (len == 8) {
            if (p.YearPos == 1) {
                year = s(1, 2);
                month = p.MonthPos == 2 ? s(4, 5) : s(7, 8);
                day = p.MonthPos == 2 ? s(7, 8) : s(4, 5);
            } else if (p.YearPos == 3) {
                year = s(7, 8);
                month = p.MonthPos == 2 ? s(4, 5) : s(1, 2);
                day = p.MonthPos == 2 ? s(1, 2) : s(4, 5);
            } else if (p.YearPos == 2) {
                year = s(4, 5);
                month = p.MonthPos == 1 ? s(1, 2) : s(7, 8);
                day = p.MonthPos == 1 ? s(7, 8) : s(1, 2);
            }
            // Eight-character formats carry a two-digit year, read as 20yy; formats of any other
            // length, or with no year found, leave the parts empty and give "//".
            year.prepend(QStringLiteral("20"));
        }
        return year + QLatin1Char('/') + month + QLatin1Char('/') + day;
    });
}

QString ValueFormats::DateToISOStr(const QDate& Date) {
    // Written straight from the date value: the detour through a two-digit-year short format
    // would turn 1999 into 2099.
    if (!Date.isValid())
        return {};
    return Date.toString(QStringLiteral("yyyy/MM/dd"));
}

QString ValueFormats::ISODateStrToLocalDateStr(const QString& ISODate) {
    const QString loc = kLoc + "ISODateStrToLocalDateStr";
    return m_ctx.guarded(loc, 0, QString(), [&] {
        // The neutral date is cut at fixed positions, so any one-character separator works; an
        // eight-character short date format keeps the year's last two digits.
        QString year = ISODate.mid(0, 4);
        const QString month = ISODate.mid(5, 2);
        const QString day = ISODate.mid(8, 2);
        if (m_ctx.regional().shortDateFormat.size() == 8)
            year = year.mid(2);
        const YearMonthDayPos p = GetYearMonthDayPos();
        QString parts[3];
        // Positions outside 1 to 3, as when GetYearMonthDayPos found no year, leave their part
        // empty.
        auto place = [&](int pos, const QString& v) {
            if (pos >= 1 && pos <= 3)
                parts[pos - 1] = v;
        };
        place(p.YearPos, year);
        place(p.MonthPos, month);
        place(p.DayPos, day);
        const QChar sep = m_ctx.regional().dateSeparator;
        const QString result = parts[0] + sep + parts[1] + sep + parts[2];
        // A format with the month last or the year in the middle is logged as invalid, but its
        // text is still returned.
        if (p.MonthPos == 3 || p.YearPos == 2)
            m_ctx.log().WriteErrorLog(loc, Msg::text(Msg::InvalidSystemDateFormat), "1.0", 0,
                                      "Standard");
        return result;
    });
}

QDate ValueFormats::getLocalDate(const QString& ISODate) {
    return m_ctx.guarded(kLoc + "getLocalDate", 0, QDate(), [&] {
        if (ISODate.isEmpty())
            throw Failure(Msg::text(Msg::InvalidSystemDateFormat));
        const QString local = ISODateStrToLocalDateStr(ISODate);
        // Goes through the local text and parses it with the same format. Example: with dd/MM/yy,
        // 2024/03/05 becomes 05/03/24; when the parse gives a year before 2000, such as 1924, it
        // is moved on to 2024.
        QDate date = QDate::fromString(local, m_ctx.regional().shortDateFormat);
        const bool twoDigitYear = !m_ctx.regional().shortDateFormat.contains(QLatin1String("yyyy"));
        if (date.isValid() && twoDigitYear && date.year() < 2000)
            date = date.addYears(100); // a two-digit year means 20yy
        if (!date.isValid())
            throw Failure(QStringLiteral("'%1' is not a valid date").arg(local));
        return date;
    });
}

QString ValueFormats::columnText(const QString& text, int characters) {
    QString kept;
    int count = 0;
    // Counts characters, not UTF-16 units: a surrogate pair is kept whole and counted once, a lone
    // surrogate is dropped without being counted. Example: "a", an emoji of two units and "b", cut
    // to 2 characters, gives "a" and the emoji; zero or fewer characters give an empty text.
    for (qsizetype i = 0; i < text.size() && count < characters; ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            kept += c;
            kept += text.at(++i);
        } else if (!c.isSurrogate()) {
            kept += c;
        } else {
            continue; // half a character: no character at all
        }
        ++count;
    }
    return kept;
}

QString ValueFormats::FormatShortDate(const QDate& date) const {
    // An invalid date gives an empty text.
    return date.toString(m_ctx.regional().shortDateFormat);
}
