#include "mainwindow/LanguageTable.h"

#include "mainwindow/LanguageTableSource.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

#include <QFile>

#include <algorithm>

namespace {

// No ordering clause: the rows come in the table's own order, which is the
// order of the row numbers the texts are known by.
const QString LangDataQuery = QStringLiteral("SELECT  *  FROM LangData");

} // namespace

QString LanguageTable::path()
{
    return korva::Database::programFile(QStringLiteral("\\database\\LangData.mdb"));
}

QString LanguageTable::copyColumn(qint16 index, std::array<QString, language::LangTextCount> &texts)
{
    if (index < 0)
        return QString();   // column 0 holds the row keys, no language
    QString error;
    // Never written at run time: read-only, so that a read-only program
    // folder or a full disk still gives the chosen language.
    const korva::Database database = korva::Database::openReadOnly(path(), &error);
    if (!database.isOpen())
        return error;
    const std::unique_ptr<korva::Recordset> rows = database.openRecordset(LangDataQuery, &error);
    if (!rows)
        return error;
    const int column = index + 1;
    if (column >= rows->fieldCount())
        return QString();
    const int count = std::min(rows->recordCount(), int(texts.size()));
    for (int n = 0; n < count; ++n) {
        if (!rows->isNullAt(n, column))
            texts[n] = rows->textAt(n, column);
    }
    return QString();
}

void LanguageTable::copyBuiltInEnglish(std::array<QString, language::LangTextCount> &texts)
{
    static const QList<QStringList> rows = [] {
        QList<QStringList> parsed;
        QFile source(QStringLiteral(":/lang/LangData.tsv"));
        QString error;
        if (!source.open(QIODevice::ReadOnly) || !LanguageTableSource::parse(source.readAll(), parsed, &error))
            parsed.clear();   // the build checks the same text; never empty in a built program
        return parsed;
    }();
    const qsizetype count = std::min(rows.size(), qsizetype(texts.size()));
    for (qsizetype n = 0; n < count; ++n)
        texts[n] = rows[n].value(0);
}
