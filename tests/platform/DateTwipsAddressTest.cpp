/*
 * Tests three platform helpers. Twips become pixels at 15 per pixel, with exact halves rounded to
 * even. Date text is written and read in the stored form, with time-only values placed on a fixed
 * base date and invalid input giving empty text or an invalid QDateTime. The local address is the
 * first IPv4 address of an interface that is up, running and not loopback, or else loopback.
 */
#include "platform/DateText.h"
#include "platform/LocalAddress.h"
#include "platform/Twips.h"

#include <QHostAddress>
#include <QNetworkInterface>
#include <gtest/gtest.h>

using namespace korva;

TEST(Twips, FifteenTwipsMakeOnePixelWithHalvesToEven)
{
    // Worked halves: 7.5 → 0.5 → 0, 22.5 → 1.5 → 2, 37.5 → 2.5 → 2, 52.5 → 3.5 → 4, −22.5 → −1.5 →
    // −2. 14.9 → 0.99 rounds to 1.
    const std::pair<double, int> cases[] = {
        {15, 1}, {1440, 96}, {7.5, 0}, {22.5, 2}, {37.5, 2}, {52.5, 4},
        {-7.5, 0}, {-22.5, -2}, {11115, 741}, {14.9, 1}, {0, 0},
    };
    for (const auto &[twips, pixels] : cases)
        EXPECT_EQ(twipsToPixels(twips), pixels) << twips;
    // The reverse multiplies by 15, with no rounding.
    EXPECT_EQ(pixelsToTwips(96), 1440.0);
    EXPECT_EQ(pixelsToTwips(-2), -30.0);
}

TEST(DateText, WritesAndReadsTheStoredForms)
{
    const QDateTime moment(QDate(2026, 12, 14), QTime(9, 5, 7));
    EXPECT_EQ(dbDateTime(moment), QStringLiteral("2026-12-14 09:05:07"));
    EXPECT_EQ(dbTimeOnly(QTime(23, 59, 59)), QStringLiteral("1899-12-30 23:59:59"));
    EXPECT_EQ(dbTimeOnly(QTime(0, 0, 0)), QStringLiteral("1899-12-30 00:00:00"));
    // An invalid time or date-time is written as empty text.
    EXPECT_EQ(dbDateTime(QDateTime()), QString());
    EXPECT_EQ(dbTimeOnly(QTime()), QString());

    EXPECT_EQ(fromDbText(QStringLiteral("2026-12-14 09:05:07")), moment);
    EXPECT_EQ(fromDbText(QStringLiteral("1899-12-30 12:00:00")), QDateTime(QDate(1899, 12, 30), QTime(12, 0)));
    // Date-only text reads as midnight of that day.
    EXPECT_EQ(fromDbText(QStringLiteral("2026-02-28")), QDateTime(QDate(2026, 2, 28), QTime(0, 0)));
    // An empty string, a day that does not exist, a slash separator, an hour of 25 and non-date
    // text all give an invalid result.
    for (const char *bad : {"", "2026-02-30 10:00:00", "2026/12/14 09:05:07", "garbage", "2026-12-14 25:00:00"})
        EXPECT_FALSE(fromDbText(QString::fromLatin1(bad)).isValid()) << bad;

    // Time-only values sort before every full date, as in the old engine.
    EXPECT_LT(dbTimeOnly(QTime(23, 59, 59)), dbDateTime(QDateTime(QDate(1900, 1, 1), QTime(0, 0))));
}

TEST(LocalAddress, IsTheFirstUpNonLoopbackIPv4OrLoopback)
{
    const QString text = localIPv4();
    QHostAddress address;
    ASSERT_TRUE(address.setAddress(text)) << text.toStdString();
    EXPECT_EQ(address.protocol(), QAbstractSocket::IPv4Protocol);

    // The expected address is found again from the same interface list, in its enumeration order;
    // the test relies on localIPv4 walking it in that order.
    QStringList candidates;
    for (const QNetworkInterface &iface : QNetworkInterface::allInterfaces()) {
        if ((iface.flags() & QNetworkInterface::IsUp) && (iface.flags() & QNetworkInterface::IsRunning)
            && !(iface.flags() & QNetworkInterface::IsLoopBack)) {
            for (const QNetworkAddressEntry &e : iface.addressEntries()) {
                if (e.ip().protocol() == QAbstractSocket::IPv4Protocol)
                    candidates << e.ip().toString();
            }
        }
    }
    if (candidates.isEmpty())
        EXPECT_EQ(text, QStringLiteral("127.0.0.1"));
    else
        EXPECT_EQ(text, candidates.first());
}
