#pragma once
// The keys of the pages that can send a shutdown: the control page and the
// schedule day page. Each page served carries a fresh key (tag
// GETCONTROLKEY); a shutdown proves the control password by the hash
// MD5Hex(MD5Hex(ControlPassword) & key) of its page's key.
//
// A key holds for one command, for LifeMs after its page was served, and
// while it is one of the ValidKeys newest: pages open side by side (a
// control page, schedule day pages) all keep working, and a hash seen on
// the wire cannot be sent again. Older keys are remembered a while longer
// so that a command from a page left open too long is told apart from a
// wrong password. The pages also send their key itself beside the hash: a
// key this run never served (a page from before a restart, or one older
// than those remembered) is told apart the same way.

#include <QString>
#include <QtGlobal>

namespace ControlKeys {

inline constexpr qint64 LifeMs = 10 * 60 * 1000;
inline constexpr int ValidKeys = 16;
inline constexpr int RememberedKeys = 64;

// A fresh key, remembered.
QString issue();
// The key issued last; empty before the first.
QString last();
// MD5Hex(MD5Hex(ControlPassword) & key); empty while the control password
// is not usable (WebLogin::isUsablePassword).
QString hash(const QString &key);

enum class Proof {
    Valid,       // the hash of a key that holds; the key is used up
    Stale,       // the hash of a key used before, run out or pushed out
    Wrong,       // no hash of a key served lately: a wrong password, or none
    NoPassword,  // the settings hold no usable control password
};
// The proof a post carries in `text` (up to its first "&", the end of its
// form field): the control hash as the last "+"-separated word, or the word
// before the last when the last is a key (31 letters and digits), the key
// of the page that made it. When that word is the field's first, the hash
// stands straight after the command text, its first `commandLength`
// characters (the letter of S, M and A: "S<hash>"). One hash per post,
// compared whole with the hash of the key it names, or of every key
// remembered when it names none: any other text in that place is a wrong
// password.
Proof take(const QString &text, qsizetype commandLength);

// Forgets every key (the server's start).
void clear();

} // namespace ControlKeys
