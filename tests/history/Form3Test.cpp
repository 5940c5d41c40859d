// The chart window as the user meets it: load, layout, toolbar, panels,
// legend, the mouse on the chart and the overview, the readout, the hour
// list and the calendar.
#include "ChartFixture.h"

#include "core/DataCenterReadings.h"
#include "history/ChartDrawing.h"
#include "history/ChartReadout.h"
#include "history/HistoryPictures.h"
#include "platform/Clock.h"
#include "platform/forms/FormRegistry.h"
#include "platform/forms/LoadPicture.h"

#include <QSignalSpy>

using namespace charttest;

namespace {

// A point of a control in the chart window's coordinates.
QPoint inWindow(Form3 &chart, korva::Control *control, QPointF local)
{
    // The control-local point is rounded by toPoint and then mapped into the chart window's
    // coordinates.
    return control->widget()->mapTo(&chart, local.toPoint());
}

void move(Form3 &chart, korva::Control *control, QPointF local)
{
    // Events go to the window at the mapped point, so they reach whichever widget lies there, as a
    // real pointer would. That is why a caption or close box lying over a control receives them.
    QTest::mouseMove(chart.windowHandle(), inWindow(chart, control, local));
}

void press(Form3 &chart, korva::Control *control, QPointF local, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mousePress(chart.windowHandle(), button, {}, inWindow(chart, control, local));
}

void release(Form3 &chart, korva::Control *control, QPointF local, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mouseRelease(chart.windowHandle(), button, {}, inWindow(chart, control, local));
}

// The first row of column x of the chart in the given colour; -1 if none.
int rowOf(Form3 &chart, double x, const QColor &colour)
{
    // The scan runs top to bottom and returns the first row whose pixel matches the colour
    // exactly.
    for (int y = 0; y < chart.Picture1->ScaleHeight(); ++y) {
        if (chart.Picture1->Point(x, y) == colour)
            return y;
    }
    return -1;
}

QString lines(const QStringList &parts)
{
    // The readout label is compared with lines joined by "\n", while readoutCaption's own text,
    // checked further down, uses "\r\n".
    return parts.join(QLatin1Char('\n'));
}

} // namespace

TEST_F(ChartFixture, WindowOpensWithItsLayoutTextsAndTheCurrentHour)
{
    writeDay();
    Form3 &chart = openChart();
    EXPECT_TRUE(korva::forms().FormOpen(3));
    EXPECT_EQ(chart.ScaleWidth(), 635);
    EXPECT_EQ(chart.ScaleHeight(), 462);
    EXPECT_EQ(chart.windowTitle(), QStringLiteral("Chart"));
    EXPECT_EQ(chart.Label2(0)->Caption(), QStringLiteral("Overview"));
    EXPECT_EQ(chart.Check1(0)->Caption(), QStringLiteral("Input volts"));
    EXPECT_EQ(chart.Check1(6)->Caption(), QStringLiteral("Event"));
    // The hour list has one entry per hour, from "00:00 ~ 01:00" to "23:00 ~ 24:00".
    EXPECT_EQ(chart.List1->ListCount(), 24);
    EXPECT_EQ(chart.List1->List(0), QStringLiteral("00:00 ~ 01:00"));
    EXPECT_EQ(chart.List1->List(23), QStringLiteral("23:00 ~ 24:00"));

    EXPECT_TRUE(chart.Picture5->Visible());
    EXPECT_FALSE(chart.Picture6->Visible());
    EXPECT_TRUE(chart.Picture7->Visible());
    EXPECT_FALSE(chart.Picture8->Visible());
    EXPECT_EQ(QRectF(chart.Picture1->Left(), chart.Picture1->Top(), chart.Picture1->Width(), chart.Picture1->Height()),
              QRectF(10, 85, 615, 367));
    EXPECT_EQ(chart.Picture3->Image().size(), QSize(615, 367));
    EXPECT_EQ(chart.Command1->Top(), 427);
    // At the opening width of 635, the four toolbar buttons are centred at 80, 160, 240 and 320.
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(chart.Picture15(i)->Left() + chart.Picture15(i)->Width() / 2, 80 * (i + 1), 0.5) << i;

    // Activate selected the current hour (03:30) and loaded it.
    EXPECT_TRUE(chart.List1->Selected(3));
    EXPECT_EQ(chart.List1->SelCount(), 1);
    // Series 0 holds the values for the hour that was loaded when the window opened.
    EXPECT_EQ(chart.State.ChartSeries[0][1], RampInput(1));
    EXPECT_TRUE(boxes.entries().isEmpty());
    // The progress frame showed the whole bar, copied from the bar
    // picture's origin, and is hidden again.
    EXPECT_FALSE(chart.Picture9->isVisible());
    const QImage bar = korva::LoadPicture(QString::fromLatin1(HistoryPictures::ChartProgressBar));
    const QPoint at = HistoryPictures::ChartProgressBarAt;
    // The pixel 270,10 of the bar picture is expected at the same offset from the point where the
    // bar is drawn in the progress frame.
    EXPECT_EQ(chart.Picture9->Image().pixelColor(at + QPoint(270, 10)), bar.pixelColor(270, 10));

    chart.Unload();
    EXPECT_FALSE(korva::forms().FormOpen(3));
}

