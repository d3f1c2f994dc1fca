/*
 * Checks how the context's value formats convert between the regional short-date format and the
 * fixed year/month/day text. It also covers numbers in neutral and regional form, zero padding,
 * and how regional settings come from a locale. Each test gets a fresh TestContext through the
 * fixture, and use() installs a short-date format and decimal separator, so every call through f()
 * follows the settings set last. Several tests also read the context's log lines to check that bad
 * input is reported as well as rejected.
 */
#include "support/TestContext.h"

#include <QDate>

namespace {

// One regional format, the same date written in it, and the year/month/day text it must convert to
// and from.
struct DateCase {
    const char* format;
    const char* local;
    const char* iso;
};

class ValueFormatsTest : public ::testing::Test {
protected:
    // Replaces the context's regional settings; the separator defaults to a point, so date cases
    // need not give one.
    void use(const char* format, QChar decimal = QLatin1Char('.')) {
        tc.ctx().setRegional(RegionalSettings::make(QString::fromLatin1(format), decimal));
    }
    ValueFormats& f() { return tc.ctx().formats(); }
    TestContext tc;
};

TEST_F(ValueFormatsTest, LocalDatesConvertToYearMonthDayUnderEveryFormatOrder) {
    // Every row is 31 December 2024, and two-digit years must come back as 2024 and be written
    // with two digits again; for example, 2024/12/31 under MM.dd.yy gives 12.31.24.
    const DateCase cases[] = {
        {"dd/MM/yyyy", "31/12/2024", "2024/12/31"}, {"MM/dd/yyyy", "12/31/2024", "2024/12/31"},
        {"yyyy/MM/dd", "2024/12/31", "2024/12/31"}, {"yyyy-dd-MM", "2024-31-12", "2024/12/31"},
        {"dd/MM/yy", "31/12/24", "2024/12/31"},     {"MM.dd.yy", "12.31.24", "2024/12/31"},
        {"yy/MM/dd", "24/12/31", "2024/12/31"},
    };
    for (const DateCase& c : cases) {
        SCOPED_TRACE(c.format);
        use(c.format);
        EXPECT_EQ(f().LocalDateStrToISODateStr(QString::fromLatin1(c.local)), c.iso);
        EXPECT_EQ(f().ISODateStrToLocalDateStr(QString::fromLatin1(c.iso)), c.local);
        // getLocalDate is fed the year/month/day text here, not the local one, and must give the
        // same date under every format.
        EXPECT_EQ(f().getLocalDate(QString::fromLatin1(c.iso)), QDate(2024, 12, 31));
    }
}

TEST_F(ValueFormatsTest, YearMonthDayPositions) {
    // Positions count fields from 1 in the order they appear: under MM/dd/yyyy the month is 1, the
    // day 2 and the year 3, whatever the separator or year width.
    struct {
        const char* format;
        int y, m, d;
    } cases[] = {{"dd/MM/yyyy", 3, 2, 1},
                 {"MM/dd/yyyy", 3, 1, 2},
                 {"yyyy/MM/dd", 1, 2, 3},
                 {"dd/MM/yy", 3, 2, 1},
                 {"yy/dd/MM", 1, 3, 2}};
    for (const auto& c : cases) {
        use(c.format);
        const auto p = f().GetYearMonthDayPos();
        EXPECT_EQ(p.YearPos, c.y) << c.format;
        EXPECT_EQ(p.MonthPos, c.m) << c.format;
        EXPECT_EQ(p.DayPos, c.d) << c.format;
    }
}

TEST_F(ValueFormatsTest, DateToIsoKeepsCenturyEvenUnderTwoDigitYears) {
    use("dd/MM/yy");
    // A two-digit regional year does not shorten this text: all four year digits are kept and
    // month and day are padded to two.
    EXPECT_EQ(f().DateToISOStr(QDate(1999, 12, 31)), "1999/12/31");
    EXPECT_EQ(f().DateToISOStr(QDate(2024, 2, 29)), "2024/02/29");
    // An invalid QDate gives an empty string.
    EXPECT_EQ(f().DateToISOStr(QDate()), "");
}

TEST_F(ValueFormatsTest, BadDatesGiveNullAndALogLine) {
    EXPECT_FALSE(f().getLocalDate(QString()).isValid());
    EXPECT_FALSE(f().getLocalDate(QStringLiteral("2024/13/45")).isValid());
    // Two bad inputs give two log lines in order: the empty string reports a format error, and
    // month 13 day 45 reports the text as not a valid date.
    const QStringList lines = tc.logLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(
        lines[0].contains("Invalid System Date Format ! UUtils.getLocalDate 0 1.0 Standard"))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains("is not a valid date")) << lines[1].toStdString();
}

