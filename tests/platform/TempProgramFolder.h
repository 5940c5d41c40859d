#pragma once

#include "platform/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// A temporary program folder for one test; the previous folder comes back
// when it goes.
class TempProgramFolder
{
public:
    TempProgramFolder() { korva::ProgramFolder::setPath(m_dir.path()); }
    ~TempProgramFolder() { korva::ProgramFolder::setPath(QString()); }

    QString path() const { return m_dir.path(); }
    QString filePath(const QString &relative) const { return m_dir.filePath(relative); }

    // Writes a file (making its folders), returns its full path.
    QString write(const QString &relative, const QByteArray &content = QByteArray()) const
    {
        const QString full = filePath(relative);
        QDir().mkpath(QFileInfo(full).absolutePath());
        QFile file(full);
        if (file.open(QIODevice::WriteOnly))
            file.write(content);
        return full;
    }

private:
    QTemporaryDir m_dir;
};
