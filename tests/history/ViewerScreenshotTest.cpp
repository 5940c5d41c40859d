// The viewer rendered with the painted pictures, written to
// <build>/screenshots/ for a person to look at: both panels with today and a
// picked day in the calendar, and an export under way, in English; and, in
// each of the three languages at the design sizes, the viewer and the chart
// window with their texts checked to show whole: the day picker's weekday
// names inside their cells and below the caption strip, the viewer's column
// headings inside their columns, which fill the grid.
#include "ViewerFixture.h"

#include "history/Form3.h"
#include "history/HistoryPictures.h"
#include "mainwindow/Language.h"
#include "platform/FileDialog.h"
#include "platform/forms/FormRegistry.h"

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>
#include <QTimer>

namespace {

const char *const Languages[] = {"en", "zh_TW", "zh_CN"};

void save(QWidget &window, const QString &name)
{
    const QString dir = QStringLiteral(KORVA_BINARY_DIR "/screenshots");
    QDir().mkpath(dir);
    EXPECT_TRUE(window.grab().save(dir + QLatin1Char('/') + name));
}

// Each weekday name, printed at the top left of its cell, lies whole in
// the part of the cell its right neighbour leaves showing, and no control
// of the caption strip covers it.
void expectWeekdaysWhole(const DayPicker &picker, const char *where)
{
    for (int k = 0; k < 7; ++k) {
        const korva::PictureBox *cell = picker.Picture11(k);
        const QString name = language::WeekdayText[size_t((k + 6) % 7)];
        const QFontMetrics metrics(cell->font());
        const QRect text(cell->mapToParent(cell->childOrigin()),
                         QSize(metrics.horizontalAdvance(name), metrics.height()));
        QRect showing = cell->geometry();
        if (k < 6)
            showing.setRight(picker.Picture11(k + 1)->x() - 1);
        EXPECT_TRUE(showing.contains(text)) << where << ": \"" << name.toStdString() << "\"";
        for (const QWidget *strip : {static_cast<const QWidget *>(picker.Label4),
                                     static_cast<const QWidget *>(picker.Lastmonth),
                                     static_cast<const QWidget *>(picker.Nextmonth)})
            EXPECT_FALSE(strip->geometry().intersects(text))
                << where << ": \"" << name.toStdString() << "\" under " << strip->objectName().toStdString();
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

        Form3 &chart = korva::form<Form3>();
        chart.Show();
        chart.ShowCalendar();
        QApplication::processEvents();
        expectWeekdaysWhole(*chart.Calendar, ("chart window, " + language).c_str());
        save(chart, QStringLiteral("form3-texts-%1.png").arg(QString::fromLatin1(Languages[l])));
        korva::forms().reset();
        QApplication::processEvents();
    }
}
