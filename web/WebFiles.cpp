#include "web/WebFiles.h"

#include <QFile>
#include <stdexcept>

namespace WebSever {

QByteArray ReadFileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(("cannot open " + path + ": " + file.errorString()).toStdString());
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw std::runtime_error(("cannot read " + path + ": " + file.errorString()).toStdString());
    return bytes;
}

QString ReadTextFile(const QString &path)
{
    return QString::fromUtf8(ReadFileBytes(path));
}

QString ReplaceTag(const QString &text, const QString &find, const QString &repl)
{
    const qsizetype at = text.indexOf(find);
    if (at < 0)
        return {};
    return text.left(at) + repl + text.mid(at + find.size());
}

} // namespace WebSever
