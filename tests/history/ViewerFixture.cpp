/*
 * Gives every viewer test a fresh copy of a data.db that is built once, together with the history
 * images, the language database, language column 0 and the DataCenter flags set on. Helpers open
 * the viewer, pick a day, read the position box and count rows with their own SQL. TearDown drops
 * the forms and runs their events before the database is closed and the clock goes back to system
 * time.
 */
#include "ViewerFixture.h"

#include "../db/DbFixture.h"
#include "FullDayTable.h"
#include "core/DataCenterDatabase.h"
#include "core/DataCenterReadings.h"
#include "mainwindow/LanguageTable.h"
#include "platform/Clock.h"
#include "platform/db/Database.h"
#include "platform/forms/FormRegistry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The clock is fixed so that the viewer opens on 20240507, the full-day table.
const QDateTime ViewerFixture::Now(QDate(2024, 5, 7), QTime(10, 0));

namespace {

// The five rows hold edge values: a NULL load, a NULL temperature, a row of zeros, a negative
// temperature and the last second of the day.
const char *const SmallDay = R"(INSERT INTO [20240506] VALUES
('1899-12-30 00:00:00', 230.5, 229.5, 37, 50, 100, 25.5),
('1899-12-30 00:00:01', 231, 230, NULL, 49.875, 99, 26),
('1899-12-30 12:30:00', 218.25, 219.75, 100, 50.125, 64, NULL),
('1899-12-30 18:45:30', 0.5, 0, 0, 0, 0, -3.5),
('1899-12-30 23:59:59', 240, 240.5, 5, 60, 1, 41.5))";

// data.db with the test days, made once through the layer.
QString templateDatabase()
{
    // Both statics persist for the whole run, so the template is built on the first call and later
    // calls return the same path.
    static QTemporaryDir dir;
    static QString file;
    if (!file.isEmpty())
        return file;
    file = dir.filePath(QStringLiteral("data.db"));
    QFile::copy(QStringLiteral(KORVA_PROGRAM_DIR "/database/data.db"), file);
    // The copy is made writable by its owner before it is opened and written.
    QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    QString error;
    korva::Database db = korva::Database::open(file, &error);
    EXPECT_TRUE(db.isOpen()) << error.toStdString();
    // 20240506 receives the small day, 20240507 the full day, and 20240508 stays empty.
    for (const char *day : {"20240506", "20240508"})
        EXPECT_TRUE(db.createDayTable(QString::fromLatin1(day), &error)) << error.toStdString();
    EXPECT_TRUE(db.execute(QString::fromLatin1(SmallDay), {}, &error)) << error.toStdString();
    EXPECT_TRUE(makeFullDayTable(db, QStringLiteral("20240507"), &error)) << error.toStdString();
    // The TRUNCATE checkpoint writes the SQLite write-ahead log back into data.db. The rows are
    // then in that one file, which is all SetUp copies.
    EXPECT_TRUE(db.execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"), {}, &error)) << error.toStdString();
    db.close();
    return file;
}

} // namespace

void ViewerFixture::SetUp()
{
    eventtest::resetProgramState(Now);
    // QFile::copy does not overwrite, so the previous test's file is removed first.
    QFile::remove(dataDb());
    ASSERT_TRUE(QFile::copy(templateDatabase(), dataDb()));
    QFile(dataDb()).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    QDir().mkpath(path(QStringLiteral("Image")));
    const QDir painted(QStringLiteral(KORVA_PROGRAM_DIR "/Image"));
    // Only images whose names start with "hist" are copied.
    for (const QString &name : painted.entryList({QStringLiteral("hist*")}, QDir::Files))
        QFile::copy(QStringLiteral(KORVA_PROGRAM_DIR "/Image/") + name, path(QStringLiteral("Image/") + name));
    ASSERT_TRUE(QFile::copy(QStringLiteral(KORVA_PROGRAM_DIR "/database/LangData.db"),
                            path(QStringLiteral("database/LangData.db"))));
    // The language column is loaded before InitDatabase runs.
    loadLanguage(0);
    ASSERT_EQ(DataCenter::InitDatabase(), DataCenter::True);
    DataCenter::SetLinkOK(DataCenter::True);
    DataCenter::SetHasLoad(DataCenter::True);
    DataCenter::SetHasTemperature(DataCenter::True);
}

void ViewerFixture::TearDown()
{
    korva::forms().reset();
    // Windows deleted by the reset are destroyed before the database is closed.
    QCoreApplication::processEvents();
    DataCenter::CloseDatabase();
    korva::Clock::useSystem();
}

void ViewerFixture::loadLanguage(qint16 index)
{
    // Column index is copied into LangText before SetLanguageText(0) applies it.
    LanguageTable::copyColumn(index, language::LangText);
    language::SetLanguageText(0);
}

Form2 &ViewerFixture::openViewer()
{
    Form2 &viewer = korva::form<Form2>();
    viewer.Show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&viewer, GenerousWaitMs));
    return viewer;
}

void ViewerFixture::pickDay(Form2 &viewer, const QDate &day)
{
    DayPicker &picker = *viewer.picker;
    picker.PickYear = qint16(day.year());
    picker.PickMonth = qint16(day.month());
    // The month is redrawn first, so cellOfDay gives the cell for the chosen month and year.
    picker.RepaintTable(0);
    korva::PictureBox *cell = picker.Picture11(picker.cellOfDay(day.day()));
    QTest::mousePress(cell, Qt::LeftButton, {}, QPoint(3, 3));
    QTest::mouseRelease(cell, Qt::LeftButton, {}, QPoint(3, 3));
}

QString ViewerFixture::position(Form2 &viewer)
{
    return viewer.Text1(0)->Text();
}

QString ViewerFixture::countOf(const QString &table, const QString &condition) const
{
    QString sql = QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table);
    // With an empty condition, every row of the table is counted; the count is returned as text.
    if (!condition.isEmpty())
        sql += QStringLiteral(" WHERE ") + condition;
    return rawQuery(dataDb(), sql).value(0);
}
