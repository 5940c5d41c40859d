/*
 * Checks txtsend::EncodeMsg against a table: spaces, signs, percent and line breaks become %XX in
 * upper-case hex, letters, digits and -_.~ stay, non-ASCII text is encoded byte by byte from
 * UTF-8, and an empty text stays empty.
 */
#include "smssender/EncodeMsg.h"

#include <gtest/gtest.h>

namespace {

TEST(EncodeMsg, EncodesEveryByteButTheUnreservedOnes)
{
    const struct {
        QString text;
        QString encoded;
    } cases[] = {
        {QStringLiteral("a b&"), QStringLiteral("a%20b%26")},
        {QStringLiteral("pa+ss?x"), QStringLiteral("pa%2Bss%3Fx")},
        {QStringLiteral("+886912345678"), QStringLiteral("%2B886912345678")},
        {QStringLiteral("50%"), QStringLiteral("50%25")},
        {QStringLiteral("=#/()^$!}{|`:;><,[]\\\"'*@"),
         QStringLiteral("%3D%23%2F%28%29%5E%24%21%7D%7B%7C%60%3A%3B%3E%3C%2C%5B%5D%5C%22%27%2A%40")},
        {QStringLiteral("line\r\nbreak"), QStringLiteral("line%0D%0Abreak")},
        {QStringLiteral("keep-_.~09AZaz"), QStringLiteral("keep-_.~09AZaz")},
        {QStringLiteral("市電"), QStringLiteral("%E5%B8%82%E9%9B%BB")},
        {QString(), QString()},
    };
    // Each failure prints its input text.
    for (const auto &c : cases)
        EXPECT_EQ(txtsend::EncodeMsg(c.text), c.encoded) << c.text.toStdString();
}

} // namespace
