// The viewer rendered with the painted pictures, written to
// <build>/screenshots/ for a person to look at: both panels with today and a
// picked day in the calendar, and an export under way, in English; and, in
// each of the three languages at the design sizes, the viewer and the chart
// window with their texts checked to show whole: the day picker's weekday
// names inside their cells and below the caption strip, the viewer's column
// headings inside their columns, which fill the grid; the filter's refusal
// of a long bound; the chart window's calendar caption uncovered by its
// other panels.
#include "ViewerFixture.h"

#include "history/FilterText.h"
#include "history/Form3.h"
#include "history/HistoryPictures.h"
#include "mainwindow/Language.h"
#include "platform/FileDialog.h"
#include "platform/forms/FormRegistry.h"

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTimer>
#include <memory>

namespace {

const char *const Languages[] = {"en", "zh_TW", "zh_CN"};

void save(QWidget &window, const QString &name)
{
    const QString dir = QStringLiteral(KORVA_BINARY_DIR "/screenshots");
    QDir().mkpath(dir);
    EXPECT_TRUE(window.grab().save(dir + QLatin1Char('/') + name));
}

// Where a cell's picture holds the ink of its text: the dark pixels.
QRect inkOf(const QImage &picture)
{
    QRect ink;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (qGray(picture.pixel(x, y)) < 128)
                ink |= QRect(x, y, 1, 1);
    return ink;
}

// Each weekday name, printed at the top left of its cell, leaves its ink
// clear of the cell's left edge (where a letter would lose its side) and
// inside the part of the cell its right neighbour leaves showing, and no
// control of the caption strip covers it.
void expectWeekdaysWhole(const DayPicker &picker, const char *where)
{
    for (int k = 0; k < 7; ++k) {
        const korva::PictureBox *cell = picker.Picture11(k);
        const QString name = language::WeekdayText[size_t((k + 6) % 7)];
        const QRect ink = inkOf(cell->Image());
        ASSERT_FALSE(ink.isEmpty()) << where << ": \"" << name.toStdString() << "\"";
        const int showing = k < 6 ? picker.Picture11(k + 1)->x() - cell->x() : cell->width();
        EXPECT_GE(ink.left(), 1) << where << ": \"" << name.toStdString() << "\"";
        EXPECT_LT(ink.right(), showing - 1) << where << ": \"" << name.toStdString() << "\"";
        const QRect text(cell->mapToParent(cell->childOrigin()) + QPoint(ink.left(), 0),
                         QSize(ink.width(), QFontMetrics(cell->font()).height()));
        for (const QWidget *strip : {static_cast<const QWidget *>(picker.Label4),
                                     static_cast<const QWidget *>(picker.Lastmonth),
                                     static_cast<const QWidget *>(picker.Nextmonth)})
            EXPECT_FALSE(strip->geometry().intersects(text))
                << where << ": \"" << name.toStdString() << "\" under " << strip->objectName().toStdString();
    }
}

// No control stacked above the chart window's calendar (the hour list's
// panel overlaps its place) covers the caption of the calendar.
void expectCalendarCaptionUncovered(Form3 &chart, const char *where)
{
    const QWidget *caption = chart.Calendar->Label4;
    const QRect shown(caption->mapTo(&chart, QPoint(0, 0)), caption->size());
    const QObjectList &stack = chart.children();
    for (qsizetype i = stack.indexOf(chart.Picture6) + 1; i < stack.size(); ++i) {
        const auto *above = qobject_cast<const QWidget *>(stack.at(i));
        if (above && above->isVisible()) {
            EXPECT_FALSE(above->geometry().intersects(shown)) << where << ": " << above->objectName().toStdString();
        }
    }
}

} // namespace

