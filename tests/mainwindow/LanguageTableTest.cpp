// Checks the language table source data/lang/LangData.tsv, the text file from
// which the build makes database/LangData.db. The file is read directly, so
// these checks do not depend on the database layer or the loader.

#include <QFile>
#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <vector>

namespace {

constexpr int kRowCount = 388;
constexpr int kLanguageCount = 3;
const std::array<const char *, kLanguageCount> kLanguageNames = {"English", "Traditional Chinese",
                                                                 "Simplified Chinese"};

struct LanguageRow {
    int number = -1;
    int line = 0;
    std::array<QString, kLanguageCount> text;
};

struct LanguageTable {
    std::vector<LanguageRow> rows;
    QStringList errors;
};

// Undoes the escapes of the file format: \n, \t and \\. Any other backslash
// sequence is an error, so a Windows path written with single backslashes is
// caught instead of silently losing characters.
bool unescape(const QString &field, QString &out)
{
    out.clear();
    for (qsizetype i = 0; i < field.size(); ++i) {
        const QChar c = field.at(i);
        if (c != u'\\') {
            out.append(c);
            continue;
        }
        if (++i == field.size())
            return false;
        switch (field.at(i).unicode()) {
        case u'n': out.append(u'\n'); break;
        case u't': out.append(u'\t'); break;
        case u'\\': out.append(u'\\'); break;
        default: return false;
        }
    }
    return true;
}

LanguageTable readTable()
{
    LanguageTable table;
    QFile file(QStringLiteral(KORVA_SOURCE_DIR "/data/lang/LangData.tsv"));
    if (!file.open(QIODevice::ReadOnly)) {
        table.errors << QStringLiteral("cannot open %1").arg(file.fileName());
        return table;
    }
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        const int lineNumber = int(i) + 1;
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList fields = line.split(u'\t');
        if (fields.size() != 1 + kLanguageCount) {
            table.errors << QStringLiteral("line %1: %2 fields instead of 4").arg(lineNumber).arg(fields.size());
            continue;
        }
        LanguageRow row;
        bool numberOk = false;
        row.number = fields.at(0).toInt(&numberOk);
        row.line = lineNumber;
        if (!numberOk)
            table.errors << QStringLiteral("line %1: row number '%2'").arg(lineNumber).arg(fields.at(0));
        for (int l = 0; l < kLanguageCount; ++l) {
            if (!unescape(fields.at(l + 1), row.text[l]))
                table.errors << QStringLiteral("line %1: bad escape in %2").arg(lineNumber).arg(kLanguageNames[l]);
        }
        table.rows.push_back(row);
    }
    return table;
}

const LanguageTable &table()
{
    static const LanguageTable loaded = readTable();
    return loaded;
}

// Text of row n in language l; a missing row reads as empty (the first test
// reports missing rows).
QString text(int number, int language)
{
    for (const LanguageRow &r : table().rows)
        if (r.number == number)
            return r.text[language];
    return {};
}

std::vector<int> range(int first, int last)
{
    std::vector<int> rows;
    for (int n = first; n <= last; ++n)
        rows.push_back(n);
    return rows;
}

std::vector<int> join(std::initializer_list<std::vector<int>> parts)
{
    std::vector<int> rows;
    for (const auto &p : parts)
        rows.insert(rows.end(), p.begin(), p.end());
    return rows;
}

// Rows that the row map marks as not used by the monitor nor by the SMS sender.
std::set<int> unusedRows()
{
    std::set<int> rows = {9, 10, 16, 73, 178, 216};
    for (const auto &r : {range(23, 26), range(146, 164), range(271, 288)})
        rows.insert(r.begin(), r.end());
    return rows;
}

const std::vector<int> kEventTypeRows = range(131, 142);
const std::vector<int> kActionRows = {95, 96, 3, 97, 98, 99, 100, 101, 112};
const std::vector<int> kDeleteChoiceRows = {106, 91, 93, 94};

