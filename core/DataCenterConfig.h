#pragma once
// config.kvx: the 53-line settings file beside the program, and the
// language index with the web-page folder that goes with it.
//
// The file is plain UTF-8 text, one value per line, every line ended by
// CR LF, no keys and no escaping; its line order is fixed (see ConfigText).
// Reading also accepts lines ended by a lone LF (a file touched by a Linux
// editor), a lone CR, or more than one CR before the LF (ConfigLines):
// each is one line end. Writing is always CR LF. A text line that is not UTF-8 (written
// in another code page) is kept byte for byte until its setting changes.

#include "core/Settings.h"

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <functional>
#include <stdexcept>

namespace DataCenter {

constexpr int ConfigLineCount = 53;

// A configuration file that cannot be read or written.
class ConfigError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Program folder & "\config.kvx".
QString ConfigPath();

// The 53 lines of the file for these settings and the link port of line 2.
// Throws ConfigError when a text holds a line break: it could not be read
// back on its one line and would shift every later line.
QByteArray ConfigText(const Settings &values, qint16 connectPort);

// Reads the lines of a present file into `values`, in file order. Line 2
// is handed to `onConnectPort` when it is read; line 11 goes through the
// language rule of SetLanguage. Throws ConfigError on a file with fewer
// than 53 lines or a number outside -32768..32767; the lines read before
// the failing one keep their new values.
void ReadConfigText(const QByteArray &text, Settings &values,
                    const std::function<void(qint16)> &onConnectPort);

enum class ConfigRead { Read, Missing };

// The whole read of the start-up: a missing file shows "LOAD CONFIG ERROR"
// and sets the first-run values; a present one is read by ReadConfigText,
// and when it says first run the language comes from `locale`. Where the
// journal of an in-place save of the file stands beside the databases (a
// save stopped by a crash or a failing write), the file's bytes decide
// (ConfigJournal): the new text, or the old one with the new one written
// part of the way over it, read as the new text; anything else is the
// administrator's, read as it stands. Without a journal, a file that ends
// with the whole copy a save of an earlier release kept there is read as
// the copy tells (ConfigCopy). What the read finds worth saying (lines that
// are not UTF-8, a stopped save) waits for ReportConfigNotes; what it leaves
// to do, for FinishStoppedSave.
ConfigRead ReadConfigFile(const QString &path, Settings &values,
                          const std::function<void(qint16)> &onConnectPort,
                          const QLocale &locale = QLocale::system());

// Settles what a stopped save left, as the last ReadConfigFile found it.
// With a journal: where the save stopped, it is finished (the new text
// written over the front, the file cut to it); the journal is removed;
// a file that is the administrator's is never written. Without one, a
// whole copy of an earlier release is settled as that release did: the
// save finished, or lines edited above it kept, the copy cut off at its own
// first line and lines added after it following the settings; a copy that
// cannot tell an edit from the stop, or one not whole, is left. Nothing is
// done when the file changed since it was read. What was done, or why not,
// is said by ReportConfigNotes. The start-up calls it once the start can no
// longer fail: a start that fails changes nothing.
void FinishStoppedSave();

// Says in the error list what the last ReadConfigFile and FinishStoppedSave
// found worth saying, and on the message line what the user must act on
// (a file changed after a save had stopped replaced that save's settings; a
// copy of an earlier release was read, or its remains were found). The
// start-up calls it once the start can no longer fail: a start that fails
// says only its failure.
void ReportConfigNotes();

// Writes the file whole: a temporary file beside it, flushed to disk, then
// renamed over the old one, so the old file stays intact until the new one
// is complete. A config.kvx that is a symbolic link stays one: the file it
// leads to (found as the system finds it, every link of the way followed)
// is written, beside that file. The new file keeps the old one's owner,
// group and mode; a file saved for the first time gets mode 0600 (it holds
// passwords). A save that cannot keep the owner (only root can) or the
// group makes the file the saving user's and says so in the error list; a
// group it cannot keep gets no more than all others. Where the file exists
// but cannot be replaced (no file can be made beside it, or a sticky folder
// lets this user write it but not replace it), it is rewritten in place
// (RewriteInPlace), and the error list says once that it was not replaced
// whole. A file replaced whole leaves no journal of an earlier in-place save
// of it. Throws ConfigError when the system refuses the save.
void SaveConfigFile(const QString &path, const Settings &values, qint16 connectPort);

// Writes `bytes` over the file itself, which keeps its owner, group and
// mode: the journal (ConfigJournal) is first made durable, then the bytes
// are written over the front and flushed, the file is cut to them and
// flushed, and the journal removed. Whatever stops it, the next start reads
// the old settings or the new ones, whole. Where the journal cannot be
// written (no database folder, a full disk), the save throws ConfigError
// with the system's reason and the file is not touched. A later failure
// does not fail the save: the journal stays, the next start finishes the
// save from it, and the error list says so.
void RewriteInPlace(const QString &file, const QByteArray &bytes);

// Writes config.kvx from settings() and the controller's link port.
void SaveConfig();
// The controller hands in its link port (Form12.ConnectPort) while loaded.
void SetLinkPortSource(std::function<qint16()> source);

// Language of a first run: Chinese (Taiwan) 1, Chinese (China) 2, else 0.
qint16 LanguageFromLocale(const QLocale &locale);

// Stores the language index and, for 0-2, its web folder ("httpEnglish\",
// "httpBig5\", "httpGB232\"); any other index keeps the folder.
void SetLanguage(qint16 &index);
void SetLanguage(Settings &values, qint16 index);
QString GetLanguageIndexText();
QString GetHttpFolder();

} // namespace DataCenter