TEST_F(ValueFormatsTest, UnusualFormatOrderIsLoggedButStillConverted) {
    // Month before year is an order the log flags, yet each field is still placed where the format
    // puts it.
    use("MM/yyyy/dd");
    EXPECT_EQ(f().ISODateStrToLocalDateStr("2024/12/31"), "12/2024/31");
    ASSERT_EQ(tc.logLines().size(), 1);
    EXPECT_TRUE(tc.logLines()[0].contains("UUtils.ISODateStrToLocalDateStr"));
}

TEST_F(ValueFormatsTest, NumbersInNeutralFormatWhateverTheSeparator) {
    // 0.1 + 0.2 and 3 * 0.1 are not exactly 0.3 in binary, yet must print as 0.3; 0.00001 stays
    // plain while 1.5e-6 and 1e20 switch to an E exponent.
    struct {
        double value;
        const char* text;
    } cases[] = {{1234.5, "1234.5"}, {0.1 + 0.2, "0.3"},
                 {-2.5, "-2.5"},     {0, "0"},
                 {1e20, "1E20"},     {0.00001, "0.00001"},
                 {1.5e-6, "1.5E-6"}, {123456789012345.0, "123456789012345"},
                 {3 * 0.1, "0.3"}};
    // The neutral text must not follow the regional separator, so every case runs under both point
    // and comma.
    for (QChar sep : {QLatin1Char('.'), QLatin1Char(',')}) {
        use("dd/MM/yyyy", sep);
        for (const auto& c : cases)
            EXPECT_EQ(f().FloatToISOStr(c.value), c.text) << c.value;
    }
    // NaN gives an empty string and a log line.
    EXPECT_EQ(f().FloatToISOStr(std::nan("")), "");
    EXPECT_TRUE(tc.logLines().last().contains("UUtils.FloatToISOStr 1 1.0 Standard"));
}

TEST_F(ValueFormatsTest, FixedTextRoundsHalfAwayFromZeroOnFifteenDigits) {
    use("dd/MM/yyyy", QLatin1Char(','));
    // 2.675 and 1.005 lie just below their halves in binary; rounding on fifteen digits treats
    // them as halves, so they give 2,68 and 1,01, and -0.001 ends as an unsigned 0,00.
    struct {
        int digits;
        double value;
        const char* text;
    } cases[] = {{2, 2.675, "2,68"},
                 {2, 1.005, "1,01"},
                 {2, -2.675, "-2,68"},
                 {0, 2.5, "3"},
                 {2, -0.001, "0,00"},
                 {3, 3 * 0.1, "0,300"},
                 {2, 1234567.891, "1234567,89"},
                 {2, 0.0, "0,00"},
                 {1, 9.96, "10,0"}};
    for (const auto& c : cases)
        EXPECT_EQ(f().FloatToFixedStr(c.digits, c.value), c.text) << c.value;
    EXPECT_DOUBLE_EQ(ValueFormats::roundTo(3 * 0.1, 2), 0.3);
    // The local comma becomes a point in the neutral form.
    EXPECT_EQ(f().LocalFloatStrToISOStr("1234,5"), "1234.5");
}

TEST_F(ValueFormatsTest, ZeroPaddingAndStoreTime) {
    EXPECT_EQ(ValueFormats::ZeroPadIntStr(7, 2), "07");
    EXPECT_EQ(ValueFormats::ZeroPadIntStr(123, 2), "123");
    // The minus sign counts in the width, so -5 to three places is -05; a number longer than the
    // width is left as it is.
    EXPECT_EQ(ValueFormats::ZeroPadIntStr(-5, 3), "-05");
    EXPECT_EQ(f().GetStoreTimeStr(QTime(9, 5, 3)), "09:05:03");
}

// Locale formats must come back with two-digit month and day; the C locale gives dd/MM/yyyy.
TEST(RegionalSettingsTest, SystemLocalesAreNormalisedToPaddedFormats) {
    EXPECT_EQ(RegionalSettings::fromLocale(QLocale(QLocale::English, QLocale::UnitedStates))
                  .shortDateFormat,
              "MM/dd/yy");
    const auto fr = RegionalSettings::fromLocale(QLocale(QLocale::French, QLocale::France));
    EXPECT_EQ(fr.shortDateFormat, "dd/MM/yyyy");
    EXPECT_EQ(fr.decimalSeparator, QLatin1Char(','));
    EXPECT_EQ(RegionalSettings::fromLocale(QLocale::c()).shortDateFormat, "dd/MM/yyyy");
}

} // namespace
