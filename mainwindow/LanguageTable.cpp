#include "mainwindow/LanguageTable.h"

#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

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

void LanguageTable::copyColumn(qint16 index, std::array<QString, language::LangTextCount> &texts)
{
    if (index < 0)
        return;   // column 0 holds the row keys, no language
    const korva::Database database = korva::Database::open(path());
    if (!database.isOpen())
        return;
    const std::unique_ptr<korva::Recordset> rows = database.openRecordset(LangDataQuery);
    if (!rows)
        return;
    const int column = index + 1;
    if (column >= rows->fieldCount())
        return;
    const int count = std::min(rows->recordCount(), language::LangRowCount);
    for (int n = 0; n < count; ++n) {
        if (!rows->isNullAt(n, column))
            texts[n] = rows->textAt(n, column);
    }
}