TEST_F(ChartFixture, ToolbarShowsPanelsCloseBoxesHideThemAndButtonsSpreadOnNarrowWindows)
{
    Form3 &chart = openChart();
    const auto face = [](int i) { return korva::LoadPicture(QString::fromLatin1(HistoryPictures::ToolbarButton[i])); };
    // Pressing the caption shows the pressed face on its button. Releasing restores face 0 and
    // shows Picture6, the panel that button opens.
    press(chart, chart.Label2(1), {10, 5});
    EXPECT_EQ(chart.Picture15(1)->Picture(), face(1)) << "the caption presses its button";
    release(chart, chart.Label2(1), {10, 5});
    EXPECT_EQ(chart.Picture15(1)->Picture(), face(0));
    EXPECT_TRUE(chart.Picture6->Visible());

    // The dock flag is set before the close box is clicked, so the test can show that hiding a
    // panel neither moves it nor clears its dock.
    chart.panels().dock(0).Right = true;
    QTest::mouseClick(chart.windowHandle(), Qt::LeftButton, {}, inWindow(chart, chart.Picture4(0), {5, 5}));
    EXPECT_FALSE(chart.Picture5->Visible());
    EXPECT_EQ(chart.Picture5->Left(), 0) << "closing lays nothing out";
    EXPECT_TRUE(chart.panels().dock(0).Right) << "closing keeps the docks";

    // The expected centres fit a spacing of one fifth of the window width, capped at 80. At width
    // 300 that is 60 apart (300/5 = 60); at width 401, 401/5 = 80.2, so they stay at 80.
    for (const auto &[width, centres] : {std::pair{300, QList<double>{60, 120, 180, 240}},
                                         std::pair{401, QList<double>{80, 160, 240, 320}}}) {
        chart.resize(width, 462);
        QApplication::processEvents();
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(chart.Picture15(i)->Left() + chart.Picture15(i)->Width() / 2, centres[i], 0.5) << width;
    }
}

