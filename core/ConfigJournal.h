#pragma once
// The journal of an in-place save of config.kvx: what the save writes and
// what it writes over, kept in the program's database folder (which Korva
// writes anyway) and made durable before config.kvx is touched, so that a
// start after a save stopped at any moment can tell from the file's bytes
// alone whether the save reached the disk, stopped half way, or the file
// was changed since. Nothing of it is ever written into config.kvx: no text
// an administrator puts in the file is read as a marker, and the file is
// never cut on the journal's account.

#include <QByteArray>
#include <QString>

#include <optional>

namespace DataCenter::ConfigJournal {

// One in-place save.
struct Entry {
    QString file;       // the file the save writes, every link followed
    QByteArray old;     // its bytes before the save
    QByteArray text;    // the bytes the save writes over them
};

// Program folder & "\database\config.kvx.journal".
QString path();

// The journal's bytes: a first line saying what it is, then the file's
// name, the old text and the new one, each after a line with its length
// (and for the texts, its SHA-256).
QByteArray encode(const Entry &entry);
// The entry these bytes hold; none where they are not a whole journal (cut
// short, or a text whose checksum fails).
std::optional<Entry> decode(const QByteArray &bytes);

// What the file's bytes say of the save, judged against its entry.
enum class Found {
    Written,   // the new text: the save reached the disk, only the journal is left
    Stopped,   // the old text, or the new text written over it part of the way
               // (FrontWrite): the save is to be finished
    Changed,   // anything else: the file was changed after the stop, and is
               // the administrator's as it stands
};
Found judge(const Entry &entry, const QByteArray &fileBytes);

} // namespace DataCenter::ConfigJournal
