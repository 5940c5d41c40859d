#pragma once
// Reading and writing the files of the web folders, and the one-placeholder
// replacement the page builders fill their templates with.

#include <QByteArray>
#include <QString>

namespace WebSever {

// The file's bytes; throws std::runtime_error when it cannot be read. An
// empty file gives no bytes.
QByteArray ReadFileBytes(const QString &path);
// The file read whole as (UTF-8) text, tags left as they are. Throws as
// ReadFileBytes. The page builders read their templates with it.
QString ReadTextFile(const QString &path);

// The path of file `name` of the current language's web folder.
QString WebFilePath(const QString &name);
// The page text of a builder (UTF-8) followed by CR LF, or any bytes, as
// file `name` of the web folder: the old file is replaced whole, never
// left half written. Throws std::runtime_error when it cannot be written.
void WritePage(const QString &name, const QString &text);
void WriteWebFile(const QString &name, const QByteArray &bytes);

// text with its first occurrence of find replaced by repl; "" (an empty
// page) when text lacks find.
QString ReplaceTag(const QString &text, const QString &find, const QString &repl);

} // namespace WebSever
