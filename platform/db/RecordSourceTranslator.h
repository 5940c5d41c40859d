#pragma once

#include <QString>

namespace korva {

// Turns the record sources and statements written the old engine's way into
// the SQL that SQLite runs.
class RecordSourceTranslator
{
public:
    struct Source
    {
        QString sql;      // the statement to prepare
        QString table;    // the one table behind the rows, empty when there is none
        bool rowidLast;   // the statement's last column is the table's rowid
    };

    // One statement with its #...# date literals replaced by the stored date
    // text. Refused: a second statement, an unclosed quote, a date literal
    // that names no date.
    static bool statement(const QString &sql, QString &out, QString *error = nullptr);

    // A record source: a bare table name, or a select. "Select * From [t]"
    // with an optional Where clause (and no grouping, joins or unions) is a
    // single-table source: it gets the rowid as an extra last column and, with
    // no ordering of its own, the table order (ORDER BY rowid).
    static bool recordSource(const QString &source, Source &out, QString *error = nullptr);

    // A name as a quoted SQL identifier.
    static QString quoteName(const QString &name);
};

} // namespace korva
