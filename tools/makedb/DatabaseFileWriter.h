#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Makes the database files of the program folder with SQLite directly (the
// program's own database layer never makes a file). Each file is written
// under a temporary name first and renamed into place when complete.
class DatabaseFileWriter
{
public:
    // Creates `target` from a schema text when no such file exists; an
    // existing file (the user's data) is left alone. `created` tells which.
    static bool createFromSchema(const QString &schemaFile, const QString &target, bool *created, QString *error);

    // Writes the language table LangData: column 0 the row number, columns
    // 1-3 the three languages' texts, rows inserted in row order. Replaces
    // `target`.
    static bool writeLanguageTable(const QList<QStringList> &rows, const QString &target, QString *error);

private:
    static bool build(const QString &target, const QString &script, const QList<QStringList> &rows,
                      QString *temporary, QString *error);
};
