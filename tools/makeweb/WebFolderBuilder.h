#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// Builds the web folders of the program folder from one source: every page
// template of <source>/pages, with {{key}} replaced by the HTML-escaped text
// of that key in the folder's language (<source>/strings.tsv) and
// {{include:name}} by the file <source>/name, its own placeholders expanded
// the same way; and every
// picture of a picture folder. A file is written only when its bytes
// change; nothing in the web folders is ever deleted (the program writes
// its own pages and charts there).
class WebFolderBuilder
{
public:
    // The web folders in the column order of strings.tsv.
    static const QStringList &folders();

    bool build(const QString &source, const QString &programFolder, const QString &pictures);
    QString error() const { return m_error; }
    int written() const { return m_written; }

private:
    bool readStrings(const QString &file);
    static constexpr int MaxIncludeDepth = 4;
    bool expand(const QString &source, const QString &name, const QString &text, int language, QString *page,
                int depth = 0);
    bool writeIfChanged(const QString &path, const QByteArray &bytes);

    QMap<QString, QStringList> m_strings;   // key -> one text per language
    QString m_error;
    int m_written = 0;
};
