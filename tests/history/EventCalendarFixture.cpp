/*
 * Builds each test's program folder and drives the event calendar within it. SetUp resets program
 * state to Now, copies the painted pictures matching EventPic*, ev* and hist* and the installed
 * language table into the folder, then loads the English texts. TearDown drops every form, handles
 * pending events and gives the clock back to the system. Events are written straight into allevent
 * through the database layer. The inspection helpers read the form's DayOfCell, cell images and
 * day grid, while click and hover send mouse events through the window handle at points mapped
 * from a cell.
 */
#include "EventCalendarFixture.h"

#include "history/EventCell.h"
#include "mainwindow/Language.h"
#include "mainwindow/LanguageTable.h"
#include "platform/Clock.h"
#include "platform/DateText.h"
#include "platform/db/Database.h"
#include "platform/forms/FormRegistry.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTest>

const QDateTime EventCalendarFixture::Now(QDate(2024, 5, 15), QTime(10, 0));

void EventCalendarFixture::SetUp()
{
    eventtest::resetProgramState(Now);
    QDir().mkpath(path(QStringLiteral("Image")));
    const QDir painted(QStringLiteral(KORVA_PROGRAM_DIR "/Image"));
    for (const QString &name :
         painted.entryList({QStringLiteral("EventPic*"), QStringLiteral("ev*"), QStringLiteral("hist*")}, QDir::Files))
        QFile::copy(painted.filePath(name), path(QStringLiteral("Image/") + name));
    // QFile::copy does not overwrite, so this also asserts that the folder had no language table
    // of its own.
    ASSERT_TRUE(QFile::copy(QStringLiteral(KORVA_PROGRAM_DIR "/database/LangData.db"),
                            path(QStringLiteral("database/LangData.db"))));
    loadLanguage(0);
}

void EventCalendarFixture::TearDown()
{
    korva::forms().reset();
    QCoreApplication::processEvents();
    korva::Clock::useSystem();
}

void EventCalendarFixture::loadLanguage(qint16 index)
{
    // The chosen column is copied into LangText before SetLanguageText(0) applies the texts, so
    // the order of these two calls matters.
    LanguageTable::copyColumn(index, language::LangText);
    language::SetLanguageText(0);
}

void EventCalendarFixture::addRows(const QList<Row> &rows)
{
    QString error;
    korva::Database db = korva::Database::open(folder.eventDb(), &error);
    ASSERT_TRUE(db.isOpen()) << error.toStdString();
    // All inserts run in one transaction. ?1 and ?2 bind the stored date text and the type, and a
    // null QVariant type stores NULL.
    ASSERT_TRUE(db.execute(QStringLiteral("BEGIN"), {}, &error)) << error.toStdString();
    for (const Row &row : rows) {
        ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO allevent (DateANDTime, type) VALUES (?1, ?2)"),
                               {row.when, row.type}, &error))
            << error.toStdString();
    }
    ASSERT_TRUE(db.execute(QStringLiteral("COMMIT"), {}, &error)) << error.toStdString();
}

void EventCalendarFixture::addEvent(const QDateTime &when, int type)
{
    addRows({{korva::dbDateTime(when), type}});
}

void EventCalendarFixture::addEvents(const QDate &day, int count, int type)
{
    QList<Row> rows;
    const QDateTime start(day, QTime(8, 0));
    // With a count of 3, the rows are 08:00:00, 08:00:01 and 08:00:02 on `day`.
    for (int i = 0; i < count; ++i)
        rows.append({korva::dbDateTime(start.addSecs(i)), type});
    addRows(rows);
}

Form6 &EventCalendarFixture::openCalendar()
{
    Form6 &calendar = korva::form<Form6>();
    calendar.Show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&calendar, GenerousWaitMs));
    QCoreApplication::processEvents();
    return calendar;
}

int EventCalendarFixture::cellOf(const Form6 &calendar, int d)
{
    for (int c = 0; c < Form6::Cells; ++c) {
        if (calendar.DayOfCell[size_t(c)] == d)
            return c;
    }
    // Returned when no cell of the shown month holds day d.
    return -1;
}

QList<int> EventCalendarFixture::typesShown(const Form6 &calendar, int cell)
{
    const QImage image = calendar.Picture1(cell)->Image();
    const int size = calendar.IconSize;
    // The reference for an unused place: a square filled entirely with the cell's back colour.
    QImage empty(size, size, QImage::Format_RGB32);
    empty.fill(calendar.Picture1(cell)->BackColor());
    QList<int> shown;
    for (int k = 0; k < EventMonth::Types; ++k) {
        const QPoint at = EventCell::iconPlace(k, image.width(), size).toPoint();
        const QImage place = image.copy(QRect(at, QSize(size, size)));
        QImage scaled(size, size, QImage::Format_RGB32);
        scaled.fill(Qt::white);
        // The expected picture is the top-left PictureSource square of the type's picture, scaled
        // onto white at the place's size. The comparison is exact, so any difference in drawing
        // counts as something else.
        QPainter(&scaled).drawImage(QRectF(0, 0, size, size), calendar.EventPicture[size_t(k)],
                                    QRectF(0, 0, EventCell::PictureSource, EventCell::PictureSource));
        if (place == scaled)
            shown << k + 1;
        else if (place != empty)
            ADD_FAILURE() << "cell " << cell << ": the place of type " << k + 1 << " holds something else";
    }
    return shown;
}

QStringList EventCalendarFixture::listedRows(const Form6 &calendar)
{
    const korva::FlexGrid *grid = calendar.DayPanel.MSFlexGrid1;
    QStringList rows;
    // Row 0 is the title row. Column 0 holds the time and column 1 the type name.
    for (int r = 1; r < grid->Rows(); ++r)
        rows << grid->TextMatrix(r, 0) + QLatin1Char('|') + grid->TextMatrix(r, 1);
    return rows;
}

void EventCalendarFixture::click(Form6 &calendar, int cell)
{
    // The point (3, 3) inside the cell is mapped to form coordinates, because the event is sent to
    // the window handle.
    const QPoint at = calendar.Picture1(cell)->mapTo(&calendar, QPoint(3, 3));
    QTest::mouseClick(calendar.windowHandle(), Qt::LeftButton, {}, at);
}

void EventCalendarFixture::hover(Form6 &calendar, int cell, QPoint at)
{
    const korva::PictureBox *box = calendar.Picture1(cell);
    // Adding childOrigin makes `at` relative to the cell's drawing area rather than to its outer
    // edge.
    QTest::mouseMove(calendar.windowHandle(), box->mapTo(&calendar, box->childOrigin() + at));
}
