// The viewer rendered with the painted pictures and the English texts,
// written to <build>/screenshots/ for a person to look at: both panels with
// today and a picked day in the calendar, and an export under way.
#include "ViewerFixture.h"

#include "history/HistoryPictures.h"
#include "platform/FileDialog.h"

#include <QDir>
#include <QTimer>

namespace {

void save(QWidget &window, const QString &name)
{
    const QString dir = QStringLiteral(KORVA_BINARY_DIR "/screenshots");
    QDir().mkpath(dir);
    EXPECT_TRUE(window.grab().save(dir + QLatin1Char('/') + name));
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
