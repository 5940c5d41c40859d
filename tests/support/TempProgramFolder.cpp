/*
 * Points ProgramFolder at a temporary directory while the object lives and back to an empty path
 * afterwards; mapPort rewrites serialports.map from every mapping so far.
 */
#include "TempProgramFolder.h"

#include "platform/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TempProgramFolder::TempProgramFolder()
{
    korva::ProgramFolder::setPath(m_dir.path());
}

TempProgramFolder::~TempProgramFolder()
{
    korva::ProgramFolder::setPath(QString());
}

QString TempProgramFolder::write(const QString &relative, const QByteArray &content) const
{
    const QString full = filePath(relative);
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile file(full);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(content);
    return full;
}

void TempProgramFolder::mapPort(int comNumber, const QString &device)
{
    m_ports.insert(comNumber, device);
    QByteArray map;
    // QMap runs in key order, so COM1 is written before COM3 whatever order they were mapped in.
    for (auto it = m_ports.cbegin(); it != m_ports.cend(); ++it)
        map += QStringLiteral("COM%1=%2\n").arg(it.key()).arg(it.value()).toUtf8();
    write(QStringLiteral("serialports.map"), map);
}
