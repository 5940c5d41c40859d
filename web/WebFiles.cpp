/*
 * Reads files into bytes or UTF-8 text, throwing on failure. Writes web-folder files through a
 * temporary file renamed over the target, and fills templates with single-placeholder replacement.
 */
#include "web/WebFiles.h"

#include "platform/SystemError.h"
#include "web/WebPath.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <cstdio>
#include <stdexcept>

namespace WebSever {

QByteArray ReadFileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(("cannot open " + path + ": " + file.errorString()).toStdString());
    QByteArray bytes = file.readAll();
    // readAll gives no error sign by itself, so the device error is checked to tell a failed read
    // from an empty file.
    if (file.error() != QFileDevice::NoError)
        throw std::runtime_error(("cannot read " + path + ": " + file.errorString()).toStdString());
    return bytes;
}

QString ReadTextFile(const QString &path)
{
    return QString::fromUtf8(ReadFileBytes(path));
}

QString WebFilePath(const QString &name)
{
    return QDir(WebPath::webFolder()).filePath(name);
}

void WritePage(const QString &name, const QString &text)
{
    WriteWebFile(name, (text + QStringLiteral("\r\n")).toUtf8());
}

void WriteWebFile(const QString &name, const QByteArray &bytes)
{
    // A new file renamed over the old one. Not synced to the disk: the
    // pages are made again at every request, only a half-written one must
    // never be served.
    const QString path = WebFilePath(name);
    // Created in the target's own folder, so the rename stays on one file system; auto-removal
    // deletes the file on every failure path.
    QTemporaryFile file(path + QStringLiteral(".XXXXXX"));
    file.setAutoRemove(true);
    const bool written = file.open() && file.write(bytes) == bytes.size() && file.flush();
    // std::rename reports its failure through errno, hence the system error text; a failed write
    // reports the temporary file's own error.
    if (!written || std::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        throw std::runtime_error(("cannot write " + path + ": " + (written ? korva::systemError() : file.errorString()))
                                     .toStdString());
    // After the rename the temporary name no longer exists, so the destructor must not try to
    // remove it.
    file.setAutoRemove(false);
}

QString ReplaceTag(const QString &text, const QString &find, const QString &repl)
{
    const qsizetype at = text.indexOf(find);
    if (at < 0)
        return {};
    return text.left(at) + repl + text.mid(at + find.size());
}

} // namespace WebSever
