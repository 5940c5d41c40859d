#pragma once
// The log-on start of the monitor: an XDG autostart entry
// ($XDG_CONFIG_HOME/autostart/<name>.desktop, ~/.config when unset).

#include <QString>
#include <QStringList>

class AutostartEntry
{
public:
    static QString folder();
    static QString path(const QString &name);

    // The entry's text: `program` started with `args`, each one word.
    static QString text(const QString &name, const QString &program, const QStringList &args);

    // Writes the entry whole (temporary file, then rename). False with an
    // error text when the folder cannot be made or the file not written.
    static bool write(const QString &name, const QString &program, const QStringList &args,
                      QString *error = nullptr);
};
