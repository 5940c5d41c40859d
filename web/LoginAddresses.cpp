/*
 * Keeps a short, newest-first list of addresses that logged in with the right password, each with
 * the time of its latest wrong password. load() refills the list from the access log, loggedIn()
 * moves an address to the front, and failed() stamps failures. vouchesFor() combines the two to
 * say whether an address still counts as a known one.
 */
#include "web/LoginAddresses.h"

#include "core/ErrorLine.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

#include <algorithm>
#include <memory>

void LoginAddresses::load()
{
    QString error;
    const korva::Database db = korva::Database::open(korva::Database::programFile(QStringLiteral("\\database\\Event.mdb")), &error);
    // GROUP BY gives each address once, ordered by its newest log row and limited to MaxAddresses;
    // a database that does not open yields no recordset, and the error below is reported.
    const std::unique_ptr<korva::Recordset> rows =
        db.isOpen() ? db.openRecordset(QStringLiteral("SELECT [loginIP] FROM [HTTPLOG] GROUP BY [loginIP] ORDER BY max(rowid) DESC LIMIT ?1"),
                                       {MaxAddresses}, &error)
                    : nullptr;
    if (!rows) {
        ErrorLine::addText(QStringLiteral("HTTPLOG: the addresses of earlier web logins were not read: %1").arg(error));
        return;
    }
    QList<Known> known;
    for (int i = 0; i < rows->recordCount(); ++i) {
        const QString address = rows->textAt(i, 0);
        // A failure time already known for an address carries over into the reloaded list, so a
        // reload does not wipe a recent failure.
        const auto before = std::find_if(m_known.cbegin(), m_known.cend(), [&](const Known &k) { return k.address == address; });
        known.append({address, before != m_known.cend() ? before->lastFailure : std::nullopt});
    }
    m_known = known;
}

void LoginAddresses::loggedIn(const QString &address)
{
    const auto it = std::find_if(m_known.begin(), m_known.end(), [&](const Known &k) { return k.address == address; });
    Known known{address, std::nullopt};
    if (it != m_known.end()) {
        known = *it;
        m_known.erase(it);
    }
    m_known.prepend(known);
    // Dropping the last entry keeps the list at MaxAddresses, losing the address whose login is
    // oldest.
    if (m_known.size() > MaxAddresses)
        m_known.removeLast();
}

void LoginAddresses::failed(const QString &address, qint64 now)
{
    // An address not in the list is left alone; failures are tracked only for known addresses.
    for (Known &k : m_known) {
        if (k.address == address)
            k.lastFailure = now;
    }
}

bool LoginAddresses::vouchesFor(const QString &address, qint64 now) const
{
    return std::any_of(m_known.cbegin(), m_known.cend(), [&](const Known &k) {
        // An address with no recorded failure vouches; one that has failed vouches again once
        // QuietMs has passed since that failure, the boundary included.
        return k.address == address && (!k.lastFailure || now - *k.lastFailure >= QuietMs);
    });
}
