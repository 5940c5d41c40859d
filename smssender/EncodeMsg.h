#pragma once

#include <QString>

namespace txtsend {

// The message text as the gateways take it in a form field or query: a
// blank becomes "+", 23 punctuation characters become "%XX", the
// backslash, "&" and the double quote are dropped, everything else
// (letters, digits, line breaks, characters outside ASCII) stays as it is.
QString EncodeMsg(const QString &text);

} // namespace txtsend
