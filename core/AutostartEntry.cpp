/*
 * Builds and writes an XDG autostart entry. folder() takes XDG_CONFIG_HOME, or ~/.config when it
 * is empty; path() adds "<name>.desktop"; text() fills the entry with an Exec line of quoted
 * words; write() makes the folder and stores the text through QSaveFile, so a reader sees either
 * the old file or the whole new one.
 */
#include "core/AutostartEntry.h"

#include <QDir>
#include <QSaveFile>

namespace {

// One argument of an Exec line: quoted, with the characters that are
// special inside quotes escaped; then the backslashes doubled once more,
// because the whole value is a desktop-entry string; "%" is a field code.
QString execWord(const QString &word)
{
    QString quoted;
    for (const QChar c : word) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$')
            || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
    // Traced for a"b: the loop gives a\"b, quoting gives "a\"b", and this doubling gives "a\\"b".
    // The doubling is done after quoting, so it also doubles the escapes the loop just added.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    // For example, 50% becomes 50%%, so the text is not read as a field code.
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return quoted;
}

} // namespace

QString AutostartEntry::folder()
{
    // An unset variable and an empty one both fall back to the home folder.
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty())
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/autostart");
}

QString AutostartEntry::path(const QString &name)
{
    return folder() + QLatin1Char('/') + name + QStringLiteral(".desktop");
}

QString AutostartEntry::text(const QString &name, const QString &program, const QStringList &args)
{
    QStringList words{execWord(program)};
    for (const QString &a : args)
        words << execWord(a);
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=%1\n"
                          "Exec=%2\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(name, words.join(QLatin1Char(' ')));
}

bool AutostartEntry::write(const QString &name, const QString &program, const QStringList &args,
                           QString *error)
{
    // The error text is stored only when the caller passed a pointer; every failure returns false.
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (!QDir().mkpath(folder()))
        return fail(QStringLiteral("cannot create ") + folder());
    QSaveFile file(path(name));
    if (!file.open(QIODevice::WriteOnly))
        return fail(path(name) + QStringLiteral(": ") + file.errorString());
    file.write(text(name, program, args).toUtf8());
    // Nothing replaces the entry until commit succeeds, so a failed write leaves any earlier entry
    // as it was.
    if (!file.commit())
        return fail(path(name) + QStringLiteral(": ") + file.errorString());
    return true;
}