TEST(LanguageTable, HoldsEveryRowInOrderWithThreeTexts)
{
    const LanguageTable &t = table();
    EXPECT_TRUE(t.errors.isEmpty()) << t.errors.join(u'\n').toStdString();
    ASSERT_EQ(t.rows.size(), size_t(kRowCount));
    for (int n = 0; n < kRowCount; ++n)
        EXPECT_EQ(t.rows[n].number, n) << "line " << t.rows[n].line;
}

TEST(LanguageTable, EveryUsedRowHasTextInEveryLanguage)
{
    const std::set<int> unused = unusedRows();
    for (int n = 0; n < kRowCount; ++n) {
        // Rows from 315 on are taken as texts are added; one that is
        // taken has its text in all three languages.
        const bool taken = n < 315 || !text(n, 0).isEmpty() || !text(n, 1).isEmpty() || !text(n, 2).isEmpty();
        if (unused.count(n) || !taken)
            continue;
        for (int l = 0; l < kLanguageCount; ++l)
            EXPECT_FALSE(text(n, l).isEmpty()) << "row " << n << " is empty in " << kLanguageNames[l];
    }
}

// Texts that the web pages put inside quoted HTML attributes, and event names
// that travel as bracketed fields of the alert command lines.
TEST(LanguageTable, TextsKeepTheCharactersTheirUsersCannotCarry)
{
    struct Rule {
        const char *what;
        std::vector<int> rows;
        QString forbidden;
    };
    const std::vector<Rule> rules = {
        {"delete-button captions (value='...')", kDeleteChoiceRows, QStringLiteral("'<>")},
        {"event-type names (alt=\"...\", command-line fields)", kEventTypeRows, QStringLiteral("\"[]<>")},
        {"action names (alt=\"...\")", kActionRows, QStringLiteral("\"<>")},
        {"state and mains texts of the web status page", join({range(166, 174), {11, 12}}), QStringLiteral("<>")},
        {"repetition and restart texts of the web day page", join({range(84, 94), range(111, 120)}),
         QStringLiteral("<>")},
    };
    for (const Rule &rule : rules) {
        for (int n : rule.rows) {
            for (int l = 0; l < kLanguageCount; ++l)
                for (QChar c : rule.forbidden)
                    EXPECT_FALSE(text(n, l).contains(c))
                        << rule.what << ": row " << n << " (" << kLanguageNames[l] << ") contains "
                        << QString(c).toStdString();
        }
    }
}

TEST(LanguageTable, TextsFollowTheFormsTheirRolesNeed)
{
    // The monthly template: each "0" becomes the day of the month, so exactly one.
    for (int l = 0; l < kLanguageCount; ++l)
        EXPECT_EQ(text(120, l).count(u'0'), 1) << kLanguageNames[l] << ": " << text(120, l).toStdString();

    // Document paths are appended to the program folder without a separator.
    for (int n : {309, 310})
        for (int l = 0; l < kLanguageCount; ++l)
            EXPECT_TRUE(text(n, l).startsWith(u'\\')) << "row " << n << " (" << kLanguageNames[l] << ")";

    // The question of a window closed without a tray icon is answered by
    // buttons in the user's language: it names none of them, in English or
    // as the language's own caption before a colon.
    static const QRegularExpression englishButton(QStringLiteral("\\b(Yes|No|Cancel)\\b"));
    for (int l = 0; l < kLanguageCount; ++l) {
        const QString question = text(279, l);
        EXPECT_FALSE(englishButton.match(question).hasMatch()) << kLanguageNames[l] << ": " << question.toStdString();
        for (int button : {355, 356, 83})
            for (const QString &colon : {QStringLiteral(":"), QStringLiteral("\uFF1A")})
                EXPECT_FALSE(question.contains(text(button, l) + colon)) << kLanguageNames[l] << ": row " << button;
    }

    // The tray tip "Korva(" state ")" must fit 63 characters.
    for (int n : range(166, 174))
        for (int l = 0; l < kLanguageCount; ++l)
            EXPECT_LE(QStringLiteral("Korva(%1)").arg(text(n, l)).size(), 63) << "row " << n;
}

