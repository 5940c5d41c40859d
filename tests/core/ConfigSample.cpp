/*
 * Builds a sample settings file as lines, turns lines into bytes with a chosen line end, and
 * replaces numbered lines within such bytes.
 */
#include "ConfigSample.h"

#include <QList>

namespace korva::testing {

QStringList sampleLines()
{
    QStringList l;
    l << "F" << "3" << "5" << "1" << "C" << "1888" << "T" << "login pw" << "control pw" << "F"
      << "1" << "TFTFFFFFFFFT" << "mail.example.org" << "Korva" << "ups@example.org" << "Admin"
      << "admin@example.org" << "Test subject";
    for (int i = 0; i < 12; ++i)
        l << QStringLiteral("mail text %1").arg(i + 1);
    l << "FFFFFTFFFFFF" << " 1 " << "user" << "sms pw" << "+358401234567" << "3456";
    // The SMS texts carry non-ASCII characters, so join writes multi-byte UTF-8 for them.
    for (int i = 0; i < 12; ++i)
        l << QStringLiteral("sms text %1 電源").arg(i + 1);
    l << "3" << "4" << "2" << "1" << "TFTFT";
    return l;
}

QByteArray join(const QStringList &lines, const char *end)
{
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += line.toUtf8() + end;
    return bytes;
}

QByteArray withLines(const QByteArray &bytes, const std::map<int, QByteArray> &changed)
{
    QList<QByteArray> lines = bytes.split('\n');
    // Splitting on LF leaves each CRLF line's CR in place, so it is carried over: line "b\r" set
    // to "x" becomes "x\r", and the join restores "x\r\n".
    for (const auto &[number, text] : changed)
        lines[number - 1] = text + (lines[number - 1].endsWith('\r') ? "\r" : "");
    return lines.join('\n');
}

} // namespace korva::testing
