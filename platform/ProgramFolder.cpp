/*
 * Finds the program's folder: first the path set by setPath(), then KORVA_HOME, then the
 * executable's folder, then the current folder. resolve() builds a path under that folder one
 * component at a time, taking each component's real letter case from the directory listing.
 */
#include "platform/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace korva {

namespace {
QString &overridePath()
{
    static QString path;
    return path;
}

// The entry of dir named like name, ignoring letter case; an exact match wins.
QString matchEntry(const QDir &dir, const QString &name)
{
    // The exact name is checked first, so the directory is listed only when that check misses.
    if (QFileInfo::exists(dir.filePath(name)))
        return name;
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return QString();
}
} // namespace

QString ProgramFolder::path()
{
    if (!overridePath().isEmpty())
        return overridePath();
    const QString home = qEnvironmentVariable("KORVA_HOME");
    if (!home.isEmpty())
        return QDir(home).absolutePath();
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

void ProgramFolder::setPath(const QString &folder)
{
    // The folder is made absolute when it is set, so a later change of the current folder does not
    // move it.
    overridePath() = folder.isEmpty() ? QString() : QDir(folder).absolutePath();
}

QString ProgramFolder::resolve(const QString &relative)
{
    QString text = relative;
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList parts = text.split(QLatin1Char('/'), Qt::SkipEmptyParts);

    QString current = path();
    // Once a component is missing, nothing below it can be listed. For example,
    // "\\Database\\new.db" in a folder holding "database" gives ".../database/new.db".
    bool walking = true; // false once a component does not exist
    for (const QString &part : parts) {
        QString name = part;
        // "." and ".." are never looked up; cleanPath folds them into the path.
        if (walking && part != QLatin1String(".") && part != QLatin1String("..")) {
            const QString found = matchEntry(QDir(current), part);
            if (found.isEmpty())
                walking = false;
            else
                name = found;
        }
        current = QDir::cleanPath(current + QLatin1Char('/') + name);
    }
    return current;
}

} // namespace korva
