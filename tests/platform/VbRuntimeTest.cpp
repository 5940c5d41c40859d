/*
 * Checks korva::vb helpers against tables of cases: Val's reading of a leading number, CInt and
 * CLng rounding halves to even with an overflow flag, Int as floor, NumText, Str and StrSigned
 * number text, Format zero padding, blank-only trimming and one-based Left, Mid and Right. Each
 * row streams its input into the failure message so a failing case names itself.
 */
#include "platform/VbRuntime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace korva::vb;

TEST(VbRuntime, ValReadsTheLeadingNumber)
{
    const struct {
        const char *text;
        double value;
    } cases[] = {
        {"  12.5V", 12.5}, {"-3", -3}, {"1e3", 1000}, {".5", 0.5}, {"abc", 0},
        {"1.2.3", 1.2}, {"", 0}, {"2 3", 23}, {"  - 4.5", -4.5}, {"+7", 7},
        {"-", 0}, {".", 0}, {"-.5", -0.5}, {"12,5", 12}, {"\t7\n", 7},
        {"0x1A", 0}, {"(230.0", 0}, {"230.0 ", 230}, {"1e", 1}, {"1e+", 1},
        {"1E-2", 0.01}, {"2.5e1x", 25}, {"007", 7}, {"R000", 0}, {"0R00", 0},
        {"1e-400", 0},
    };
    // Val skips blanks even inside a number ("2 3" gives 23) and stops at the first character that
    // cannot continue it: "1.2.3" gives 1.2, "12,5" gives 12, "0x1A" stops at x, and "(230.0" or
    // "R000" give 0. An exponent without digits is ignored ("1e+" gives 1) and "1e-400" underflows
    // to 0.
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(Val(QString::fromUtf8(c.text)), c.value) << '"' << c.text << '"';
}

TEST(VbRuntime, ValOfAHugeNumberIsInfiniteAndCIntReportsIt)
{
    const double v = Val(QStringLiteral("1e400"));
    EXPECT_TRUE(std::isinf(v));
    bool overflow = false;
    // The infinite value is clamped to the 16-bit maximum with the overflow flag set.
    EXPECT_EQ(CInt(v, &overflow), 32767);
    EXPECT_TRUE(overflow);
}

TEST(VbRuntime, CIntRoundsHalvesToEvenAndReportsOverflow)
{
    const struct {
        double v;
        qint16 result;
        bool overflow;
    } cases[] = {
        {0.5, 0, false}, {1.5, 2, false}, {2.5, 2, false}, {-2.5, -2, false},
        {-0.5, 0, false}, {3.49, 3, false}, {-3.51, -4, false},
        {32767.4, 32767, false}, {32767.5, 32767, true}, {40000, 32767, true},
        {-32768.5, -32768, false}, {-32769, -32768, true},
        {std::numeric_limits<double>::quiet_NaN(), 0, true},
    };
    for (const auto &c : cases) {
        // The flag starts opposite to the expected value, proving CInt writes it both ways rather
        // than leaving it alone.
        bool overflow = !c.overflow;
        // 32767.5 rounds to the even 32768 and overflows, clamping to 32767; -32768.5 rounds to
        // the even -32768 and fits; NaN gives 0 with overflow.
        EXPECT_EQ(CInt(c.v, &overflow), c.result) << c.v;
        EXPECT_EQ(overflow, c.overflow) << c.v;
    }
    EXPECT_EQ(CInt(2.5), 2); // no overflow flag asked for
}

TEST(VbRuntime, CLngRoundsHalvesToEvenInto32Bits)
{
    bool overflow = true;
    // 40000.5 rounds to the even 40000 and clears the flag; 2147483647.5 rounds to 2147483648, one
    // past the maximum, so it overflows.
    EXPECT_EQ(CLng(40000.5, &overflow), 40000);
    EXPECT_FALSE(overflow);
    EXPECT_EQ(CLng(-2147483648.4, &overflow), std::numeric_limits<qint32>::min());
    EXPECT_FALSE(overflow);
    EXPECT_EQ(CLng(2147483647.5, &overflow), std::numeric_limits<qint32>::max());
    EXPECT_TRUE(overflow);
    EXPECT_EQ(CLng(-2.5e9, &overflow), std::numeric_limits<qint32>::min());
    EXPECT_TRUE(overflow);
}

TEST(VbRuntime, IntIsFloor)
{
    // Floor, not truncation: -2.5 gives -3 and -0.1 gives -1.
    const std::pair<double, double> cases[] = {{2.9, 2}, {-2.5, -3}, {-0.1, -1}, {-3, -3}, {0.45, 0}};
    for (const auto &[v, r] : cases)
        EXPECT_EQ(Int(v), r) << v;
}

