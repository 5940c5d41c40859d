/*
 * Rewrites the old engine's SQL before SQLite prepares it. The tokenizer splits the text,
 * statementTokens turns #...# date literals into quoted stored date text and allows only one
 * statement, and recordSource then decides whether a source reads a single table. A single-table
 * source gets ", rowid" after its "*" and, when it has no ordering of its own, ORDER BY rowid.
 * Recordset relies on that last column to find each row again for changes, deletion and search.
 */
#include "platform/db/RecordSourceTranslator.h"

#include "platform/FailWith.h"
#include "platform/db/DbDate.h"
#include "platform/db/SqlTokenizer.h"

#include <optional>

namespace korva {

namespace {

// Tokens of one statement with the date literals rewritten and a final
// semicolon dropped.
bool statementTokens(const QString &sql, QList<SqlToken> &tokens, QString *error)
{
    if (!SqlTokenizer::tokenize(sql, tokens, error))
        return false;
    qsizetype end = tokens.size();
    // Trailing blanks are skipped first so that a final semicolon followed by spaces or a newline
    // is still found and dropped.
    while (end > 0 && tokens[end - 1].kind == SqlToken::Space)
        --end;
    // Only one final semicolon is dropped. Any semicolon before it makes the text a second
    // statement.
    if (end > 0 && tokens[end - 1].kind == SqlToken::Semicolon)
        --end;
    for (qsizetype i = 0; i < end; ++i) {
        SqlToken &t = tokens[i];
        // A semicolon left in the token range means a second statement, which is refused.
        if (t.kind == SqlToken::Semicolon)
            return failWith(error, QStringLiteral("only one SQL statement is allowed"));
        if (t.kind == SqlToken::DateLiteral) {
            // The literal's text includes both '#' marks, so mid(1, size - 2) keeps only what lies
            // between them.
            const std::optional<qint64> seconds = DbDate::fromText(QStringView(t.text).mid(1, t.text.size() - 2));
            if (!seconds)
                return failWith(error, QStringLiteral("not a date: %1").arg(t.text));
            // The date literal becomes an ordinary SQL string holding the same stored text that
            // date fields are written with, so it compares equal to stored dates.
            t = SqlToken{SqlToken::String, u'\'' + DbDate::storedText(*seconds) + u'\''};
        }
    }
    // Cutting at end removes the trailing blanks and the dropped semicolon in one step.
    tokens.resize(end);
    return true;
}

QString joined(const QList<SqlToken> &tokens, qsizetype from = 0, qsizetype to = -1)
{
    if (to < 0)
        to = tokens.size();
    QString text;
    for (qsizetype i = from; i < to; ++i)
        text += tokens[i].text;
    return text;
}

QString unquotedName(const SqlToken &t)
{
    if (t.kind != SqlToken::QuotedName)
        return t.text;
    const QString inner = t.text.mid(1, t.text.size() - 2);
    // A [bracketed] name is returned as it is written inside the brackets, with no un-escaping.
    if (t.text.startsWith(u'['))
        return inner;
    const QChar quote = t.text[0];
    // For a name in double quotes or backticks, a doubled quote inside becomes one quote: "a""b"
    // gives a"b.
    return QString(inner).replace(QString(2, quote), QString(quote));
}

// The source's meaningful tokens: indexes into `tokens` of the non-blank ones.
QList<qsizetype> meaningful(const QList<SqlToken> &tokens)
{
    QList<qsizetype> at;
    for (qsizetype i = 0; i < tokens.size(); ++i)
        if (tokens[i].kind != SqlToken::Space)
            at.append(i);
    return at;
}

bool topLevelWord(const QList<SqlToken> &tokens, qsizetype from, std::initializer_list<QStringView> words,
                  qsizetype *where = nullptr)
{
    // Parentheses are counted so that words inside a subquery or function call are ignored. Only
    // words at nesting depth 0 count as a match.
    int depth = 0;
    for (qsizetype i = from; i < tokens.size(); ++i) {
        const SqlToken &t = tokens[i];
        if (t.kind == SqlToken::Symbol && t.text == u"(")
            ++depth;
        else if (t.kind == SqlToken::Symbol && t.text == u")")
            --depth;
        else if (depth == 0)
            for (QStringView w : words)
                if (t.isWord(w)) {
                    if (where)
                        *where = i;
                    return true;
                }
    }
    return false;
}

} // namespace

// Wraps the name in double quotes and doubles any inner double quote: a"b gives "a""b".
QString RecordSourceTranslator::quoteName(const QString &name)
{
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

bool RecordSourceTranslator::statement(const QString &sql, QString &out, QString *error)
{
    QList<SqlToken> tokens;
    if (!statementTokens(sql, tokens, error))
        return false;
    out = joined(tokens);
    return true;
}

bool RecordSourceTranslator::recordSource(const QString &source, Source &out, QString *error)
{
    QList<SqlToken> tokens;
    if (!statementTokens(source, tokens, error))
        return false;
    const QList<qsizetype> at = meaningful(tokens);
    if (at.isEmpty())
        return failWith(error, QStringLiteral("empty record source"));

    // Any source that does not start with "select" is treated as a table name.
    if (!tokens[at[0]].isWord(u"select")) {
        // A bare table name, possibly bracketed.
        const QString name = at.size() == 1 ? unquotedName(tokens[at[0]]) : source.trimmed();
        out = Source{QStringLiteral("SELECT *, rowid FROM %1 ORDER BY rowid").arg(quoteName(name)), name, true};
        return true;
    }

    // A single-table source has the form "select * from name", followed by nothing or by where,
    // order or limit. The rest of the text must also have no top-level grouping, set operation,
    // join or window clause.
    const bool singleTable = at.size() >= 4 && tokens[at[1]].kind == SqlToken::Symbol && tokens[at[1]].text == u"*"
                             && tokens[at[2]].isWord(u"from")
                             && (tokens[at[3]].kind == SqlToken::Word || tokens[at[3]].kind == SqlToken::QuotedName)
                             && (at.size() == 4 || tokens[at[4]].isWord(u"where") || tokens[at[4]].isWord(u"order")
                                 || tokens[at[4]].isWord(u"limit"))
                             && !topLevelWord(tokens, at[3] + 1,
                                              {u"group", u"having", u"union", u"intersect", u"except", u"join",
                                               u"window"});
    // Any other select is run as written, with no table and no rowid column, so Recordset treats
    // it as read-only.
    if (!singleTable) {
        out = Source{joined(tokens), QString(), false};
        return true;
    }
    // ", rowid" is inserted just after the "*", so the rowid becomes the last column.
    QString sql = joined(tokens, 0, at[1] + 1) + QStringLiteral(", rowid");
    qsizetype limit = -1;
    // A top-level ORDER BY is kept as it is. The ORDER BY rowid is added only when there is none.
    if (topLevelWord(tokens, at[3] + 1, {u"order"}))
        sql += joined(tokens, at[1] + 1);
    else if (topLevelWord(tokens, at[3] + 1, {u"limit"}, &limit))
        sql += joined(tokens, at[1] + 1, limit) + QStringLiteral(" ORDER BY rowid ") + joined(tokens, limit);
    else
        sql += joined(tokens, at[1] + 1) + QStringLiteral(" ORDER BY rowid");
    // The table name is stored unquoted. Recordset quotes it again with quoteName whenever it
    // builds its own statements.
    out = Source{sql, unquotedName(tokens[at[3]]), true};
    return true;
}

} // namespace korva