// The calendar and the hour list, opened from the toolbar in either order
// in the window as it opens, leave each other's title and close box in
// sight: the close box of the one shown first still closes it.
TEST_F(ChartFixture, CalendarAndHourListLeaveEachOthersTitleInSight)
{
    // Each click lands on the button's caption, which presses the button beneath it.
    const auto clickToolbar = [](Form3 &chart, int button) {
        QTest::mouseClick(chart.windowHandle(), Qt::LeftButton, {}, inWindow(chart, chart.Label2(button), {10, 5}));
    };
    // Every point of the panel's title strip shows the panel or its close box.
    const auto titleInSight = [](Form3 &chart, korva::PictureBox *panel) {
        // Every fourth column is tested, on the rows just inside the top and bottom of the title
        // strip. childAt returns the topmost widget, which must be the panel or a child of it,
        // such as its close box.
        for (int x = 0; x < panel->Width(); x += 4) {
            for (int y : {1, HistoryPictures::PanelTitleSize.height() - 2}) {
                const QWidget *seen = chart.childAt(inWindow(chart, panel, {double(x), double(y)}));
                if (seen != panel && !panel->isAncestorOf(seen))
                    return false;
            }
        }
        return true;
    };
    const struct {
        int first, second;
    } orders[] = {{Form3::CalendarPanel, Form3::HourListPanel}, {Form3::HourListPanel, Form3::CalendarPanel}};
    for (const auto &order : orders) {
        SCOPED_TRACE(testing::Message() << "panel " << order.first << " then panel " << order.second);
        Form3 &chart = openChart();
        // The hour list starts out visible, so it is hidden first; that way both panels are opened
        // by their toolbar clicks.
        chart.Picture7->setVisible(false);
        clickToolbar(chart, order.first);
        clickToolbar(chart, order.second);
        ASSERT_TRUE(chart.Picture6->Visible());
        ASSERT_TRUE(chart.Picture7->Visible());
        EXPECT_TRUE(titleInSight(chart, chart.Picture6));
        EXPECT_TRUE(titleInSight(chart, chart.Picture7));

        // The panel opened first is the one that could be covered. Its close box must still take
        // the click and hide it.
        korva::PictureBox *first = order.first == Form3::CalendarPanel ? chart.Picture6 : chart.Picture7;
        QTest::mouseClick(chart.windowHandle(), Qt::LeftButton, {},
                          inWindow(chart, chart.Picture4(order.first), {5, 5}));
        EXPECT_FALSE(first->Visible());
        // The window is unloaded and its events are processed, so the next order starts from a
        // freshly opened window.
        chart.Unload();
        QApplication::processEvents();
    }
}

TEST_F(ChartFixture, PanelsSnapOnlyToVisiblePanelsAndKeepToTheirDockedEdge)
{
    Form3 &chart = openChart();
    // The drag presses on the title at 50,10, moves by the given offset and releases there.
    const auto drag = [&chart](korva::PictureBox *panel, QPoint by) {
        const QPoint start = inWindow(chart, panel, {50, 10});   // on the title, clear of the close box
        QTest::mousePress(chart.windowHandle(), Qt::LeftButton, {}, start);
        QTest::mouseMove(chart.windowHandle(), start + by);
        QTest::mouseRelease(chart.windowHandle(), Qt::LeftButton, {}, start + by);
    };
    // The overview's bottom edge 5 pixels above the hidden calendar: a
    // free move.
    drag(chart.Picture5, {0, 79});
    // With the calendar hidden, nothing attracts the overview, so it lands exactly 79 pixels
    // lower, at 143.
    EXPECT_EQ(chart.Picture5->Top(), 143);
    // Shown, the calendar attracts it.
    chart.ShowCalendar();
    drag(chart.Picture5, {0, 1});
    // A one-pixel drag ends with the overview's top exactly 140 above the calendar's top. The pull
    // of the shown calendar, not the drag, decides where it lands.
    EXPECT_EQ(chart.Picture5->Top(), chart.Picture6->Top() - 140);

    // The hour list dragged 2 pixels right docks to the right edge and
    // follows it.
    drag(chart.Picture7, {2, 0});
    // Dock index 2 belongs to Picture7.
    EXPECT_TRUE(chart.panels().dock(2).Right);
    chart.resize(800, 462);
    QApplication::processEvents();
    // Once docked right, the hour list keeps its 129-pixel gap to the right edge when the window
    // widens.
    EXPECT_EQ(chart.Picture7->Left(), 800 - 129);
}

