#pragma once

#include <QString>
#include <QStringView>
#include <QList>

namespace korva {

// Splits an SQL text into tokens, enough to find the old engine's date
// literals, the words of a select and a second statement without being
// fooled by quoted texts, bracketed names or comments.
struct SqlToken
{
    enum Kind {
        Space,       // blanks and comments
        Word,        // a name or keyword
        Number,
        String,      // '...'
        QuotedName,  // "..." [...] `...`
        DateLiteral, // #...#
        Semicolon,
        Symbol,      // any other character
    };
    Kind kind;
    QString text;   // as written, quotes included

    bool isWord(QStringView word) const;   // a Word equal to `word`, letter case ignored
};

class SqlTokenizer
{
public:
    // False with the reason when a quote, bracket, comment or # is not closed.
    static bool tokenize(const QString &sql, QList<SqlToken> &tokens, QString *error = nullptr);
};

} // namespace korva
