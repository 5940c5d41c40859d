/*
 * Cuts SQL text into tokens by scanning left to right; the character at the current index picks
 * the kind. Blanks and comments become Space, quoted runs are measured by endOfQuoted, digits
 * start numbers and letters start words. Each token begins where the last ended, so joining the
 * token texts gives back the input. An unclosed run stops with false, keeping the tokens read
 * before it.
 */
#include "platform/db/SqlTokenizer.h"

namespace korva {

bool SqlToken::isWord(QStringView word) const
{
    return kind == Word && QStringView(text).compare(word, Qt::CaseInsensitive) == 0;
}

namespace {

bool isWordStart(QChar c)
{
    // Any character from 0x80 up starts a word, so names in other scripts stay one Word instead of
    // a run of Symbols.
    return c.isLetter() || c == u'_' || c.unicode() >= 0x80;
}

bool isWordChar(QChar c)
{
    // Digits and $ may continue a word but not start it.
    return isWordStart(c) || c.isDigit() || c == u'$';
}

// Index just past the closing `close` that ends a quoted run opened at `start`;
// a doubled closing character stands for itself. -1 when never closed.
qsizetype endOfQuoted(const QString &sql, qsizetype start, QChar close, bool doubledEscapes)
{
    for (qsizetype i = start + 1; i < sql.size(); ++i) {
        if (sql[i] != close)
            continue;
        // With doubled escapes, "'a''b'" from index 0 skips the pair at 2 and 3 and returns 6, one
        // past the final quote.
        if (doubledEscapes && i + 1 < sql.size() && sql[i + 1] == close) {
            ++i;
            continue;
        }
        return i + 1;
    }
    return -1;
}

} // namespace

bool SqlTokenizer::tokenize(const QString &sql, QList<SqlToken> &tokens, QString *error)
{
    tokens.clear();
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (i < n) {
        const QChar c = sql[i];
        qsizetype end = i + 1;
        // Anything matched by no branch below, such as = or (, stays a one-character Symbol.
        SqlToken::Kind kind = SqlToken::Symbol;
        if (c.isSpace()) {
            while (end < n && sql[end].isSpace())
                ++end;
            kind = SqlToken::Space;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            // A line comment takes its newline with it, or runs to the end of the text when there
            // is none.
            end = sql.indexOf(u'\n', i);
            end = end < 0 ? n : end + 1;
            kind = SqlToken::Space;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            end = sql.indexOf(QLatin1String("*/"), i + 2);
            if (end < 0)
                return fail(QStringLiteral("unclosed comment in SQL text"));
            end += 2;
            kind = SqlToken::Space;
        } else if (c == u'\'') {
            end = endOfQuoted(sql, i, u'\'', true);
            kind = SqlToken::String;
        } else if (c == u'"' || c == u'`') {
            end = endOfQuoted(sql, i, c, true);
            kind = SqlToken::QuotedName;
        } else if (c == u'[') {
            // Brackets have no escape: "[a]]" ends at the first ], leaving the second as a Symbol.
            end = endOfQuoted(sql, i, u']', false);
            kind = SqlToken::QuotedName;
        } else if (c == u'#') {
            end = endOfQuoted(sql, i, u'#', false);
            kind = SqlToken::DateLiteral;
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && sql[i + 1].isDigit())) {
            // Letters, dots and a sign right after e or E stay in the number, so "1.5e-3" is one
            // token while "1-2" splits at the minus.
            while (end < n && (sql[end].isLetterOrNumber() || sql[end] == u'.'
                               || ((sql[end] == u'+' || sql[end] == u'-')
                                   && (sql[end - 1] == u'e' || sql[end - 1] == u'E'))))
                ++end;
            kind = SqlToken::Number;
        } else if (isWordStart(c)) {
            while (end < n && isWordChar(sql[end]))
                ++end;
            kind = SqlToken::Word;
        } else if (c == u';') {
            kind = SqlToken::Semicolon;
        }
        // Only endOfQuoted returns -1 here; the message names the opening character that was never
        // closed.
        if (end < 0)
            return fail(QStringLiteral("unclosed %1 in SQL text").arg(c));
        tokens.append(SqlToken{kind, sql.mid(i, end - i)});
        i = end;
    }
    return true;
}

} // namespace korva