TEST_F(ChartFixture, AUpsWithoutLoadAndTemperatureHasAFiveEntryLegend)
{
    writeDay();
    DataCenter::SetHasLoad(DataCenter::False);
    DataCenter::SetHasTemperature(DataCenter::False);
    Form3 &chart = openChart();
    selectHours(chart, {3, 4});

    // Entry 6 takes the row of the hidden entry 2.
    EXPECT_EQ(chart.Check1(6)->Top(), chart.Check1(2)->Top());
    EXPECT_EQ(chart.Shape2(6)->Top(), chart.Shape2(2)->Top());
    // Entries 2 and 5 are hidden, unchecked and switched off in ShowCurve, so their series are
    // never drawn.
    for (int hidden : {2, 5}) {
        EXPECT_FALSE(chart.Check1(hidden)->Visible()) << hidden;
        EXPECT_FALSE(chart.Shape2(hidden)->Visible()) << hidden;
        EXPECT_EQ(chart.Check1(hidden)->Value(), 0) << hidden;
        EXPECT_FALSE(chart.ShowCurve[size_t(hidden)]) << hidden;
    }
    EXPECT_TRUE(chart.ShowCurve[6]);
    const QImage &overview = chart.Picture2(0)->Image();
    int red = 0;
    int magenta = 0;
    // The whole overview is scanned, and neither hidden series colour may appear in any pixel.
    for (int y = 0; y < overview.height(); ++y) {
        for (int x = 0; x < overview.width(); ++x) {
            red += overview.pixelColor(x, y) == chart::SeriesColor[2];
            magenta += overview.pixelColor(x, y) == chart::SeriesColor[5];
        }
    }
    EXPECT_EQ(red, 0);
    EXPECT_EQ(magenta, 0);
    showWindow(chart, 0, 1200, 0, 300);
    EXPECT_EQ(rowOf(chart, xOf(chart, 100), chart::SeriesColor[2]), -1);
    EXPECT_NE(rowOf(chart, xOf(chart, 100), chart::SeriesColor[1]), -1);
}

TEST_F(ChartFixture, ReadoutNamesWhatIsUnderThePointer)
{
    writeDay();
    Form3 &chart = openChart();
    selectHours(chart, {3, 4});

    showWindow(chart, 1100, 1300, 200, 260);
    // Hours 3 and 4 are selected, so second 1200 is 03:20:00. The caption writes this without
    // padding as "3:20:0", below the name and above the value.
    const QPointF sample(xOf(chart, 1200), yOf(chart, 231.5));
    move(chart, chart.Picture1, sample);
    EXPECT_TRUE(chart.Label1->isVisible());
    EXPECT_EQ(chart.Label1->Caption(), lines({QStringLiteral("Input volts"), QStringLiteral("3:20:0"), QStringLiteral("231.5")}));
    EXPECT_EQ(chart.Label1->BackColor(), chart::SeriesColor[0]);
    EXPECT_EQ(chart.Label1->ForeColor(), QColor(255, 255, 0));
    // The label sits 10 pixels to the right of the pointer.
    EXPECT_EQ(chart.Label1->Left(), sample.x() + 10);

    // On the line that bridges ten missing seconds: the name alone.
    showWindow(chart, 280, 330, 200, 260);
    const double x = xOf(chart, 305);
    const int y = rowOf(chart, x, chart::SeriesColor[0]);
    ASSERT_GE(y, 0);
    move(chart, chart.Picture1, {x, double(y)});
    EXPECT_EQ(chart.Label1->Caption(), QStringLiteral("Input volts"));

    // A power-failure line at the span's end, seen from a window past it.
    showWindow(chart, 7000, 7300, 0, 300);
    move(chart, chart.Picture1, {xOf(chart, 7200), 30});
    // Second 7200 after 03:00 is 05:00:00, written "5:0:0". A power-failure line has no value, so
    // its third line is empty.
    EXPECT_EQ(chart.Label1->Caption(), lines({QStringLiteral("Power failure"), QStringLiteral("5:0:0"), QString()}));
    EXPECT_EQ(chart.Label1->BackColor(), QColor(255, 255, 41));
    EXPECT_EQ(chart.Label1->ForeColor(), QColor(0, 0, 214));

    // Near the right and bottom edges the label goes to the left of and
    // above the pointer, by the size it had.
    const QPointF corner(chart.Picture1->ScaleWidth() - 3, chart.Picture1->ScaleHeight() - 3);
    const QSizeF size(chart.Label1->Width(), chart.Label1->Height());
    // Movlab is called directly at a point 3 pixels inside the bottom-right corner, with the
    // label's size measured beforehand.
    chart.Movlab(float(corner.x()), float(corner.y()), true, QStringLiteral("Event"), 15);
    EXPECT_EQ(chart.Label1->Left(), corner.x() - size.width());
    EXPECT_EQ(chart.Label1->Top(), corner.y() - size.height());

    // Nothing under the pointer: hidden.
    move(chart, chart.Picture1, {xOf(chart, 7100), 200});
    EXPECT_FALSE(chart.Label1->isVisible());

    // Another hour selection draws another chart: the label goes with the
    // one it read, until the pointer moves again.
    showWindow(chart, 1100, 1300, 200, 260);
    move(chart, chart.Picture1, sample);
    ASSERT_TRUE(chart.Label1->isVisible());
    selectHours(chart, {5});
    // Selecting other hours hides the label even though the pointer has not moved.
    EXPECT_FALSE(chart.Label1->isVisible());
}

