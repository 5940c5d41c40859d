#pragma once

#include <QString>

namespace txtsend {

// A field value as it goes into a form body or a query (the account, the
// password, the phone number, the api_id and the message text alike): its
// UTF-8 bytes percent-encoded, every byte but the unreserved characters of
// RFC 3986 (letters, digits, "-", ".", "_", "~"). A form decoder reads back
// exactly the text that was typed: "+", "&", "=", "%", blanks, line breaks
// and characters outside ASCII included.
QString EncodeMsg(const QString &text);

} // namespace txtsend