QFont installedFont(const QString &family, int pointSize)
{
    QFont font(family);
    font.setPointSize(pointSize);
    return font;
}

TEST(LanguageTable, EveryTextHasGlyphsInTheFontsOfItsLanguage)
{
    const std::array<QString, kLanguageCount> families = {
        QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK TC"), QStringLiteral("Noto Sans CJK SC")};
    for (int l = 0; l < kLanguageCount; ++l) {
        const QFont font = installedFont(families[l], 9);
        ASSERT_EQ(QFontInfo(font).family(), families[l]) << "font not installed: " << families[l].toStdString();
        const QFontMetrics metrics(font);
        for (const LanguageRow &r : table().rows) {
            for (char32_t c : r.text[l].toUcs4()) {
                if (c == U'\n' || c == U'\t')
                    continue;
                EXPECT_TRUE(metrics.inFontUcs4(c))
                    << "row " << r.number << " (" << kLanguageNames[l] << "): no glyph for U+" << std::hex
                    << unsigned(c) << std::dec << " in " << families[l].toStdString();
            }
        }
    }
}

// Captions placed on fixed-size controls must fit them. Widths are the room
// the window layouts leave for the text, in pixels, measured in each
// language's font at the program's caption size.
TEST(LanguageTable, CaptionsFitTheControlsThatShowThem)
{
    constexpr int kCaptionPointSize = 8;
    struct Room {
        const char *control;
        std::vector<int> rows;
        int pixels;
    };
    const std::vector<Room> rooms = {
        {"main window control buttons (138 px)", range(1, 6), 130},
        {"rated-value captions before their values (144 px)", range(27, 33), 140},
        {"data-log filter captions (72 px)", range(34, 39), 72},
        {"data-log toolbar buttons (68 px)", range(40, 47), 64},
        {"chart toolbar buttons (69 px)", range(74, 77), 64},
        {"event-type check boxes (121 px with the box)", kEventTypeRows, 100},
        {"chart zoom buttons (41 px)", {201, 202}, 35},
        {"event-log buttons (73 px)", {203, 204, 123}, 69},
        {"delete-choice question (377 px panel)", {102}, 370},
        {"settings: password captions (84 px)", {251, 252}, 82},
        {"settings: search button (89 px)", {257}, 85},
        {"settings: minutes unit (65 px)", {258}, 60},
        {"settings: Celsius and Fahrenheit (80 px)", {259, 260}, 76},
        {"settings: re-entry caption (96 px)", {269}, 92},
        {"settings: power-failure times (200 px)", {265, 266}, 196},
        {"settings: battery-low times (216 px)", {267, 268}, 212},
        {"settings: start-mode texts (163 px)", {313, 314}, 160},
        {"SMS sender status line (289 px)", join({range(185, 200), range(218, 243)}), 285},
    };
    const std::array<QString, kLanguageCount> families = {
        QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK TC"), QStringLiteral("Noto Sans CJK SC")};
    for (int l = 0; l < kLanguageCount; ++l) {
        const QFontMetrics metrics(installedFont(families[l], kCaptionPointSize));
        for (const Room &room : rooms) {
            for (int n : room.rows)
                EXPECT_LE(metrics.horizontalAdvance(text(n, l)), room.pixels)
                    << room.control << ": row " << n << " (" << kLanguageNames[l] << ") \""
                    << text(n, l).toStdString() << "\"";
        }
        // A failed send shows the failure prefix, "-" and the time-out text.
        const QString timeout = text(186, l) + u'-' + text(189, l);
        EXPECT_LE(metrics.horizontalAdvance(timeout), 285) << kLanguageNames[l];
    }
}

} // namespace