TEST_F(ChartFixture, ReadoutOutsideTheSpanAndAtThePicturesEdge)
{
    writeDay();
    Form3 &chart = openChart();
    selectHours(chart, {3});
    // A frequency-black pixel before the span: the name and time only.
    showWindow(chart, -600, 300, 0, 300);
    chart.Movlab(10, 100, true, QStringLiteral("Frequency"), 4);
    // The window spans 900 seconds from -600, and pixel 10 is mapped to a second and rounded. With
    // a 615-wide picture: 10/615 × 900 ≈ 14.6, and -600 + 14.6 gives -585.
    const qint64 s = std::llround(10.0 / chart.Picture1->ScaleWidth() * 900 - 600);
    EXPECT_EQ(chart.Label1->Caption(),
              lines({QStringLiteral("Frequency"), chart.State.timeText(s, true), QString()}));
    // Starting from hour 3, second 3601 is 04:00:01, written "4:0:1" and followed by an empty
    // value line.
    EXPECT_EQ(chart::readoutCaption(chart.State, 1, QStringLiteral("Input volts"), 3601),
              QStringLiteral("Input volts\r\n4:0:1\r\n"));

    // Pixels are tried 1 below, 1 above, 2 below ... 3 above while white;
    // a pixel outside the picture ends the search with nothing, never black.
    korva::test::TestForm form(0, korva::ScaleMode::Pixels);
    korva::PictureBox picture(&form, QStringLiteral("Picture1"));
    picture.Move(0, 0, 20, 20);
    picture.setBackColor(Qt::white);
    picture.PSet(5, 13, chart::SeriesColor[3]);
    // Searching from row 10, row 11 is white, row 9 is white, row 12 is white, row 8 is white, and
    // row 13 holds series colour 3. That gives index 4, named Frequency.
    const chart::ReadoutHit below = chart::readoutAt(picture, 5, 10);
    EXPECT_EQ(below.Index, 4) << "three below";
    EXPECT_EQ(below.OutTxt, QStringLiteral("Frequency"));
    picture.PSet(5, 9, chart::EventColor[11]);
    // Row 9 is one above, and it comes before row 13, which is three below, so the event colour's
    // index wins.
    EXPECT_EQ(chart::readoutAt(picture, 5, 10).Index, 21) << "one above before three below";
    picture.PSet(5, 4, chart::SeriesColor[3]);
    // From row 1 the order is row 2, row 0, row 3, then row -1. Row -1 is outside the picture, so
    // the search stops before it reaches the pixel at row 4.
    EXPECT_EQ(chart::readoutAt(picture, 5, 1).Index, 0) << "the row above the picture ends the search";
    // A column outside the picture ends the search at once.
    EXPECT_EQ(chart::readoutAt(picture, -1, 13).Index, 0);
}

