/*
 * Turns a request path into a file of the current language's web folder. mapPath applies the
 * character mapping, and webFolder resolves the configured folder against the program folder.
 * servedFile refuses unusual characters, then compares canonical paths so that no link or skipped
 * part leads outside the folder.
 */
#include "web/WebPath.h"

#include "core/DataCenterConfig.h"
#include "platform/ProgramFolder.h"

#include <QDir>
#include <QFileInfo>

namespace WebPath {

QString mapPath(const QString &requestPath, const QString &defaultPage)
{
    if (requestPath.isEmpty() || requestPath == QLatin1String("/"))
        return defaultPage;
    const QString rest = requestPath.mid(1);
    QString walked;
    for (qsizetype i = 0; i < rest.size(); ++i) {
        // Example: "/a../b" maps to "ab": the two dots and the "/" after them are skipped.
        if (rest.mid(i, 2) == QLatin1String("..")) {
            i += 2;   // the two dots and the character after them
            continue;
        }
        walked += rest[i];
    }
    return walked;
}

QString webFolder()
{
    QString folder = DataCenter::GetHttpFolder();
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir(korva::ProgramFolder::path()).filePath(folder);
}

std::optional<QString> servedFile(const QString &requestPath, const QString &defaultPage)
{
    for (QChar c : requestPath) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == QLatin1Char('\\') || c == QLatin1Char('*')
            || c == QLatin1Char('?'))
            return std::nullopt;
    }
    const QString name = mapPath(requestPath, defaultPage);
    // Canonical paths follow symbolic links and are empty for missing paths, so a missing web
    // folder refuses every request.
    const QString folder = QFileInfo(webFolder()).canonicalFilePath();
    const QFileInfo file(QDir(webFolder()).filePath(name));
    if (folder.isEmpty() || name.isEmpty() || !file.isFile())
        return std::nullopt;
    const QString real = file.canonicalFilePath();
    // The added "/" keeps a sibling folder whose name begins with the web folder's name from
    // matching.
    if (!real.startsWith(folder + QLatin1Char('/')))
        return std::nullopt;
    return file.absoluteFilePath();
}

} // namespace WebPath
