/*
 * Checks DbDate's conversions between QDateTime, a count of seconds, stored text and typed text,
 * and checks that the stored text matches the shared DateText helpers. Accepted dates run from
 * year 100 to 9999. A time of day alone becomes seconds past midnight, which orders it below every
 * full date. fromText accepts slash or dash dates, one-digit fields, seconds that are left out,
 * and surrounding spaces, and refuses anything out of range.
 */
#include "platform/DateText.h"
#include "platform/db/DbDate.h"

#include <gtest/gtest.h>

using korva::DbDate;

namespace {

TEST(DbDate, StoredFormMatchesTheSharedDateTextAcrossTheRange)
{
    // The edges: the 1899-12-30 base day at both ends of its clock, the lowest year 100, a leap
    // day, and the last second of year 9999.
    const QDateTime moments[] = {
        QDateTime(QDate(1899, 12, 30), QTime(0, 0)),     QDateTime(QDate(1899, 12, 30), QTime(23, 59, 59)),
        QDateTime(QDate(100, 1, 1), QTime(0, 0)),        QDateTime(QDate(1900, 2, 28), QTime(12, 0, 1)),
        QDateTime(QDate(2000, 2, 29), QTime(8, 5, 9)),   QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59)),
        QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59)),
    };
    for (const QDateTime &m : moments) {
        const std::optional<qint64> seconds = DbDate::fromDateTime(m);
        ASSERT_TRUE(seconds) << m.toString().toStdString();
        EXPECT_EQ(DbDate::storedText(*seconds), korva::dbDateTime(m));
        EXPECT_EQ(DbDate::toDateTime(*seconds), m);
        const QByteArray stored = korva::dbDateTime(m).toLatin1();
        // fromStored parses raw bytes with a length, as a column value would arrive.
        EXPECT_EQ(DbDate::fromStored(stored.constData(), int(stored.size())), seconds);
    }
    EXPECT_EQ(DbDate::storedText(DbDate::fromTime(QTime(14, 3, 7))), korva::dbTimeOnly(QTime(14, 3, 7)));
    // Year 99 is below the range, so there is no value.
    EXPECT_FALSE(DbDate::fromDate(QDate(99, 12, 31)));
}

TEST(DbDate, TimesOfDaySortBeforeEveryRealDate)
{
    const qint64 lateTime = *DbDate::fromText(u"23:59:59");
    const qint64 earlyDate = *DbDate::fromText(u"1900/1/1");
    EXPECT_LT(lateTime, earlyDate);
    // 23:59:59 is 23*3600 + 59*60 + 59 = 86399 seconds, below the value of any full date.
    EXPECT_EQ(lateTime, 86399);
    EXPECT_EQ(*DbDate::fromText(u"2024-5-7 8:00"), *DbDate::fromText(u" 2024/05/07  08:00:00 "));
    // These are refused: empty text, a missing day, month 13, minute 60, an am/pm suffix, four
    // time parts and a two-digit year.
    for (const char16_t *bad : {u"", u"2024/5", u"2024/13/1", u"8:60", u"2024/5/7 8:00 pm", u"1:2:3:4", u"99/1/1"})
        EXPECT_FALSE(DbDate::fromText(bad)) << QString::fromUtf16(bad).toStdString();
}

TEST(DbDate, GeneralTextForms)
{
    // A value on 1899-12-30 shows only its time, a value at midnight shows only its date, and any
    // other value shows both.
    EXPECT_EQ(korva::generalDateText(QDateTime(QDate(1899, 12, 30), QTime(14, 3, 7))), QStringLiteral("14:03:07"));
    EXPECT_EQ(korva::generalDateText(QDateTime(QDate(2024, 3, 5), QTime(0, 0))), QStringLiteral("2024/3/5"));
    EXPECT_EQ(korva::generalDateText(QDateTime(QDate(2024, 3, 5), QTime(6, 30))), QStringLiteral("2024/3/5 06:30:00"));
    // The general text reads back as the same value, so it can go into a date literal.
    EXPECT_EQ(*DbDate::fromText(u"2024/3/5 06:30:00"), *DbDate::fromDateTime(QDateTime(QDate(2024, 3, 5), QTime(6, 30))));
}

} // namespace
