#pragma once
// The addresses the right login password came from lately: the
// MaxAddresses latest, newest first. The server's start reads them from the
// access log (HTTPLOG, whose rows are kept 14 days), so that they outlast a
// restart of Korva, and reads them again after each purge of the log, so
// that an address whose rows it deleted is known no longer; every login
// puts its address first. While others
// guess, such an address is looked at before any address that never logged
// in (GuessPace::Standing::LoggedInBefore), as long as no wrong password
// came from it within QuietMs: a guesser that shares an address with the
// owner loses that place with its first failure.

#include "web/LoginThrottle.h"

#include <QList>
#include <QString>
#include <optional>

class LoginAddresses
{
public:
    static constexpr int MaxAddresses = 16;
    static constexpr qint64 QuietMs = LoginThrottle::QuietMs;

    // Reads the latest of the access log in place of those known (what is
    // known of their failures stays); a log that cannot be read leaves
    // those known, said in the error list.
    void load();
    void loggedIn(const QString &address);
    // A wrong password came from `address` at `now`.
    void failed(const QString &address, qint64 now);
    // The right password came from `address` before, and no wrong one
    // within QuietMs.
    bool vouchesFor(const QString &address, qint64 now) const;

private:
    struct Known {
        QString address;
        std::optional<qint64> lastFailure;
    };
    QList<Known> m_known;   // newest first
};
