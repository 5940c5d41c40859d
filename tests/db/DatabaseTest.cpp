/*
 * Tests korva::Database against files that DbFixture makes with raw SQLite, then reads back
 * through rawQuery on a separate connection. The tests cover opening (no file is ever created, WAL
 * journal and NORMAL sync), table lookup and day-table creation with its name rules, and another
 * connection making a table in the meantime. They also cover quoted drops, value binding with
 * single-statement execution, handles that share and outlive a connection, read-only handles, and
 * the mapping of old program file names. ProgramFolder's path is global, so the test that sets it
 * clears it again at the end.
 */
#include "DbFixture.h"

#include "platform/ProgramFolder.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sqlite3.h>

using korva::Database;
using korva::FieldType;

namespace {

TEST(Database, MissingFileIsAnErrorAndNoFileIsMade)
{
    DbFixture fx;
    QString error;
    const Database db = Database::open(fx.path(QStringLiteral("data.db")), &error);
    EXPECT_FALSE(db.isOpen());
    EXPECT_TRUE(error.contains(QStringLiteral("not found"))) << error.toStdString();
    // A failed open leaves no file behind.
    EXPECT_FALSE(QFile::exists(fx.path(QStringLiteral("data.db"))));
}

TEST(Database, FileThatIsNoDatabaseIsAnError)
{
    DbFixture fx;
    QFile text(fx.path(QStringLiteral("Event.db")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    // 4096 bytes of 'x' give a file that has no SQLite header.
    text.write(QByteArray(4096, 'x'));
    text.close();
    QString error;
    EXPECT_FALSE(Database::open(text.fileName(), &error).isOpen());
    EXPECT_FALSE(error.isEmpty());
}

TEST(Database, OpensInWalModeWithNormalSync)
{
    DbFixture fx;
    const QString file = fx.makeDatabase(QStringLiteral("data.db"));
    // A file fresh from the fixture is in SQLite's default delete journal mode. Reading wal
    // afterwards shows that open switched it, and the change is stored in the file, so a separate
    // connection sees it.
    ASSERT_EQ(rawQuery(file, QStringLiteral("PRAGMA journal_mode")), QStringList{QStringLiteral("delete")});
    Database db = Database::open(file);
    ASSERT_TRUE(db.isOpen());
    EXPECT_EQ(rawQuery(file, QStringLiteral("PRAGMA journal_mode")), QStringList{QStringLiteral("wal")});
    // openRecordset also takes a SELECT statement. A synchronous value of 1 is NORMAL.
    auto sync = db.openRecordset(QStringLiteral("Select synchronous From pragma_synchronous"));
    ASSERT_TRUE(sync);
    EXPECT_EQ(sync->value(0).toInt(), 1);   // NORMAL
}

TEST(Database, TableExistsIsExactAndCaseSensitive)
{
    DbFixture fx;
    Database db = Database::open(fx.makeDatabase(QStringLiteral("x.db"), {QStringLiteral("CREATE TABLE LangData (a)")}));
    EXPECT_TRUE(db.tableExists(QStringLiteral("LangData")));
    EXPECT_FALSE(db.tableExists(QStringLiteral("langdata")));
    EXPECT_FALSE(db.tableExists(QStringLiteral("LangDat")));
    EXPECT_FALSE(db.tableExists(QStringLiteral("20240507")));
    ASSERT_TRUE(db.createDayTable(QStringLiteral("20240507")));
    EXPECT_TRUE(db.tableExists(QStringLiteral("20240507")));
    // Only exact, case-sensitive names match. tableNames lists the tables in the order they were
    // made here.
    EXPECT_EQ(db.tableNames(), (QStringList{QStringLiteral("LangData"), QStringLiteral("20240507")}));
}

TEST(Database, DayTableHasTheSevenFieldsInOrder)
{
    DbFixture fx;
    Database db = Database::open(fx.makeDatabase(QStringLiteral("data.db")));
    ASSERT_TRUE(db.createDayTable(QStringLiteral("20241215")));
    auto rs = db.openRecordset(QStringLiteral("20241215"));
    ASSERT_TRUE(rs);
    const QStringList names{"date", "Input voltage", "Output voltage", "Load", "Frequency", "Battery capacious",
                            "Temperature"};
    const QList<FieldType> types{FieldType::Date, FieldType::Single, FieldType::Single, FieldType::Byte,
                                 FieldType::Single, FieldType::Byte, FieldType::Single};
    ASSERT_EQ(rs->fieldCount(), 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(rs->fieldName(i), names[i]);
        EXPECT_EQ(rs->fieldType(i), types[i]) << i;
    }
    // Field lookup by name ignores case, unlike table lookup.
    EXPECT_EQ(rs->fieldIndex(QStringLiteral("battery CAPACIOUS")), 5);

    QString error;
    bool created = true;
    // Asking for a table that already exists succeeds, with created set to false.
    EXPECT_TRUE(db.createDayTable(QStringLiteral("20241215"), &error, &created)) << error.toStdString();
    EXPECT_FALSE(created);   // already there
    // Day-table names are refused when they have seven or nine characters, contain a non-digit or
    // injected SQL, or are empty.
    for (const char *bad : {"2024121", "202412155", "2024121x", "1; DROP TABLE x", ""})
        EXPECT_FALSE(db.createDayTable(QString::fromLatin1(bad))) << bad;
}

// Two processes starting at once both make today's table: the one that
// comes second, its view of the tables already read, finds it made and
// takes it as it is (rows included); neither fails.
TEST(Database, ADayTableMadeMeanwhileByAnotherProcessIsTakenAsItIs)
{
    DbFixture fx;
    const QString file = fx.makeDatabase(QStringLiteral("data.db"));
    Database db = Database::open(file);
    ASSERT_FALSE(db.tableExists(QStringLiteral("20241215")));

    // A second raw connection plays the other process. db has already read its view of the tables,
    // which said the table was not there.
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(file).constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(other,
                           "CREATE TABLE \"20241215\" (date TEXT); INSERT INTO \"20241215\" VALUES ('1899-12-30 10:00:00')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(other);

    QString error;
    bool created = true;
    EXPECT_TRUE(db.createDayTable(QStringLiteral("20241215"), &error, &created)) << error.toStdString();
    EXPECT_FALSE(created);
    // The existing table and its row are kept even though its single TEXT column differs from the
    // day layout.
    EXPECT_EQ(rawQuery(file, QStringLiteral("SELECT date FROM \"20241215\"")),
              QStringList{QStringLiteral("1899-12-30 10:00:00")});
    // A table not there is made, and committed at once: other processes see it.
    EXPECT_TRUE(db.createDayTable(QStringLiteral("20241216"), &error, &created)) << error.toStdString();
    EXPECT_TRUE(created);
    // rawQuery uses its own connection, so finding the table there shows the creation was
    // committed.
    EXPECT_EQ(rawQuery(file, QStringLiteral("SELECT name FROM sqlite_master WHERE name = '20241216'")),
              QStringList{QStringLiteral("20241216")});
}

TEST(Database, DropTableQuotesTheName)
{
    DbFixture fx;
    // In SQL the doubled quotes stand for one each, so the real name is 2024 "odd"], with a space,
    // quotes and a bracket, and dropTable must quote it to match.
    Database db = Database::open(fx.makeDatabase(
        QStringLiteral("data.db"), {QStringLiteral("CREATE TABLE \"2024 \"\"odd\"\"]\" (a)"), QStringLiteral("CREATE TABLE keep (a)")}));
    ASSERT_TRUE(db.dropTable(QStringLiteral("2024 \"odd\"]")));
    EXPECT_EQ(db.tableNames(), QStringList{QStringLiteral("keep")});
    QString error;
    // Dropping a table that isn't there fails and passes on SQLite's "no such table" message.
    EXPECT_FALSE(db.dropTable(QStringLiteral("20240101"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("no such table"))) << error.toStdString();
}

TEST(Database, ExecuteBindsValuesAndRefusesASecondStatement)
{
    DbFixture fx;
    const QString file = fx.makeDatabase(QStringLiteral("Event.db"), {DbFixture::eventSchema()});
    Database db = Database::open(file);
    // Bound as a value, this text is stored exactly as given and never runs as SQL.
    const QString hostile = QStringLiteral("1.2.3.4'); DROP TABLE allevent; --");
    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO [HTTPLOG] ([Time], [loginIP]) VALUES (?, ?)"),
                           {QDateTime(QDate(2024, 5, 17), QTime(9, 30, 0)), hostile}));
    EXPECT_EQ(rawQuery(file, QStringLiteral("SELECT Time || '|' || loginIP FROM HTTPLOG")),
              QStringList{QStringLiteral("2024-05-17 09:30:00|") + hostile});

    QString error;
    // The whole text is refused before any part runs: the HTTPLOG row and the allevent table both
    // survive.
    EXPECT_FALSE(db.execute(QStringLiteral("DELETE FROM [HTTPLOG]; DROP TABLE [allevent]"), {}, &error));
    EXPECT_TRUE(db.tableExists(QStringLiteral("allevent")));
    EXPECT_EQ(rawQuery(file, QStringLiteral("SELECT count(*) FROM HTTPLOG")), QStringList{QStringLiteral("1")});

    // The #...# literal is rewritten to a date; the row stored at 2024-05-17 09:30 is earlier, so
    // it is deleted.
    ASSERT_TRUE(db.execute(QStringLiteral("Delete From [HTTPLOG] Where [Time] < #2024/05/18#")));
    EXPECT_EQ(rawQuery(file, QStringLiteral("SELECT count(*) FROM HTTPLOG")), QStringList{QStringLiteral("0")});
}

TEST(Database, HandlesShareOneConnectionAndOutliveEachOther)
{
    DbFixture fx;
    const QString file = fx.makeDatabase(QStringLiteral("data.db"));
    Database first = Database::open(file);
    // Both handles share one connection. Closing one closes only that handle, and the other still
    // works.
    Database second = Database::open(file);
    ASSERT_TRUE(first.createDayTable(QStringLiteral("20240101")));
    first.close();
    EXPECT_FALSE(first.isOpen());
    EXPECT_TRUE(second.tableExists(QStringLiteral("20240101")));
    auto rs = second.openRecordset(QStringLiteral("20240101"));
    // The recordset outlives the last handle and can still write through the shared connection.
    second.close();
    ASSERT_TRUE(rs->addNew());
    // A time-only value is stored with the date 1899-12-30, as the query below shows.
    rs->setValue(0, QStringLiteral("10:00:00"));
    EXPECT_TRUE(rs->update());   // the recordset keeps the connection alive
    EXPECT_EQ(rawQuery(file, QStringLiteral("SELECT date FROM \"20240101\"")),
              QStringList{QStringLiteral("1899-12-30 10:00:00")});
}

// A file opened read-only refuses writes and keeps its journal mode, and
// its connection is never handed to a writer of the same file, which
// still writes (also the other way round).
TEST(Database, ReadOnlyHandlesNeverWriteNorShareAWritersConnection)
{
    DbFixture fx;
    const QString file = fx.makeDatabase(QStringLiteral("x.db"), {QStringLiteral("CREATE TABLE t (a)")});
    Database reader = Database::openReadOnly(file);
    ASSERT_TRUE(reader.isOpen());
    // fileName gives the canonical path, not the path that was passed in.
    EXPECT_EQ(reader.fileName(), QFileInfo(file).canonicalFilePath());
    QString error;
    EXPECT_FALSE(reader.execute(QStringLiteral("INSERT INTO t VALUES (1)"), {}, &error));
    EXPECT_FALSE(error.isEmpty());
    // A read-only open leaves the journal mode as it was and does not switch to WAL.
    EXPECT_EQ(rawQuery(file, QStringLiteral("PRAGMA journal_mode")), QStringList{QStringLiteral("delete")});

    Database writer = Database::open(file);
    EXPECT_TRUE(writer.execute(QStringLiteral("INSERT INTO t VALUES (2)")));
    // This read-only handle is opened while a writer of the same file is open, yet it still
    // refuses the insert, so it did not take the writer's connection.
    EXPECT_FALSE(Database::openReadOnly(file).execute(QStringLiteral("INSERT INTO t VALUES (3)")));
    EXPECT_EQ(rawQuery(file, QStringLiteral("SELECT a FROM t")), QStringList{QStringLiteral("2")});
}

TEST(Database, ProgramFileMapsTheOldNames)
{
    DbFixture fx;
    QDir(fx.path(QString())).mkpath(QStringLiteral("database"));
    fx.makeDatabase(QStringLiteral("database/data.db"));
    korva::ProgramFolder::setPath(fx.path(QString()));
    // The backslashed .mdb name maps to a .db file under the program folder. DATA.mdb resolves to
    // the existing data.db, while Event.mdb, which has no file here, keeps its case, so the name
    // is not simply lower-cased.
    EXPECT_EQ(Database::programFile(QStringLiteral("\\database\\DATA.mdb")), fx.path(QStringLiteral("database/data.db")));
    EXPECT_EQ(Database::programFile(QStringLiteral("\\database\\Event.mdb")), fx.path(QStringLiteral("database/Event.db")));
    korva::ProgramFolder::setPath(QString());
}

} // namespace
