#include "scheduler/ScheduleTexts.h"

#include "mainwindow/Language.h"
#include "scheduler/ScheduleCodes.h"

namespace DataCenter {

namespace {

// Entry k of a list, "" outside it.
template <std::size_t N>
QString entryOf(const std::array<QString, N> &list, int k)
{
    return k >= 0 && k < int(N) ? list[k] : QString();
}

// The digit a text is made of, else -1.
int digitValue(QStringView text)
{
    return text.size() == 1 && text[0] >= u'0' && text[0] <= u'9' ? text[0].unicode() - u'0' : -1;
}

} // namespace

QString GetActionText(const QString &code)
{
    const int kind = schedule::actionIndex(code);
    if (kind == schedule::ExceptionIndex)
        return language::ActionText[kind] + code.mid(1);
    return entryOf(language::ActionText, kind);
}

QString GetReptText(const QString &code)
{
    if (code.isEmpty())
        return QString();
    switch (code[0].unicode()) {
    case u'D':
        return language::ReptText[1];
    case u'W':
        return entryOf(language::WeeklyText, digitValue(QStringView(code).mid(1)));
    case u'M': {
        // Each "0" of the template stands for the day; the day put in is
        // not looked at again.
        const QString day = code.mid(1);
        QString text;
        for (QChar c : language::MonthlyStr)
            text += c == u'0' ? day : QString(c);
        return text;
    }
    case u'N':
        return language::NoReptStr;
    default:
        return QString();
    }
}

QString GetNoteText(const QString &note)
{
    if (note.isEmpty())
        return QString();
    const int offset = digitValue(QStringView(note).first(1));
    if (offset > 6)
        return QString();
    return language::NoteText[qMax(offset, 0)] + note.mid(1);
}

} // namespace DataCenter
