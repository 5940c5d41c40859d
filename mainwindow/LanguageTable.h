#pragma once
// The language database: table LangData of database/LangData.db, one row
// per text, column 0 the row's key and columns 1, 2, 3 the English,
// Traditional Chinese and Simplified Chinese texts.

#include "mainwindow/Language.h"

#include <QString>
#include <QtGlobal>

class LanguageTable
{
public:
    // The database file below the program folder.
    static QString path();

    // Copies every row of the language's column (index + 1) into `texts`,
    // in table order, as many as `texts` holds. Whatever cannot be read
    // keeps the text it had: all of them when the column is missing or the
    // index is negative; a NULL cell its own row; rows past the table's end
    // theirs. Returns why the file or its table cannot be read (nothing
    // copied then), empty when read.
    static QString copyColumn(qint16 index, std::array<QString, language::LangTextCount> &texts);

    // Copies every row of the English texts compiled into the program:
    // what the windows show when the database cannot be read.
    static void copyBuiltInEnglish(std::array<QString, language::LangTextCount> &texts);
};
