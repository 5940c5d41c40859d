#pragma once
// Another local user for the tests that check what such a user can do to a
// running monitor: a child process that switches to the user "nobody" and
// runs a few system calls there. Tests run as root in CI; elsewhere the
// switch is impossible and those tests skip.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace korva::testing {

class OtherUser
{
public:
    // True when this process can become "nobody"; otherwise why not.
    static bool available(QString *why);
    // Runs body as "nobody" in a child process and returns what it returned
    // (an errno value, 0 for success), or -1 when the child failed. The body
    // may only make system calls: it runs in a fork of this process.
    static int run(const std::function<int()> &body);
    // Gives path (and everything in it, but for the paths in `except`) to
    // "nobody"; false when a change failed.
    static bool give(const QString &path, const QStringList &except = {});
    // The command that runs what follows it as "nobody" (setpriv, without
    // the groups of this process; in the group `supplementaryGroup` beside
    // nobody's own when one is given); empty without setpriv.
    static QStringList launcher(int supplementaryGroup = NoGroup);
    static constexpr int NoGroup = -1;
};

// The errno of a connect() to the local socket at path (QFile::encodeName),
// 0 when it connected. Both make system calls only, for OtherUser::run.
int connectError(const QByteArray &path);
// The errno of creating a file at path, 0 when it was created.
int createError(const QByteArray &path);

} // namespace korva::testing
