/*
 * Checks the installed program folder and the makedb tool. Each of the three databases is copied
 * into the fixture directory before it is opened, and the tests check their table layouts and the
 * LangData rows. The icons and event pictures must load at their sizes, and the twelve pictures
 * must all differ. makedb is run as a separate process: lang must compile a tab-separated source
 * in row order with escapes and refuse broken sources without touching the existing target, and
 * create must leave an existing database as it is.
 */
#include "DbFixture.h"

#include "mainwindow/LanguageTableSource.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

using korva::Database;
using korva::FieldType;

namespace {

const QString ProgramDir = QStringLiteral(KORVA_PROGRAM_DIR);
const QString MakeDb = QStringLiteral(KORVA_BINARY_DIR "/tools/makedb/makedb");

struct ToolRun
{
    int exitCode;
    QString errors;
};

// Waits with QProcess's default time limit, then returns the exit code and everything the tool
// wrote to stderr.
ToolRun makedb(const QStringList &args)
{
    QProcess process;
    process.start(MakeDb, args);
    EXPECT_TRUE(process.waitForFinished()) << process.errorString().toStdString();
    return ToolRun{process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
}

QByteArray contentOf(const QString &file)
{
    QFile f(file);
    // A file that can't be read gives an empty array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A language table source of `rows` rows whose texts name their row.
QByteArray languageSource(int rows)
{
    // A comment line comes first. Each row after it is the row number followed by three
    // tab-separated texts that each end in that number, with CRLF line endings.
    QByteArray text = "# comment\n";
    for (int n = 0; n < rows; ++n)
        text += QByteArray::number(n) + "\tRow " + QByteArray::number(n) + "\t列 " + QByteArray::number(n) + "\t行 "
                + QByteArray::number(n) + "\r\n";
    return text;
}

void writeFile(const QString &file, const QByteArray &content)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

struct TableLayout
{
    const char *table;
    QStringList names;
    QList<FieldType> types;
};

// A copy of one of the program folder's databases: opening a database
// changes its files, and other tests copy the program folder meanwhile.
QString copyOfInstalled(const DbFixture &fx, const QString &name)
{
    const QString copy = fx.path(name);
    EXPECT_TRUE(QFile::copy(ProgramDir + QStringLiteral("/database/") + name, copy)) << name.toStdString();
    return copy;
}

TEST(InstallationData, ProgramFolderHoldsTheThreeDatabases)
{
    DbFixture fx;
    // The fields expected in each event table, in order; the names are matched exactly as written.
    const TableLayout layouts[] = {
        {"allevent", {"DateANDTime", "type"}, {FieldType::Date, FieldType::Long}},
        {"schedule", {"munber", "date", "time", "event", "rept", "note"},
         {FieldType::Long, FieldType::Date, FieldType::Text, FieldType::Text, FieldType::Text, FieldType::Text}},
        {"HTTPLOG", {"Time", "loginIP"}, {FieldType::Date, FieldType::Text}},
    };
    Database events = Database::open(copyOfInstalled(fx, QStringLiteral("Event.db")));
    ASSERT_TRUE(events.isOpen());
    for (const TableLayout &layout : layouts) {
        auto rs = events.openRecordset(QString::fromLatin1(layout.table));
        ASSERT_TRUE(rs) << layout.table;
        ASSERT_EQ(rs->fieldCount(), layout.names.size());
        for (int i = 0; i < rs->fieldCount(); ++i) {
            EXPECT_EQ(rs->fieldName(i), layout.names[i]);
            EXPECT_EQ(rs->fieldType(i), layout.types[i]) << layout.table << " " << i;
        }
    }
    EXPECT_TRUE(Database::open(copyOfInstalled(fx, QStringLiteral("data.db"))).isOpen());

    Database lang = Database::open(copyOfInstalled(fx, QStringLiteral("LangData.db")));
    // The extra spaces in the SELECT are accepted. There must be at least 315 rows, and each row's
    // first column equals its position.
    auto rows = lang.openRecordset(QStringLiteral("SELECT  *  FROM LangData"));
    ASSERT_TRUE(rows);
    ASSERT_GE(rows->recordCount(), 315);
    EXPECT_EQ(rows->fieldCount(), 4);
    for (int n = 0; n < rows->recordCount(); ++n)
        ASSERT_EQ(rows->valueAt(n, 0).toInt(), n);
}

TEST(InstallationData, ProgramFolderHoldsTheTrayIconsAndEventPictures)
{
    QStringList icons{QStringLiteral("ico1.ico")};
    // The icons are ico1.ico plus Ico0 to Ico8, ten in all, each 32x32 with an alpha channel.
    for (int n = 0; n <= 8; ++n)
        icons.append(QStringLiteral("Ico%1.ico").arg(n));
    for (const QString &name : icons) {
        const QImage image(ProgramDir + QStringLiteral("/Image/") + name);
        EXPECT_EQ(image.size(), QSize(32, 32)) << name.toStdString();
        EXPECT_TRUE(image.hasAlphaChannel()) << name.toStdString();
    }
    QSet<QByteArray> distinct;
    // There are twelve pictures, EventPic0 to EventPic11. A set of their SHA-1 hashes holding
    // twelve entries means no two files are the same.
    for (int k = 0; k <= 11; ++k) {
        const QString name = ProgramDir + QStringLiteral("/Image/EventPic%1.jpg").arg(k);
        const QImage image(name);
        EXPECT_GE(image.width(), 31) << k;
        EXPECT_GE(image.height(), 31) << k;
        distinct.insert(QCryptographicHash::hash(contentOf(name), QCryptographicHash::Sha1));
    }
    EXPECT_EQ(distinct.size(), 12);   // one picture per event type
}

TEST(InstallationData, LanguageTableCompilesInRowOrderWithEscapes)
{
    DbFixture fx;
    QByteArray source = languageSource(316);
    // Row 7's first text gets the escapes \n, \t and \\, which the tool must turn into a newline,
    // a tab and one backslash.
    source.replace("Row 7\t", "Line one\\nline two\\ttab \\\\ end\t");
    writeFile(fx.path(QStringLiteral("LangData.tsv")), source);
    // The database folder doesn't exist yet, so the tool has to create it.
    const QString target = fx.path(QStringLiteral("database/LangData.db"));
    const ToolRun run = makedb({QStringLiteral("lang"), fx.path(QStringLiteral("LangData.tsv")), target});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    auto rows = Database::open(target).openRecordset(QStringLiteral("SELECT  *  FROM LangData"));
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->recordCount(), 316);
    EXPECT_EQ(rows->textAt(7, 1), QStringLiteral("Line one\nline two\ttab \\ end"));
    // Column 2 is the second text of row 314.
    EXPECT_EQ(rows->textAt(314, 2), QStringLiteral("列 314"));
    EXPECT_EQ(rows->textAt(0, 3), QStringLiteral("行 0"));
}

TEST(InstallationData, BrokenLanguageSourceIsRefusedAndTheOldTableKept)
{
    DbFixture fx;
    const QString source = fx.path(QStringLiteral("LangData.tsv"));
    const QString target = fx.path(QStringLiteral("LangData.db"));
    writeFile(source, languageSource(315));
    ASSERT_EQ(makedb({QStringLiteral("lang"), source, target}).exitCode, 0);
    // The bytes of a good build, compared after every refused run below.
    const QByteArray good = contentOf(target);

    const QByteArray full = languageSource(315);
    // Each broken source comes with text its error must contain. The cases are one row too few,
    // more rows than MaximumRows, an unknown \x escape, row 40 renumbered as 41, and row 9 missing
    // its last field.
    const struct
    {
        QByteArray text;
        const char *reason;
    } broken[] = {
        {languageSource(314), "rows found"},
        // A row the program could not hold would never be shown.
        {languageSource(LanguageTableSource::MaximumRows + 1), "holds at most"},
        {QByteArray(full).replace("12\tRow 12\t", "12\tRow \\x12\t"), "bad escape"},
        {QByteArray(full).replace("\n40\t", "\n41\t"), "expected row 40"},
        {QByteArray(full).replace("\t行 9\r", "\r"), "separated by tabs"},
    };
    // Every broken source must exit with 1 and leave the earlier good file byte for byte.
    for (const auto &b : broken) {
        writeFile(source, b.text);
        const ToolRun run = makedb({QStringLiteral("lang"), source, target});
        EXPECT_EQ(run.exitCode, 1) << b.reason;
        EXPECT_TRUE(run.errors.contains(QString::fromLatin1(b.reason))) << run.errors.toStdString();
        EXPECT_EQ(contentOf(target), good) << b.reason;
    }
}

TEST(InstallationData, SchemaFilesNeverOverwriteADatabase)
{
    DbFixture fx;
    const QString schema = QStringLiteral(KORVA_SOURCE_DIR "/data/schema/Event.sql");
    const QString target = fx.path(QStringLiteral("database/Event.db"));
    // The target's folder doesn't exist yet, so the create run makes it.
    ASSERT_EQ(makedb({QStringLiteral("create"), schema, target}).exitCode, 0);
    Database db = Database::open(target);
    // A #...# date literal goes through execute's rewrite, giving the database one row to keep.
    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO allevent VALUES (#2024/5/17 10:00:00#, 1)")));
    db.close();
    const QByteArray before = contentOf(target);
    // A second create on a database that exists still exits with 0, but the bytes stay the same
    // and the row survives.
    ASSERT_EQ(makedb({QStringLiteral("create"), schema, target}).exitCode, 0);
    EXPECT_EQ(contentOf(target), before);
    EXPECT_EQ(rawQuery(target, QStringLiteral("SELECT type FROM allevent")), QStringList{QStringLiteral("1")});
}

} // namespace
