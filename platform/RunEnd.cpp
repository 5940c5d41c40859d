/*
 * Turns how a started program ended into one line of text. beforeStart() checks the program path
 * before any start. text() words the line for each cause, and name() shortens the path to its file
 * name.
 */
#include "platform/RunEnd.h"

#include <QFileInfo>

#include <cstring>

namespace korva {

namespace {

QString durationText(qint64 ms)
{
    // 120000 ms gives "2 minutes", while 90000 ms gives "90 s"; whole seconds are shown, with the
    // rest of the milliseconds dropped.
    if (ms % 60000 == 0)
        return QStringLiteral("%1 minutes").arg(ms / 60000);
    return QStringLiteral("%1 s").arg(ms / 1000);
}

} // namespace

QString RunEnd::name() const
{
    return QFileInfo(program).fileName();
}

QString RunEnd::text() const
{
    switch (cause) {
    case EndedWell: return QStringLiteral("%1 ended with exit status 0").arg(name());
    case NotFound: return QStringLiteral("Program not found: %1").arg(program);
    case NotExecutable: return QStringLiteral("Program is not executable: %1").arg(program);
    case NotAProgram: return QStringLiteral("Not a program but a folder: %1").arg(program);
    case NotStarted: return QStringLiteral("Cannot start %1: %2").arg(program, detail);
    case SaidWhy: return detail;
    case ExitStatus: return QStringLiteral("%1 ended with exit status %2").arg(name()).arg(number);
    case Signal:
        return QStringLiteral("%1 ended by signal %2 (%3)")
            .arg(name())
            .arg(number)
            .arg(QString::fromLocal8Bit(::strsignal(int(number))));
    case NotEnded:
        return QStringLiteral("%1 has not ended after %2; it runs on, no longer watched")
            .arg(name(), durationText(number));
    }
    // A cause the switch does not name falls back to the detail text.
    return detail;
}

RunEnd RunEnd::beforeStart(const QString &program)
{
    RunEnd end;
    end.program = program;
    const QFileInfo info(program);
    // The order matters here: a missing path counts as NotFound before a folder counts as
    // NotAProgram, and anything else that is not a regular executable file counts as
    // NotExecutable.
    if (program.isEmpty() || !info.exists())
        end.cause = NotFound;
    else if (info.isDir())
        end.cause = NotAProgram;
    else if (!info.isFile() || !info.isExecutable())
        end.cause = NotExecutable;
    return end;
}

} // namespace korva
