/*
 * Maps COM numbers 1 to 16 to serial device paths. A built-in table gives the defaults, and the
 * map file in the program folder replaces them number by number. Both device() and existingPorts()
 * reread that file on every call, so nothing is cached between calls.
 */
#include "platform/PortMap.h"

#include "platform/ProgramFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace korva {

namespace {
// COM1 gives /dev/ttyS0, COM5 gives /dev/ttyUSB0 and COM13 gives /dev/ttyACM0; any number outside
// 1 to 16 gives an empty text.
QString builtInDevice(int n)
{
    if (n >= 1 && n <= 4)
        return QStringLiteral("/dev/ttyS%1").arg(n - 1);
    if (n >= 5 && n <= 12)
        return QStringLiteral("/dev/ttyUSB%1").arg(n - 5);
    if (n >= 13 && n <= 16)
        return QStringLiteral("/dev/ttyACM%1").arg(n - 13);
    return QString();
}

// "COM3=/dev/pts/7" lines; blanks around the parts, letter case of "COM",
// empty lines and lines starting with '#' are allowed. "COM3=" with no
// device takes the port away.
QHash<int, QString> readOverrides()
{
    QHash<int, QString> map;
    QFile file(PortMap::mapFilePath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return map;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString key = line.left(eq).trimmed();
        if (!key.startsWith(QLatin1String("COM"), Qt::CaseInsensitive))
            continue;
        bool ok = false;
        // "COM3" yields 3; a key such as "COMX", or a number outside FirstPort to LastPort, fails
        // here and the line is skipped.
        const int number = key.mid(3).toInt(&ok);
        if (!ok || number < PortMap::FirstPort || number > PortMap::LastPort)
            continue;
        // A later line for the same number replaces an earlier one. An empty value is stored as
        // well, so it hides the built-in device.
        map.insert(number, line.mid(eq + 1).trimmed());
    }
    return map;
}
} // namespace

QString PortMap::mapFilePath()
{
    return ProgramFolder::resolve(QStringLiteral("serialports.map"));
}

QString PortMap::device(int comNumber)
{
    const QHash<int, QString> overrides = readOverrides();
    const auto it = overrides.constFind(comNumber);
    return it != overrides.constEnd() ? *it : builtInDevice(comNumber);
}

QList<int> PortMap::existingPorts()
{
    const QHash<int, QString> overrides = readOverrides();
    QList<int> result;
    for (int n = FirstPort; n <= LastPort; ++n) {
        // An empty override gives an empty dev, so the port is left out even when its built-in
        // device exists.
        const QString dev = overrides.value(n, builtInDevice(n));
        if (!dev.isEmpty() && QFileInfo::exists(dev))
            result.append(n);
    }
    return result;
}

} // namespace korva
