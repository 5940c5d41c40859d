#include "web/ControlKeys.h"

#include "core/Settings.h"
#include "platform/Clock.h"
#include "web/MD5BAS.h"
#include "web/WebLogin.h"
#include "web/WebSever.h"

#include <QStringList>
#include <deque>

namespace ControlKeys {

namespace {

struct Key {
    QString key;
    qint64 issuedAt = 0;   // Clock::tickCount()
    bool used = false;
};

// Oldest first.
std::deque<Key> &keys()
{
    static std::deque<Key> remembered;
    return remembered;
}

// The words of `text` that have a key's form: 31 letters and digits
// between characters that are neither.
QStringList keysNamedIn(const QString &text)
{
    constexpr qsizetype KeyLength = 31;
    const auto isKeyCharacter = [](QChar c) { return c.unicode() < 0x80 && c.isLetterOrNumber(); };
    QStringList named;
    for (qsizetype i = 0; i < text.size();) {
        qsizetype end = i;
        while (end < text.size() && isKeyCharacter(text[end]))
            ++end;
        if (end - i == KeyLength)
            named << text.mid(i, KeyLength);
        i = end + 1;
    }
    return named;
}

QString innerHash()
{
    const QString &password = DataCenter::settings().ControlPassword;
    return WebLogin::isUsablePassword(password) ? MD5BAS::MD5Hex(password) : QString();
}

} // namespace

QString issue()
{
    std::deque<Key> &all = keys();
    all.push_back({WebSever::MakeRandomKey(), korva::Clock::tickCount(), false});
    while (all.size() > std::size_t(RememberedKeys))
        all.pop_front();
    return all.back().key;
}

QString last()
{
    return keys().empty() ? QString() : keys().back().key;
}

QString hash(const QString &key)
{
    const QString inner = innerHash();
    return inner.isEmpty() ? QString() : MD5BAS::MD5Hex(inner + key);
}

Proof take(const QString &text)
{
    const QString inner = innerHash();
    if (inner.isEmpty())
        return Proof::NoPassword;
    const QStringList named = keysNamedIn(text);
    bool namesOne = false;   // the text names a key remembered
    std::deque<Key> &all = keys();
    const qint64 now = korva::Clock::tickCount();
    for (std::size_t age = 0; age < all.size(); ++age) {
        Key &k = all[all.size() - 1 - age];
        if (!named.isEmpty() && !named.contains(k.key))
            continue;
        namesOne = true;
        if (!text.contains(MD5BAS::MD5Hex(inner + k.key)))
            continue;
        if (k.used || age >= std::size_t(ValidKeys) || now - k.issuedAt > LifeMs)
            return Proof::Stale;
        k.used = true;
        return Proof::Valid;
    }
    // Only keys it names could have been proven: a hash with another key
    // is no guess at the password.
    return named.isEmpty() || namesOne ? Proof::Wrong : Proof::Stale;
}

void clear()
{
    keys().clear();
}

} // namespace ControlKeys
