#include "smssender/SmsCommandLine.h"

#include "platform/VbRuntime.h"

#include <QIODevice>

namespace txtsend {

namespace {

// The text between two positions, empty when the brackets leave no room.
QString fieldBetween(const QString &text, qsizetype start, qsizetype end)
{
    if (start >= end || start >= text.size())
        return QString();
    return text.mid(start, end - start);
}

qint16 leadingInteger(const QString &field)
{
    return korva::vb::CInt(korva::vb::Val(field));
}

// Korva's way: "-" alone, or "-" and the name of the event an alert tells
// of, which never holds a "]". A second word that holds one is the line of
// the fields itself, given after a "-": the words are the line.
bool lineOnInput(const QStringList &arguments)
{
    return !arguments.isEmpty() && arguments.first() == SmsCommandLine::FromInput
        && (arguments.size() == 1 || (arguments.size() == 2 && !arguments.at(1).contains(QLatin1Char(']'))));
}

} // namespace

QString SmsCommandLine::fromArguments(const QStringList &arguments, QIODevice &input)
{
    if (lineOnInput(arguments))
        return QString::fromUtf8(input.readAll());
    return arguments.join(QLatin1Char(' '));
}

QString SmsCommandLine::about(const QStringList &arguments)
{
    return lineOnInput(arguments) ? arguments.value(1) : QString();
}

bool SmsCommandLine::AnsyStr(const QString &OptionTxt, SmsOptions &options)
{
    // The field k runs from two past the previous "]" (skipping the "]" and
    // the "[" after it) to just before the next "]"; field 1 starts at 1.
    qsizetype start = 1;
    qsizetype searchFrom = 0;
    for (int k = 1; k <= FieldCount; ++k) {
        const qsizetype close = OptionTxt.indexOf(QLatin1Char(']'), searchFrom);
        if (close < 0)
            return false;
        const QString field = fieldBetween(OptionTxt, start, close);
        switch (k) {
        case 1: options.gateway = leadingInteger(field); break;
        case 2: options.account = field; break;
        case 3: options.password = field; break;
        case 4: options.phone = field; break;
        case 5: options.message = field; break;
        case 6: options.apiId = field; break;
        case 7: options.testMode = field == QLatin1String("T"); break;
        case 8: {
            const qint16 language = leadingInteger(field);
            options.language = (language >= 0 && language <= 2) ? language : 0;
            break;
        }
        }
        start = close + 2;
        searchFrom = close + 1;
    }
    return true;
}

} // namespace txtsend
