#include "platform/PrintableLine.h"

#include <QStringList>
#include <QStringView>

namespace korva {

namespace {

bool needsEscape(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        // A lone surrogate is no character: it is escaped as one.
        return QChar::isSurrogate(c);
    }
}

QString escapeOf(char32_t c)
{
    switch (c) {
    case '\n': return QStringLiteral("\\n");
    case '\r': return QStringLiteral("\\r");
    case '\t': return QStringLiteral("\\t");
    default: break;
    }
    if (c <= 0xff)
        return QStringLiteral("\\x%1").arg(uint(c), 2, 16, QLatin1Char('0'));
    if (c <= 0xffff)
        return QStringLiteral("\\u%1").arg(uint(c), 4, 16, QLatin1Char('0'));
    return QStringLiteral("\\U%1").arg(uint(c), 8, 16, QLatin1Char('0'));
}

// The code point at `i` (a lone surrogate as itself) and its length in
// UTF-16 units.
char32_t codePointAt(const QString &text, qsizetype i, qsizetype &length)
{
    const QChar c = text.at(i);
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
        length = 2;
        return QChar::surrogateToUcs4(c, text.at(i + 1));
    }
    length = 1;
    return c.unicode();
}

// The code point ending just before `end` and its length in UTF-16 units.
char32_t codePointBefore(const QString &text, qsizetype end, qsizetype &length)
{
    const qsizetype start = end >= 2 && text.at(end - 1).isLowSurrogate() && text.at(end - 2).isHighSurrogate()
                                ? end - 2
                                : end - 1;
    return codePointAt(text, start, length);
}

} // namespace

QString printableLine(const QString &text)
{
    QString line;
    qsizetype copied = 0;   // text before this is in line (or nothing escaped yet)
    bool escaped = false;
    for (qsizetype i = 0; i < text.size();) {
        qsizetype length = 1;
        const char32_t c = codePointAt(text, i, length);
        if (needsEscape(c)) {
            line += QStringView(text).mid(copied, i - copied);
            line += escapeOf(c);
            copied = i + length;
            escaped = true;
        }
        i += length;
    }
    if (!escaped)
        return text;
    line += QStringView(text).mid(copied);
    return line;
}

QString printableTail(const QString &text, qsizetype length)
{
    // From the end, whole characters as long as their printable forms fit.
    QStringList pieces;
    qsizetype taken = 0;
    for (qsizetype end = text.size(); end > 0;) {
        qsizetype size = 1;
        const char32_t c = codePointBefore(text, end, size);
        const QString piece = needsEscape(c) ? escapeOf(c) : text.mid(end - size, size);
        if (taken + piece.size() > length)
            break;
        taken += piece.size();
        pieces.prepend(piece);
        end -= size;
    }
    return pieces.join(QString());
}

} // namespace korva
