/*
 * Builds in memory the block an interrupted in-place save appended to a settings file, for tests
 * to lay out such a file themselves.
 */
#include "EarlierConfigCopy.h"

#include <QCryptographicHash>

#include <algorithm>

namespace korva::testing {

namespace {

const QByteArray Crlf = "\r\n";

QByteArray checksum(const QByteArray &text)
{
    return QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex();
}

QByteArray lineEnd(const QByteArray &text)
{
    // A CRLF follows only non-empty text whose last byte is not '\n': "a=1" gets one, while
    // "a=1\n" and "" get none.
    return text.isEmpty() || text.endsWith('\n') ? QByteArray() : Crlf;
}

} // namespace

QByteArray earlierConfigCopy(const QByteArray &old, const QByteArray &text)
{
    // The padding is the growth in bytes and never negative: an old text of 10 bytes and a new one
    // of 14 give 4 blanks, and a new one of 8 gives none.
    const qsizetype longerBy = std::max<qsizetype>(0, text.size() - old.size());
    return lineEnd(old) + QByteArray(longerBy, ' ')
        + "Korva: a save of these settings stopped here. Below: the settings it writes, then those it writes over. "
          "The next start finishes the save, unless the lines above were edited since: it then keeps them and drops "
          "these lines"
        + Crlf + text + lineEnd(text) + "Korva: the settings the save writes over:" + Crlf + old + lineEnd(old)
        + "Korva: end of the save's copy: " + QByteArray::number(text.size()) + " bytes to write, SHA-256 "
        + checksum(text) + "; " + QByteArray::number(old.size()) + " bytes written over, SHA-256 " + checksum(old)
        + Crlf;
}

} // namespace korva::testing
