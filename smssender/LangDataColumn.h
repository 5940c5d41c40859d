#pragma once

#include <QString>
#include <QStringList>

namespace txtsend {

// One language's texts of the table LangData: the texts of one column of
// every row, in table order. A missing database file is never created.
class LangDataColumn
{
public:
    // column 1 English, 2 Traditional Chinese, 3 Simplified Chinese. An
    // empty list and an error text when the file, the table or the column
    // is missing.
    static QStringList read(const QString &databasePath, int column, QString *error = nullptr);
};

} // namespace txtsend