TEST(VbRuntime, NumTextHasSevenSignificantDigitsAndNoBlank)
{
    const struct {
        float v;
        const char *text;
    } cases[] = {
        {220.0f, "220"}, {12.5f, "12.5"}, {0.1f, "0.1"}, {49.9f, "49.9"},
        {231.5f, "231.5"}, {-999.0f, "-999"}, {0.0f, "0"}, {-0.0f, "0"},
        {-0.5f, "-0.5"}, {1234567.0f, "1234567"}, {100000.0f, "100000"},
        {12345678.0f, "1.234568E+07"}, {1.0f / 3.0f, "0.3333333"},
        {0.0001f, "0.0001"}, {0.00001f, "1E-05"}, {13.3f, "13.3"},
    };
    // Seven significant digits: 12345678 needs eight, so it becomes 1.234568E+07, and 0.00001 goes
    // to exponent form while 0.0001 stays fixed. 13.3f prints as 13.3, and -0 as "0".
    for (const auto &c : cases)
        EXPECT_EQ(NumText(c.v), QString::fromLatin1(c.text)) << c.text;
    EXPECT_EQ(Str(49.9), QStringLiteral("49.9"));
    EXPECT_EQ(Str(230.0), QStringLiteral("230"));
}

TEST(VbRuntime, StrSignedPutsABlankInTheSignPlaceAndOneAfter)
{
    const struct {
        float v;
        const char *text;
    } cases[] = {
        {5.0f, " 5 "}, {0.0f, " 0 "}, {1.0f, " 1 "}, {-3.0f, "-3 "}, {220.0f, " 220 "},
        {0.5f, " .5 "}, {-0.5f, "-.5 "}, {12.25f, " 12.25 "}, {-32768.0f, "-32768 "},
    };
    // A blank or '-' in the sign place and a trailing blank; a zero before the point is dropped,
    // so 0.5 gives " .5 ".
    for (const auto &c : cases)
        EXPECT_EQ(StrSigned(c.v), QString::fromLatin1(c.text)) << c.text;
}

TEST(VbRuntime, FormatPadsWithZeros)
{
    EXPECT_EQ(Format(5, QStringLiteral("00")), QStringLiteral("05"));
    EXPECT_EQ(Format(0, QStringLiteral("00")), QStringLiteral("00"));
    // The pattern sets a minimum width, so longer numbers are not cut, and the sign goes before
    // the zeros (-5 gives "-05").
    EXPECT_EQ(Format(123, QStringLiteral("00")), QStringLiteral("123"));
    EXPECT_EQ(Format(7, QStringLiteral("0000")), QStringLiteral("0007"));
    EXPECT_EQ(Format(2026, QStringLiteral("0000")), QStringLiteral("2026"));
    EXPECT_EQ(Format(-5, QStringLiteral("00")), QStringLiteral("-05"));
}

TEST(VbRuntime, TrimRemovesBlanksOnly)
{
    const QString s = QStringLiteral("  \tA b\t \r\n  ");
    // Only spaces go: tabs, CR, LF, U+3000 and U+00A0 stay, and an all-space string becomes empty.
    EXPECT_EQ(Trim(s), QStringLiteral("\tA b\t \r\n"));
    EXPECT_EQ(LTrim(s), QStringLiteral("\tA b\t \r\n  "));
    EXPECT_EQ(RTrim(s), QStringLiteral("  \tA b\t \r\n"));
    EXPECT_EQ(Trim(QStringLiteral("   ")), QString());
    EXPECT_EQ(Trim(QString::fromUtf8("\u3000x\u00a0")), QString::fromUtf8("\u3000x\u00a0"));
}

TEST(VbRuntime, LeftMidRightAreOneBasedAndForgiving)
{
    const QString s = QStringLiteral("Hello");
    EXPECT_EQ(Left(s, 2), QStringLiteral("He"));
    EXPECT_EQ(Left(s, 9), s);
    EXPECT_EQ(Left(s, 0), QString());
    EXPECT_EQ(Right(s, 2), QStringLiteral("lo"));
    EXPECT_EQ(Right(s, 9), s);
    EXPECT_EQ(Mid(s, 2, 3), QStringLiteral("ell"));
    EXPECT_EQ(Mid(s, 4), QStringLiteral("lo"));
    EXPECT_EQ(Mid(s, 5, 9), QStringLiteral("o"));
    EXPECT_EQ(Mid(s, 6), QString());
    // Start 0, or a start past the end, gives an empty string rather than failing.
    EXPECT_EQ(Mid(s, 0, 2), QString());
    // "S120R0001": minutes from characters 2-3, restore from characters 5-8.
    const QString command = QStringLiteral("S120R0001");
    EXPECT_EQ(Val(Mid(command, 2, 2)), 12);
    // Characters 5-8 are "R000", and Val stops at the R, giving 0.
    EXPECT_EQ(Val(Mid(command, 5, 4)), 0);
}
