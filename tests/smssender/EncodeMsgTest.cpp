#include "smssender/EncodeMsg.h"

#include <gtest/gtest.h>

namespace {

TEST(EncodeMsg, EncodesTheMessageText)
{
    const struct {
        QString text;
        QString encoded;
    } cases[] = {
        {QStringLiteral("a b&"), QStringLiteral("a+b")},
        {QStringLiteral("50%"), QStringLiteral("50%25")},
        {QStringLiteral("+/()^%$#!~}{|=`:;?><,[]"),
         QStringLiteral("%2B%2F%28%29%5E%25%24%23%21%7E%7D%7B%7C%3D%60%3A%3B%3F%3E%3C%2C%5B%5D")},
        {QStringLiteral("back\\slash \"quoted\" & more"), QStringLiteral("backslash+quoted++more")},
        {QStringLiteral("line\r\nbreak"), QStringLiteral("line\r\nbreak")},
        {QStringLiteral("keep-_.*'@09AZaz"), QStringLiteral("keep-_.*'@09AZaz")},
        {QStringLiteral("市電 中斷"), QStringLiteral("市電+中斷")},
        {QString(), QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(txtsend::EncodeMsg(c.text), c.encoded) << c.text.toStdString();
}

} // namespace
