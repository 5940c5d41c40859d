/*
 * Keeps the page keys in one function-local deque, oldest at the front. issue appends a random key
 * with its tick and drops the oldest beyond RememberedKeys. take searches from the newest,
 * compares the posted hash with MD5Hex(MD5Hex(password) + key) and marks the matching key used.
 */
#include "web/ControlKeys.h"

#include "core/Settings.h"
#include "platform/Clock.h"
#include "web/MD5BAS.h"
#include "web/WebLogin.h"
#include "web/WebSever.h"

#include <QList>
#include <QStringView>
#include <algorithm>
#include <deque>
#include <optional>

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

// A word that has a key's form: 31 letters and digits.
bool isKey(QStringView word)
{
    constexpr qsizetype KeyLength = 31;
    // The ASCII test is needed because isLetterOrNumber also accepts letters of other scripts.
    return word.size() == KeyLength
           && std::all_of(word.begin(), word.end(), [](QChar c) { return c.unicode() < 0x80 && c.isLetterOrNumber(); });
}

// The hash and the key named in their places in the field.
struct Named {
    QStringView hash;
    std::optional<QStringView> key;
};

Named namedIn(const QString &text, qsizetype commandLength)
{
    QStringView field(text);
    if (const qsizetype amp = field.indexOf(u'&'); amp >= 0)
        field = field.first(amp);
    const QList<QStringView> words = field.split(u'+');
    // A lone word is never taken as the key, even with a key's shape: it must be the hash.
    const bool keyed = words.size() >= 2 && isKey(words.last());
    const qsizetype at = words.size() - (keyed ? 2 : 1);
    // Example: "S<hash>+<key>" splits into two words, so at is 0 and the hash is the first word
    // without its leading S. The min stops a word shorter than the command from being sliced past
    // its end.
    const QStringView hash = at == 0 ? words[at].sliced(std::min(commandLength, words[at].size())) : words[at];
    return {hash, keyed ? std::optional<QStringView>(words.last()) : std::nullopt};
}

QString innerHash()
{
    const QString &password = DataCenter::settings().ControlPassword;
    // An empty result makes take answer NoPassword and makes hash return empty.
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

Proof take(const QString &text, qsizetype commandLength)
{
    const QString inner = innerHash();
    if (inner.isEmpty())
        return Proof::NoPassword;
    const Named named = namedIn(text, commandLength);
    bool namesOne = false;   // the text names a key remembered
    std::deque<Key> &all = keys();
    const qint64 now = korva::Clock::tickCount();
    // age 0 is the newest key, and the ValidKeys test counts in this order. So the 17th newest key
    // is stale even when it is unused and still within LifeMs.
    for (std::size_t age = 0; age < all.size(); ++age) {
        Key &k = all[all.size() - 1 - age];
        if (named.key && *named.key != k.key)
            continue;
        namesOne = true;
        if (named.hash != MD5BAS::MD5Hex(inner + k.key))
            continue;
        if (k.used || age >= std::size_t(ValidKeys) || now - k.issuedAt > LifeMs)
            return Proof::Stale;
        k.used = true;
        return Proof::Valid;
    }
    // Only the key it names could have been proven: a hash with another key
    // is no guess at the password.
    return !named.key || namesOne ? Proof::Wrong : Proof::Stale;
}

void clear()
{
    keys().clear();
}

} // namespace ControlKeys
