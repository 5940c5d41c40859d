/*
 * Sets up the scheduler window tests and drives and reads the window the way a user and a checker
 * would. SetUp extends the base fixture: it copies the painted pictures and the language database
 * into the test folder, loads English and sets the UPS delay to 1. Tests then open the window with
 * openScheduler and act through click, hover, clickOn, choose and typeTime, which send real
 * pointer and key events or emit a list's activation. cellOf, iconsShown and listedRows only read
 * the month's day array, the cells' drawn images and the day grid's texts.
 */
#include "SchedulerWindowFixture.h"

#include "core/Settings.h"
#include "mainwindow/Language.h"
#include "mainwindow/LanguageTable.h"
#include "scheduler/MonthCells.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTest>

void SchedulerWindowFixture::SetUp()
{
    ScheduleFixture::SetUp();
    // QFile::copy does not create missing folders, so the Image folder must exist before the
    // pictures are copied into it.
    QDir().mkpath(path(QStringLiteral("Image")));
    const QDir painted(QStringLiteral(KORVA_PROGRAM_DIR "/Image"));
    for (const QString &name : painted.entryList({QStringLiteral("SchedulePic*"), QStringLiteral("sch*")}, QDir::Files))
        QFile::copy(painted.filePath(name), path(QStringLiteral("Image/") + name));
    // The language table is required, so a failed copy stops SetUp here.
    ASSERT_TRUE(QFile::copy(QStringLiteral(KORVA_PROGRAM_DIR "/database/LangData.db"),
                            path(QStringLiteral("database/LangData.db"))));
    loadLanguage(0);
    DataCenter::settings().UPSShuntDownDelay = 1;
}

void SchedulerWindowFixture::TearDown()
{
    ScheduleFixture::TearDown();
    QCoreApplication::processEvents();
}

void SchedulerWindowFixture::loadLanguage(qint16 index)
{
    // Copies column index of the installed table into LangText, then applies the group 0 texts
    // built from it.
    LanguageTable::copyColumn(index, language::LangText);
    language::SetLanguageText(0);
}

QList<schedule::ScheduleRow> SchedulerWindowFixture::everyKindOn(const QString &date, int first)
{
    QList<schedule::ScheduleRow> rows;
    for (const char *code : {"T", "L", "C", "S", "R0089", "A", "B0120", "M"}) {
        const QString event = QString::fromLatin1(code);
        // Only the two-part codes R0089 and B0120 get the next-start note "100:30". With first 20,
        // the rows are numbered 20 to 27.
        rows.append({first++, date, "10:00", event, "Null", event.size() > 1 ? "100:30" : ""});
    }
    return rows;
}

Form4 &SchedulerWindowFixture::openScheduler()
{
    Form4 &window = korva::form<Form4>();
    window.Show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window, GenerousWaitMs));
    QCoreApplication::processEvents();
    return window;
}

int SchedulerWindowFixture::cellOf(const Form4 &window, int d)
{
    for (int c = 0; c < MonthGrid::Cells; ++c) {
        // Cells outside the month hold 0, so they never match a day from 1 up. In March 2024, day
        // 1 is found in cell 5.
        if (window.Month.CellDay[size_t(c)] == d)
            return c;
    }
    return -1;
}

QList<int> SchedulerWindowFixture::iconsShown(const Form4 &window, int cell)
{
    const QImage image = window.Month.Picture1(cell)->Image();
    const int size = window.Month.IconSize;
    QImage empty(size, size, QImage::Format_RGB32);
    empty.fill(window.Month.Picture1(cell)->BackColor());
    QList<int> shown;
    // Nine places are checked. Place 8 never holds an action icon, so it is only compared with the
    // empty background.
    for (int k = 0; k < 9; ++k) {
        // The place as far as it lies in the cell (the third row may reach
        // past a cell's bottom by a pixel).
        const QPoint at = MonthGrid::Block.place(k, image.width(), size).toPoint();
        // inside clips the place to the image, and own is the same area in the place's
        // coordinates. This lets a third row that overruns the cell be compared by its visible
        // part only.
        const QRect inside = QRect(at, QSize(size, size)) & image.rect();
        const QRect own = inside.translated(-at);
        const QImage place = image.copy(inside).convertToFormat(QImage::Format_RGB32);
        if (k < 8) {
            QImage scaled(size, size, QImage::Format_RGB32);
            // The icon's top-left PictureSource square is scaled to the place as the window draws
            // it. A match lists k and skips the empty check.
            QPainter(&scaled).drawImage(QRectF(0, 0, size, size), window.Month.ActionIcons[size_t(k)],
                                        QRectF(0, 0, MonthCells::PictureSource, MonthCells::PictureSource));
            if (place == scaled.copy(own)) {
                shown << k;
                continue;
            }
        }
        if (place != empty.copy(own))
            ADD_FAILURE() << "cell " << cell << ": place " << k << " holds something else";
    }
    return shown;
}

QStringList SchedulerWindowFixture::listedRows(const Form4 &window)
{
    const korva::FlexGrid *grid = window.Day.MSFlexGrid1;
    QStringList rows;
    // Row 0 is the title row, so listing starts at row 1.
    for (int r = 1; r < grid->Rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < grid->Cols(); ++c)
            cells << grid->TextMatrix(r, c);
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

void SchedulerWindowFixture::click(Form4 &window, int cell)
{
    const QPoint at = window.Month.Picture1(cell)->mapTo(&window, QPoint(3, 3));
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, at);
}

void SchedulerWindowFixture::hover(Form4 &window, int cell, QPoint at)
{
    const korva::PictureBox *box = window.Month.Picture1(cell);
    // childOrigin shifts at into the cell's drawing area before it is mapped to window coordinates
    // for QTest.
    QTest::mouseMove(window.windowHandle(), box->mapTo(&window, box->childOrigin() + at));
}

void SchedulerWindowFixture::clickOn(QWidget *control)
{
    QWidget *window = control->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, control->mapTo(window, control->rect().center()));
}

void SchedulerWindowFixture::choose(korva::ComboBox *list, int index)
{
    list->setCurrentIndex(index);
    // setCurrentIndex alone does not emit activated, so it is emitted here to run the handlers of
    // a user's choice.
    emit list->activated(index);
}

void SchedulerWindowFixture::typeTime(korva::TextBox *box, const QString &digits)
{
    QWidget *window = box->window();
    // A click at x = 2, halfway down, puts the caret before the first character, so the digits
    // overwrite from the start.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, box->mapTo(window, QPoint(2, box->height() / 2)));
    for (QChar c : digits)
        QTest::keyClick(box, c.toLatin1());
}
