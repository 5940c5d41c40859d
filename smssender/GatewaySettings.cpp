/*
 * Reads gateway addresses and ports from an INI file, starting from the struct's defaults; a path
 * that is not a regular file leaves every field at its default.
 */
#include "smssender/GatewaySettings.h"

#include <QFileInfo>
#include <QSettings>

namespace txtsend {

namespace {

quint16 portValue(const QSettings &ini, const QString &key, quint16 fallback)
{
    if (!ini.contains(key))
        return fallback;
    bool ok = false;
    const uint port = ini.value(key).toString().trimmed().toUInt(&ok);
    // A present but unusable port gives 0, not the default, so "Port=70000" or "Port=abc" leaves
    // the gateway unconfigured; only a missing key falls back.
    return (ok && port >= 1 && port <= 65535) ? quint16(port) : 0;
}

QString textValue(const QSettings &ini, const QString &key)
{
    // A missing key reads as an empty text.
    return ini.value(key).toString().trimmed();
}

} // namespace

QString GatewaySettings::fileName()
{
    return QStringLiteral("txtsend.ini");
}

GatewaySettings GatewaySettings::load(const QString &path)
{
    GatewaySettings settings;
    if (!QFileInfo(path).isFile())
        return settings;
    const QSettings ini(path, QSettings::IniFormat);
    settings.gateway0Address = textValue(ini, QStringLiteral("Gateway0/Address"));
    settings.gateway0HostName = textValue(ini, QStringLiteral("Gateway0/HostName"));
    settings.gateway0Port = portValue(ini, QStringLiteral("Gateway0/Port"), Gateway0DefaultPort);
    settings.gateway1Host = textValue(ini, QStringLiteral("Gateway1/Host"));
    settings.gateway1Port = portValue(ini, QStringLiteral("Gateway1/Port"), Gateway1DefaultPort);
    return settings;
}

} // namespace txtsend
