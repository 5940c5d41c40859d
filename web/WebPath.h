#pragma once
// From a request's path to a file of the current language's web folder.
// The old mapping is kept ("" and "/" give the default page, the first
// character is dropped, ".." and the character after it are skipped,
// nothing is decoded), and on top of it only an existing file with exactly
// that name inside the web folder is ever served.

#include <QString>
#include <optional>

namespace WebPath {

// The mapped name, relative to the web folder, with "/" between folders:
// "/" -> "login.htm", "/img/a.gif" -> "img/a.gif", "/../x" -> "x".
QString mapPath(const QString &requestPath, const QString &defaultPage);

// The web folder of the current language: program folder & HttpFolder.
QString webFolder();

// The full path of the file a request path names; none when the path holds
// NUL, a control character, "\", "*" or "?", or when the file does not
// exist with exactly that name, is no plain file, or lies (symbolic links
// followed) outside the web folder.
std::optional<QString> servedFile(const QString &requestPath, const QString &defaultPage);

} // namespace WebPath
