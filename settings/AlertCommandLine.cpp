/*
 * Builds the alert programs' bracketed lines, starts the programs and words how their runs ended.
 * Both start paths resolve the program with Launch::programPath and go through startWatched, which
 * turns a refusal by WatchedRun::start into a StartError carrying its RunEnd. start refuses a line
 * too long for one argument in the same way. shownReason picks, by the RunEnd's cause, the
 * program's own words, a language row filled with the run's details, or RunEnd::text when the row
 * is empty.
 */
#include "settings/AlertCommandLine.h"

#include "platform/Launch.h"
#include "platform/WatchedRun.h"

namespace AlertCommandLine {

namespace {

// Tells TXTSEND that its line comes on standard input.
const QString LineOnInput = QStringLiteral("-");

// Language-table rows of the reasons this program words itself.
constexpr int StartFailedRow = 287;
constexpr int ExitStatusRow = 330;
constexpr int SignalRow = 331;
constexpr int NotEndedRow = 332;
constexpr int NotFoundRow = 333;
constexpr int NotExecutableRow = 334;
constexpr int NotAProgramRow = 357;

void startWatched(const QString &program, const QStringList &args, const QByteArray &input,
                  const korva::WatchedRun::Watch &watch, const Ended &ended)
{
    korva::RunEnd why;
    // why is filled only on failure. Throwing it lets a caller handle a missing program and an
    // oversized line in one catch.
    if (!korva::WatchedRun::start(program, args, input, watch, ended, &why))
        throw StartError(why);
}

// `text` with %2, then %1, put in (a text without them stays as it is).
QString filled(QString text, const QString &first, const QString &second)
{
    // Example: "%1 ended with %2" with first "X" and second "3" gives "X ended with 3".
    return text.replace(QLatin1String("%2"), second).replace(QLatin1String("%1"), first);
}

} // namespace

StartError::StartError(const korva::RunEnd &why)
    : std::runtime_error(why.text().toStdString())
    , m_why(why)
{
}

QString bracketed(const QStringList &fields)
{
    QStringList passed;
    passed.reserve(fields.size());
    // Each field is taken by value, so the replacements leave `fields` as it is. {"a[b]", ""}
    // gives "[a(b)][]"; an empty list gives "[]".
    for (QString field : fields)
        passed << field.replace(QLatin1Char('['), QLatin1Char('(')).replace(QLatin1Char(']'), QLatin1Char(')'));
    return QLatin1Char('[') + passed.join(QStringLiteral("][")) + QLatin1Char(']');
}

bool breaksFields(const QString &value)
{
    for (QChar c : value) {
        if (c == QLatin1Char('[') || c == QLatin1Char(']') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            return true;
    }
    return false;
}

bool fitsOneArgument(const QString &line)
{
    // Counted in UTF-8 bytes, not characters: a line of 70000 two-byte characters (140000 bytes)
    // does not fit.
    return line.toUtf8().size() <= MaxArgumentBytes;
}

void start(const QString &program, const QString &line, const Ended &ended, qint64 patienceMs)
{
    const QString path = korva::Launch::programPath(program);
    if (!fitsOneArgument(line)) {
        korva::RunEnd why;
        // A NotStarted end, so shownReason words it like any other start failure, with this detail
        // after the program's path.
        why.cause = korva::RunEnd::NotStarted;
        why.program = path;
        why.detail = QStringLiteral("its line of %1 bytes is longer than the %2 bytes one argument can carry")
                         .arg(line.toUtf8().size())
                         .arg(MaxArgumentBytes);
        throw StartError(why);
    }
    startWatched(path, {line}, QByteArray(), {patienceMs, false}, ended);
}

void startWithLineOnInput(const QString &program, const QString &line, const QString &about, const Ended &ended,
                          qint64 patienceMs)
{
    QStringList args{LineOnInput};
    if (!about.isEmpty())
        args << about;
    startWatched(korva::Launch::programPath(program), args, line.toUtf8(), {patienceMs, true}, ended);
}

QString shownReason(const korva::RunEnd &end, const std::function<QString(int row)> &row)
{
    using korva::RunEnd;
    const auto worded = [&](int n, const QString &first, const QString &second = QString()) {
        const QString text = row(n);
        // An empty row falls back to RunEnd::text, so a table without the row still gives a
        // reason.
        return text.isEmpty() ? end.text() : filled(text, first, second);
    };
    // The row, then the program's path and `after`.
    const auto named = [&](int n, const QString &after) {
        const QString text = row(n);
        return text.isEmpty() ? end.text() : text + QLatin1Char(' ') + end.program + after;
    };
    switch (end.cause) {
    case RunEnd::EndedWell:
    case RunEnd::SaidWhy:
    case RunEnd::ExitStatus:
        // A program that ended by itself may have said it in the language.
        if (!end.ownWords.isEmpty() || end.cause == RunEnd::EndedWell)
            return end.ownWords;
        return end.cause == RunEnd::SaidWhy ? end.detail
                                            : worded(ExitStatusRow, end.name(), QString::number(end.number));
    case RunEnd::NotFound: return named(NotFoundRow, QString());
    case RunEnd::NotExecutable: return named(NotExecutableRow, QString());
    case RunEnd::NotAProgram: return named(NotAProgramRow, QString());
    case RunEnd::NotStarted: return named(StartFailedRow, QStringLiteral(": ") + end.detail);
    case RunEnd::Signal: return worded(SignalRow, end.name(), QString::number(end.number));
    // Whole minutes, rounded down: a number of 300000 shows as 5, 90000 as 1.
    case RunEnd::NotEnded: return worded(NotEndedRow, end.name(), QString::number(end.number / 60000));
    }
    return end.text();
}

} // namespace AlertCommandLine
