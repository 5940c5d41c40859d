/*
 * Opens a document in three checks, each with its own Result. documentPath keeps only a plain file
 * inside the program folder, then xdg-open must exist, and hasHandler must find a default program
 * for the file's type. xdgMime runs one bounded query and keeps only the first line it prints.
 */
#include "mainwindow/DocumentOpener.h"

#include "platform/Launch.h"
#include "platform/ProgramFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

// Upper bound on each xdg-mime query; a slower query counts as no answer.
constexpr int QueryTimeoutMs = 3000;

// The first line xdg-mime prints for these arguments; empty when it cannot
// run or prints nothing.
QString xdgMime(const QStringList &args)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (program.isEmpty())
        return {};
    QProcess query;
    query.start(program, args);
    if (!query.waitForFinished(QueryTimeoutMs) || query.exitStatus() != QProcess::NormalExit)
        return {};
    return QString::fromUtf8(query.readAllStandardOutput()).section(QLatin1Char('\n'), 0, 0).trimmed();
}

} // namespace

QString DocumentOpener::documentPath(const QString &relative)
{
    // Both paths are made canonical, so links and ".." parts are resolved before the prefix test;
    // a missing file gives an empty path and so FileNotFound.
    const QString folder = QFileInfo(korva::ProgramFolder::path()).canonicalFilePath();
    const QString file = QFileInfo(korva::ProgramFolder::resolve(relative)).canonicalFilePath();
    // The added slash keeps a sibling folder whose name merely begins with the program folder's
    // name from passing the test.
    if (folder.isEmpty() || file.isEmpty() || !file.startsWith(folder + QLatin1Char('/')))
        return {};
    const QFileInfo info(file);
    // Directories and executable files are refused, so xdg-open only ever gets plain documents.
    if (!info.isFile() || info.isExecutable())
        return {};
    return file;
}

bool DocumentOpener::hasHandler(const QString &path)
{
    // Without xdg-mime the question stays open; xdg-open decides.
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-mime")).isEmpty())
        return true;
    const QString type = xdgMime({QStringLiteral("query"), QStringLiteral("filetype"), path});
    // A file whose type xdg-mime cannot name has no program to open it.
    if (type.isEmpty())
        return false;
    return !xdgMime({QStringLiteral("query"), QStringLiteral("default"), type}).isEmpty();
}

DocumentOpener::Result DocumentOpener::open(const QString &relative)
{
    const QString path = documentPath(relative);
    if (path.isEmpty())
        return Result::FileNotFound;
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty() || !hasHandler(path))
        return Result::NoAssociation;
    return korva::Launch::start(opener, {path}) ? Result::Opened : Result::Failed;
}