TEST_F(ChartFixture, DragsOnTheChartPanAndDrawAZoomBand)
{
    writeDay();
    Form3 &chart = openChart();
    selectHours(chart, {3, 4});
    const QImage overviewBefore = chart.Picture2(0)->Image();

    press(chart, chart.Picture1, {300, 200});
    move(chart, chart.Picture1, {423, 200});
    release(chart, chart.Picture1, {423, 200});
    // A left drag of 123 pixels to the right pans back by 123/615 × 900 = 180 seconds, from 3150
    // to 2970. The span stays 900.
    EXPECT_DOUBLE_EQ(chart.State.Window.XMin, 3150 - 123.0 / 615 * 900);
    EXPECT_EQ(chart.State.Window.XSpan, 900);
    EXPECT_NE(chart.Picture2(0)->Image(), overviewBefore) << "the rectangle moved";

    press(chart, chart.Picture1, {100, 300}, Qt::RightButton);
    move(chart, chart.Picture1, {400, 100});
    // While the right button is held, the band is drawn in red; its top edge passes through
    // 250,100.
    EXPECT_EQ(chart.Picture1->Point(250, 100), QColor(255, 0, 0)) << "the band";
    move(chart, chart.Picture1, {400, 110});
    // Moving to y 110 erases the band drawn before, so its old top edge is no longer red.
    EXPECT_NE(chart.Picture1->Point(250, 100), QColor(255, 0, 0)) << "the previous band wiped";
    const double xMin = chart.State.Window.XMin;
    release(chart, chart.Picture1, {400, 110}, Qt::RightButton);
    // The left edge of the band at x 100 becomes the new start, added to the old start rounded to
    // whole seconds. The width is 300 pixels, and 300/615 × 900 ≈ 439.02 rounds to 439 seconds.
    EXPECT_NEAR(chart.State.Window.XMin, std::lround(xMin) + 100.0 / 615 * 900, 1e-9);
    EXPECT_EQ(chart.State.Window.XSpan, std::lround(300.0 / 615 * 900));
}

TEST_F(ChartFixture, OverviewPointerShowsWhatADragWillDo)
{
    writeDay();
    Form3 &chart = openChart();
    selectHours(chart, {3, 4});   // 3150..4050 of 7200, values 0..200
    korva::PictureBox *overview = chart.Picture2(0);
    const struct {
        QPointF at;
        Qt::CursorShape cursor;
        quint8 mode;
    } points[] = {
        {{180, 60}, Qt::SizeBDiagCursor, 2},
        {{181, 98}, Qt::SizeFDiagCursor, 4},
        {{120, 80}, Qt::ArrowCursor, 0},
    };
    for (const auto &p : points) {
        move(chart, overview, p.at);
        EXPECT_EQ(chart.cursor().shape(), p.cursor) << p.at.x() << "," << p.at.y();
        EXPECT_EQ(chart.Mouse.OverviewMode, p.mode);
    }
    press(chart, overview, {120, 80});
    move(chart, overview, {130, 80});
    EXPECT_EQ(chart.cursor().shape(), Qt::CrossCursor);
    // The overview is 320 pixels wide for 7200 seconds, so the 900-second window is 40 pixels
    // wide. A drag centres it on the pointer: (130 - 20)/320 × 7200 = 2475.
    EXPECT_DOUBLE_EQ(chart.State.Window.XMin, (130 - 900 * 320 / 2 / 7200.0) / 320 * 7200);
    release(chart, overview, {130, 80});
    EXPECT_EQ(chart.cursor().shape(), Qt::ArrowCursor);
}

