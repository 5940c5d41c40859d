#pragma once

#include "smssender/GatewaySettings.h"
#include "smssender/SmsTexts.h"

#include <QByteArray>
#include <QString>

namespace smstest {

// Texts that name their own table entry: StatusText(3) is "S3",
// ReplyText(6) "R6", ErrorText(10) "E10"; the start text is "start", the
// text of a gateway without an address "N", and the causes without a table
// entry their initial: "Z" (zero phone), "G" (no such gateway), "K" (no
// known code), "C" (closed early), "A" (no answer), "F" (refused), "H" (host
// not found), "U" (outcome unknown).
txtsend::SmsTexts markerTexts();

// Both gateways on 127.0.0.1 at the given port; gateway 0's Host line names
// "sms.gateway.test".
txtsend::GatewaySettings localSettings(quint16 port);

// The same as a txtsend.ini file in folder.
void writeSettingsFile(const QString &folder, quint16 port);

// A LangData table of 375 rows in database/LangData.db under folder: row n
// holds "en<n>", "tw<n>", "cn<n>" in the three language columns.
void writeLangData(const QString &folder);

// A golden request file of tests/smssender/golden.
QByteArray golden(const QString &name);

// A port on 127.0.0.1 where nobody listens, held for the whole test process:
// a connection to it is refused.
quint16 closedPort();

// A port on 127.0.0.1 that neither takes nor refuses a connection, as a
// gateway that does not answer: its listener's queue of connections not yet
// accepted is full, so the system drops every further attempt and the
// client keeps trying. Held for the whole test process.
quint16 unansweredPort();

} // namespace smstest
