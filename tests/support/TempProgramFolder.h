#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QTemporaryDir>

// A temporary program folder for one test: ProgramFolder points at it while
// it lives and returns to its default afterwards.
class TempProgramFolder
{
public:
    TempProgramFolder();
    ~TempProgramFolder();
    TempProgramFolder(const TempProgramFolder &) = delete;
    TempProgramFolder &operator=(const TempProgramFolder &) = delete;

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &relative) const { return m_dir.filePath(relative); }

    // Writes a file (making its folders), returns its full path.
    QString write(const QString &relative, const QByteArray &content = QByteArray()) const;
    // Maps a COM number to a device in the folder's serialports.map; a
    // number mapped again takes the new device.
    void mapPort(int comNumber, const QString &device);

private:
    QTemporaryDir m_dir;
    QMap<int, QString> m_ports;
};