TEST_F(ChartFixture, ADragOverTheHourListLoadsOnceWhenReleased)
{
    writeDay();
    Form3 &chart = openChart();
    QSignalSpy refreshes(chart.Data1, &korva::DataControl::recordsetChanged);
    const QRect row3 = chart.List1->visualItemRect(chart.List1->item(3));
    const QRect row5 = chart.List1->visualItemRect(chart.List1->item(5));
    QWidget *rows = chart.List1->viewport();
    const auto at = [&](QPoint p) { return rows->mapTo(&chart, p); };
    QTest::mousePress(chart.windowHandle(), Qt::LeftButton, {}, at(row3.center()));
    QTest::mouseMove(chart.windowHandle(), at(row3.center() + QPoint(0, row3.height())));
    QTest::mouseMove(chart.windowHandle(), at(row5.center()));
    EXPECT_EQ(refreshes.count(), 0) << "nothing loaded while the button is held";
    QTest::mouseRelease(chart.windowHandle(), Qt::LeftButton, {}, at(row5.center()));
    // Dragging from row 3 to row 5 selects hours 3, 4 and 5, which is 10800 seconds.
    EXPECT_EQ(chart.List1->SelCount(), 3);
    EXPECT_EQ(chart.State.TotalSeconds, 3 * 3600);
    EXPECT_EQ(refreshes.count(), 2) << "the field name, then the one run";
}

TEST_F(ChartFixture, ActivateOnADayWithoutATableShowsOneMessage)
{
    korva::Clock::setNow(QDateTime(QDate(2024, 5, 18), QTime(0, 10)));
    // The window is built and shown directly, so its opening runs against a clock day that has no
    // table.
    auto *chart = new Form3;
    QSignalSpy refreshes(chart->Data1, &korva::DataControl::recordsetChanged);
    chart->Show();
    QApplication::processEvents();
    ASSERT_EQ(boxes.entries().size(), 1);
    EXPECT_EQ(boxes.entries()[0].prompt, QStringLiteral("No data for this day"));
    EXPECT_EQ(boxes.entries()[0].title, QStringLiteral("No data for this day!"));
    EXPECT_EQ(refreshes.count(), 0);
    // The start hour stays 0 because no hour was loaded.
    EXPECT_EQ(chart->State.StartHour, 0);
    EXPECT_FALSE(chart->Picture9->isVisible());
}

TEST_F(ChartFixture, CalendarLoadsAPickedDayOnceAndReportsADayWithoutATable)
{
    writeDay();
    Form3 &chart = openChart();
    chart.ShowCalendar();
    QSignalSpy refreshes(chart.Data1, &korva::DataControl::recordsetChanged);
    const auto click = [&chart](int cell) {
        QTest::mouseClick(chart.windowHandle(), Qt::LeftButton, {},
                          inWindow(chart, chart.Calendar->Picture11(cell), {4, 4}));
    };
    const int today = chart.Calendar->cellOfDay(17);
    click(today);
    // The first click on the shown day loads it, with the same two record-set changes as a load
    // from the hour list.
    EXPECT_EQ(refreshes.count(), 2) << "the first click on the shown day loads it";
    EXPECT_EQ(chart.PickedDay, Day);
    click(today);
    EXPECT_EQ(refreshes.count(), 2) << "the second does nothing";
    EXPECT_TRUE(boxes.entries().isEmpty());

    const std::vector<float> before = chart.State.ChartSeries[0];
    click(chart.Calendar->cellOfDay(20));
    // Clicking a day without a table twice still gives only one message. The chart keeps the day
    // and values it had, while PickedDay moves to the day that was clicked.
    click(chart.Calendar->cellOfDay(20));
    ASSERT_EQ(boxes.entries().size(), 1);
    EXPECT_EQ(boxes.entries()[0].title, QStringLiteral("No data for this day!"));
    EXPECT_EQ(chart.State.ShownDay, Day);
    EXPECT_EQ(chart.State.ChartSeries[0], before);
    EXPECT_EQ(chart.PickedDay, QStringLiteral("20240520"));
}
