/*
 * Builds the three language folders from one template source. readStrings loads strings.tsv into
 * m_strings, expand fills each template's placeholders from it for a language column, and
 * writeIfChanged stores the result; build drives these per folder and also copies the pictures.
 * Each step stops at the first error and leaves its message in m_error, while files already
 * written stay in place.
 */
#include "WebFolderBuilder.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

namespace {

bool readFile(const QString &path, QByteArray *bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *bytes = file.readAll();
    return true;
}

} // namespace

const QStringList &WebFolderBuilder::folders()
{
    static const QStringList names{QStringLiteral("httpEnglish"), QStringLiteral("httpBig5"), QStringLiteral("httpGB232")};
    return names;
}

bool WebFolderBuilder::readStrings(const QString &file)
{
    QByteArray bytes;
    if (!readFile(file, &bytes)) {
        m_error = QStringLiteral("cannot read ") + file;
        return false;
    }
    // Lines are numbered from 1 in messages, and blank lines and lines starting with # are
    // skipped.
    const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        QStringList fields = line.split(QLatin1Char('\t'));
        // A valid line has a key and then one text per folder, all tab-separated. A repeated key
        // replaces the earlier entry.
        if (fields.size() != 1 + folders().size()) {
            m_error = QStringLiteral("%1:%2: a key and %3 texts expected").arg(file).arg(i + 1).arg(folders().size());
            return false;
        }
        const QString key = fields.takeFirst();
        m_strings.insert(key, fields);
    }
    return true;
}

bool WebFolderBuilder::expand(const QString &source, const QString &name, const QString &text, int language, QString *page,
                              int depth)
{
    static const QRegularExpression placeholder(QStringLiteral("\\{\\{(include:)?([A-Za-z0-9_.-]+)\\}\\}"));
    QString out;
    qsizetype from = 0;
    // Text between matches is copied verbatim, and from marks the end of the last match.
    for (QRegularExpressionMatchIterator it = placeholder.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += text.mid(from, m.capturedStart() - from);
        from = m.capturedEnd();
        const QString key = m.captured(2);
        if (m.hasCaptured(1) && !m.captured(1).isEmpty()) {
            QByteArray included;
            QString expanded;
            // The included file is read relative to source, not to pages.
            if (!readFile(QDir(source).filePath(key), &included)) {
                m_error = QStringLiteral("%1: cannot include %2").arg(name, key);
                return false;
            }
            // The page itself is depth 0. Four nested includes are allowed and a fifth fails,
            // which also ends any include cycle.
            if (depth >= MaxIncludeDepth) {
                m_error = QStringLiteral("%1: includes nested deeper than %2").arg(name).arg(MaxIncludeDepth);
                return false;
            }
            if (!expand(source, key, QString::fromUtf8(included), language, &expanded, depth + 1))
                return false;
            // Included text goes in unescaped, with its own placeholders already filled.
            out += expanded;
        } else if (m_strings.contains(key)) {
            // The column is the language index, so 0 picks the httpEnglish text.
            out += m_strings.value(key).at(language).toHtmlEscaped();
        } else {
            m_error = QStringLiteral("%1: no text %2 in strings.tsv").arg(name, key);
            return false;
        }
    }
    *page = out + text.mid(from);
    return true;
}

bool WebFolderBuilder::writeIfChanged(const QString &path, const QByteArray &bytes)
{
    QByteArray old;
    // Identical bytes are skipped, so the file's timestamp and m_written stay unchanged.
    if (readFile(path, &old) && old == bytes)
        return true;
    // QSaveFile writes a temporary file and renames it on commit, so a failed write leaves the old
    // file whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        m_error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    ++m_written;
    return true;
}

bool WebFolderBuilder::build(const QString &source, const QString &programFolder, const QString &pictures)
{
    if (!readStrings(QDir(source).filePath(QStringLiteral("strings.tsv"))))
        return false;
    const QDir pages(QDir(source).filePath(QStringLiteral("pages")));
    // Templates and pictures are listed once, in name order, and reused for every language.
    const QStringList templates = pages.entryList(QDir::Files, QDir::Name);
    const QStringList pictureFiles = QDir(pictures).entryList(QDir::Files, QDir::Name);
    for (int language = 0; language < folders().size(); ++language) {
        const QDir folder(QDir(programFolder).filePath(folders()[language]));
        if (!folder.mkpath(QStringLiteral("."))) {
            m_error = QStringLiteral("cannot make ") + folder.path();
            return false;
        }
        for (const QString &name : templates) {
            QByteArray text;
            QString page;
            if (!readFile(pages.filePath(name), &text)) {
                m_error = QStringLiteral("cannot read ") + pages.filePath(name);
                return false;
            }
            if (!expand(source, name, QString::fromUtf8(text), language, &page)
                || !writeIfChanged(folder.filePath(name), page.toUtf8()))
                return false;
        }
        // Pictures are copied byte for byte into every folder.
        for (const QString &name : pictureFiles) {
            QByteArray bytes;
            if (!readFile(QDir(pictures).filePath(name), &bytes)) {
                m_error = QStringLiteral("cannot read ") + QDir(pictures).filePath(name);
                return false;
            }
            if (!writeIfChanged(folder.filePath(name), bytes))
                return false;
        }
    }
    return true;
}
