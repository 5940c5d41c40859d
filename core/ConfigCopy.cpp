#include "core/ConfigCopy.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <algorithm>

namespace DataCenter::ConfigCopy {

namespace {

const QByteArray Crlf = "\r\n";
// Read by an administrator who opens a file a rewrite left behind.
const QByteArray Opening = "Korva: the lines below are a whole copy of the settings that a save is writing over the "
                           "lines above; the save removes them when it ends\r\n";
const QLatin1StringView ClosingPattern{R"(\AKorva: end of the copy, (\d+) bytes, SHA-256 ([0-9a-f]{64})\z)"};

QByteArray checksum(const QByteArray &text)
{
    return QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex();
}

QByteArray closing(const QByteArray &text)
{
    return "Korva: end of the copy, " + QByteArray::number(text.size()) + " bytes, SHA-256 " + checksum(text) + Crlf;
}

} // namespace

QByteArray block(qint64 oldSize, const QByteArray &text)
{
    const qint64 blankLines = std::max<qint64>(0, qint64(text.size()) - oldSize);
    return Crlf + QByteArray(qsizetype(blankLines), '\n') + Opening + text + closing(text);
}

std::optional<QByteArray> kept(const QByteArray &fileBytes)
{
    if (!fileBytes.endsWith(Crlf))
        return std::nullopt;
    const qsizetype closingAt = fileBytes.lastIndexOf('\n', fileBytes.size() - 2) + 1;
    static const QRegularExpression closingLine(ClosingPattern);
    const QRegularExpressionMatch match =
        closingLine.match(QString::fromLatin1(fileBytes.mid(closingAt, fileBytes.size() - 2 - closingAt)));
    if (!match.hasMatch())
        return std::nullopt;
    bool isNumber = false;
    const qsizetype length = match.captured(1).toLongLong(&isNumber);
    const qsizetype textAt = closingAt - length;
    if (!isNumber || textAt < Opening.size() || fileBytes.mid(textAt - Opening.size(), Opening.size()) != Opening)
        return std::nullopt;
    const QByteArray text = fileBytes.mid(textAt, length);
    if (checksum(text) != match.captured(2).toLatin1())
        return std::nullopt;
    return text;
}

} // namespace DataCenter::ConfigCopy
