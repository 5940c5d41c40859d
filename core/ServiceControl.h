#pragma once
// The system service of the monitor: the systemd unit korvaservice.service.
// Installing writes the unit into the unit folder and enables it; starting
// and stopping go through systemctl, waited for. Each says whether it
// worked, and a failed install or uninstall leaves things as they were.
// The unit runs the program headless with KORVA_SERVICE=1, which is how the
// program knows it runs as the service. Its stop request is SIGTERM.
//
// The systemctl program (env KORVA_SYSTEMCTL) and the unit folder (env
// KORVA_UNIT_DIR) can be pointed elsewhere, so tests never touch the host.

#include <QString>
#include <QStringList>

class ServiceControl
{
public:
    static inline const QString UnitName = QStringLiteral("korvaservice.service");
    static inline const QString DisplayName = QStringLiteral("Korva");

    static QString systemctlPath();
    static QString unitFolder();
    static QString unitPath();

    // The text of the unit for the executable `program` run in `folder`.
    static QString unitText(const QString &program, const QString &folder);

    // Writes the unit, reloads systemd and enables the unit. False with an
    // error text when any of that failed; the unit file is then as it was
    // before (none, or the one installed earlier).
    static bool install(const QString &program, const QString &folder, QString *error = nullptr);
    // Disables the unit, removes its file and reloads systemd. False with an
    // error text when any of that failed; the unit is then kept, enabled as
    // before. Without a unit file there is nothing to do: true, and the
    // error text says so.
    static bool uninstall(QString *error = nullptr);

    // "systemctl start|stop korvaservice.service", waited for: false with
    // systemctl's own words when it failed.
    static bool startService(QString *error = nullptr);
    static bool stopService(QString *error = nullptr);
    // "systemctl stop korvaservice.service", detached: the service's own
    // request to be stopped, which it cannot wait for.
    static bool requestStop(QString *error = nullptr);

    // True while this process runs as the service.
    static bool runningAsService();

    // Tells the service manager that the service is up (sd_notify
    // "READY=1"); nothing when not started by systemd.
    static void connect();

    // An entry of the system journal. `type` picks the priority (1 error,
    // 2 warning, anything else information); `id` is kept in the text.
    static void logEvent(int type, int id, const QString &text);

private:
    static bool runSystemctl(const QStringList &args, QString *error);
};
