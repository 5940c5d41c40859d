/*
 * Percent-encodes UTF-8 bytes; the ASCII result survives the Latin-1 conversion unchanged.
 */
#include "smssender/EncodeMsg.h"

#include <QByteArray>

namespace txtsend {

QString EncodeMsg(const QString &text)
{
    return QString::fromLatin1(text.toUtf8().toPercentEncoding());
}

} // namespace txtsend
