/*
 * Reads the tab-separated UTF-8 text of the language table into rows of texts. parse checks each
 * line's row number and field count and decodes its texts with unescape, stopping at the first bad
 * line with that line's number in the error. The result must hold between MinimumRows and
 * MaximumRows rows.
 */
#include "mainwindow/LanguageTableSource.h"

bool LanguageTableSource::unescape(const QString &text, QString &out)
{
    // Only backslash-n, backslash-t and a doubled backslash are known; any other escape, or a
    // backslash at the very end, fails. The characters a, backslash, t, b give a, a tab and b.
    out.clear();
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\\') {
            out += text[i];
            continue;
        }
        if (++i == text.size())
            return false;
        switch (text[i].unicode()) {
        case u'n':
            out += u'\n';
            break;
        case u't':
            out += u'\t';
            break;
        case u'\\':
            out += u'\\';
            break;
        default:
            return false;
        }
    }
    return true;
}

bool LanguageTableSource::parse(const QByteArray &utf8, QList<QStringList> &rows, QString *error)
{
    rows.clear();
    const QStringList lines = QString::fromUtf8(utf8).split(u'\n');
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QString line = lines[n];
        if (line.endsWith(u'\r'))
            line.chop(1);
        // Comment lines and the empty piece after a final newline are skipped; any other empty
        // line goes on to the field check.
        if (line.startsWith(u'#') || (line.isEmpty() && n == lines.size() - 1))
            continue;
        const auto fail = [&](const QString &why) {
            *error = QStringLiteral("line %1: %2").arg(n + 1).arg(why);
            return false;
        };
        const QStringList fields = line.split(u'\t');
        if (fields.size() != 1 + Languages)
            return fail(QStringLiteral("expected a row number and %1 texts separated by tabs").arg(Languages));
        bool isNumber = false;
        const int number = fields[0].toInt(&isNumber);
        // Rows must be numbered 0, 1, 2 in order with no gaps; comment lines do not count, so
        // after three rows the next must be numbered 3.
        if (!isNumber || number != rows.size())
            return fail(QStringLiteral("expected row %1, found \"%2\"").arg(rows.size()).arg(fields[0]));
        QStringList texts;
        for (int language = 1; language <= Languages; ++language) {
            QString text;
            if (!unescape(fields[language], text))
                return fail(QStringLiteral("bad escape in text %1 (only \\n, \\t and \\\\ are known)").arg(language));
            texts.append(text);
        }
        rows.append(texts);
    }
    if (rows.size() < MinimumRows) {
        *error = QStringLiteral("%1 rows found, the table needs at least %2").arg(rows.size()).arg(MinimumRows);
        return false;
    }
    if (rows.size() > MaximumRows) {
        *error = QStringLiteral("%1 rows found, the program holds at most %2").arg(rows.size()).arg(MaximumRows);
        return false;
    }
    return true;
}
