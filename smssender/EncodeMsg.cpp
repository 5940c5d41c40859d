#include "smssender/EncodeMsg.h"

namespace txtsend {

namespace {

constexpr char16_t PercentEncoded[] = u"+/()^%$#!~}{|=`:;?><,[]";
constexpr char16_t Dropped[] = u"\\&\"";

bool isOneOf(QChar c, const char16_t *set)
{
    for (const char16_t *p = set; *p; ++p) {
        if (c.unicode() == *p)
            return true;
    }
    return false;
}

} // namespace

QString EncodeMsg(const QString &text)
{
    QString encoded;
    encoded.reserve(text.size() * 3);
    for (const QChar c : text) {
        if (c == QLatin1Char(' '))
            encoded += QLatin1Char('+');
        else if (isOneOf(c, PercentEncoded))
            encoded += QStringLiteral("%%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        else if (!isOneOf(c, Dropped))
            encoded += c;
    }
    return encoded;
}

} // namespace txtsend