TEST_F(ViewerFixture, ScreenshotsOfThePanelsAndOfAnExport)
{
    Form2 &viewer = openViewer();
    // The pictures are the painted ones, at their sizes.
    EXPECT_EQ(viewer.Picture5->Picture().size(), HistoryPictures::ToolbarButtonSize);
    EXPECT_EQ(viewer.Picture13->Picture().size(), HistoryPictures::ExportProgressBarSize);
    EXPECT_NE(viewer.Picture3(0)->Image().pixelColor(34, 40), QColor(Qt::black));

    viewer.setWidth(12000);
    viewer.setHeight(8400);
    viewer.ShowFilter();
    viewer.ShowCalendar();
    viewer.Picture8->Move(8100, 1200);
    viewer.Frame2->Move(300, 3600);
    pickDay(viewer, QDate(2024, 5, 6));
    viewer.Text1(1)->setText(QStringLiteral("215"));
    save(viewer, QStringLiteral("history-viewer-panels.png"));

    viewer.Frame2->setVisible(false);
    viewer.Picture8->setVisible(false);
    pickDay(viewer, QDate(2024, 5, 7));
    bool grabbed = false;
    QTimer::singleShot(0, &viewer, [&] {
        grabbed = true;
        save(viewer, QStringLiteral("history-viewer-export.png"));
    });
    korva::FileDialogRecorder dialog(path(QStringLiteral("day.csv")));
    viewer.ExportDialog();
    EXPECT_TRUE(grabbed);
}

TEST_F(ViewerFixture, HistoryTextsShowWholeInEveryLanguage)
{
    for (qint16 l = 0; l < 3; ++l) {
        const std::string language = Languages[l];
        loadLanguage(l);
        Form2 &viewer = openViewer();
        viewer.setWidth(Form2::DesignWidth);
        viewer.setHeight(Form2::DesignHeight);
        viewer.ShowCalendar();
        QApplication::processEvents();
        expectWeekdaysWhole(*viewer.picker, ("viewer, " + language).c_str());

        korva::DBGrid *grid = viewer.DBgrid1;
        for (int c = 1; c < grid->Cols(); ++c)
            EXPECT_LE(grid->TextWidth(c), grid->ColWidth(c))
                << language << ": \"" << grid->TextMatrix(0, c).toStdString() << "\"";
        // The columns fill the grid: nothing of its background right of the
        // last, and no horizontal scroll bar.
        const QHeaderView *header = grid->horizontalHeader();
        const int last = header->count() - 1;
        EXPECT_GE(header->sectionViewportPosition(last) + header->sectionSize(last), grid->viewport()->width())
            << language;
        EXPECT_FALSE(grid->horizontalScrollBar()->isVisible()) << language;
        save(viewer, QStringLiteral("history-viewer-texts-%1.png").arg(QString::fromLatin1(Languages[l])));

        // The refusal of a bound typed with a digit key held down: the box
        // the user gets shows its every word within its width.
        viewer.Text1(2)->setText(QString(320, QLatin1Char('9')));
        boxes.clear();
        viewer.Command4->click();
        ASSERT_EQ(boxes.entries().size(), 1) << language;
        const korva::MsgBoxRecorder::Entry &refusal = boxes.entries().first();
        const std::unique_ptr<QMessageBox> box = korva::messageBox(refusal.prompt, refusal.buttons, refusal.title);
        box->show();
        QApplication::processEvents();
        const auto *text = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(text, nullptr);
        const QStringList words = text->text().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        for (const QString &word : words)
            EXPECT_LE(text->fontMetrics().horizontalAdvance(word), text->width())
                << language << ": " << word.toStdString();
        save(*box, QStringLiteral("history-filter-refusal-%1.png").arg(QString::fromLatin1(Languages[l])));
        viewer.Text1(2)->setText(FilterText::DontCare);

        Form3 &chart = korva::form<Form3>();
        chart.Show();
        chart.ShowCalendar();
        QApplication::processEvents();
        expectWeekdaysWhole(*chart.Calendar, ("chart window, " + language).c_str());
        expectCalendarCaptionUncovered(chart, ("chart window, " + language).c_str());
        save(chart, QStringLiteral("form3-texts-%1.png").arg(QString::fromLatin1(Languages[l])));
        korva::forms().reset();
        QApplication::processEvents();
    }
}
