#pragma once

#include "mainwindow/Language.h"

#include <QList>
#include <QString>
#include <QStringList>

// The language table in its text form: UTF-8, one line per row,
// "<row number>\t<English>\t<Traditional Chinese>\t<Simplified Chinese>",
// rows numbered 0, 1, 2, ... in order; "#" starts a comment line; inside a
// text "\n" is a line break, "\t" a tab and "\\" a backslash.
class LanguageTableSource
{
public:
    static constexpr int MinimumRows = 315;
    // Every row reaches the program's texts (LangText) only while the
    // table has no more rows than those hold.
    static constexpr int MaximumRows = language::LangTextCount;
    static constexpr int Languages = 3;

    // The rows' texts, three per row, in row order. False with the line and
    // the reason when a line is malformed, a row is missing or out of order,
    // or fewer than MinimumRows or more than MaximumRows rows are given.
    static bool parse(const QByteArray &utf8, QList<QStringList> &rows, QString *error);

private:
    static bool unescape(const QString &text, QString &out);
};
