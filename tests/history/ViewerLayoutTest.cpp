// The viewer's layout and panels: the toolbar, strip and grid on a resize,
// the column widths, the panels' drags, docks and clamps; its texts in two
// languages; the main window's toolbar opening it.
#include "ViewerFixture.h"

#include "history/HistoryForms.h"
#include "mainwindow/Form1.h"
#include "mainwindow/Language.h"
#include "platform/Twips.h"
#include "platform/forms/FormRegistry.h"

#include <QApplication>

TEST_F(ViewerFixture, ResizeScalesOrCentresTheToolbarAndKeepsTheGridInside)
{
    Form2 &viewer = openViewer();
    const struct {
        int width, height;
        double firstButton, lastButton;   // lefts of buttons 0 and 7
        double gridWidth, gridHeight;
    } cases[] = {
        {9375, 7335, 360, 7920, 9375, 5175},
        {9600, 7335, 375, 8115, 9600, 5175},    // scaled: 9600 / 9375 x the design place
        {9615, 7335, 360, 7920, 9615, 5175},    // wider than 9600: centred, design spacing
        {12000, 9000, 1560, 9120, 12000, 6840},
        {6000, 2175, 225, 5070, 6000, 15},
        {6000, 2160, 225, 5070, 6000, 15},      // no room below the grid's top: height kept
    };
    // The layout follows the outer size, frame included.
    for (const auto &c : cases) {
        viewer.setWidth(c.width);
        viewer.setHeight(c.height);
        EXPECT_EQ(viewer.Picture3(0)->Left(), c.firstButton) << c.width;
        EXPECT_EQ(viewer.Picture3(7)->Left(), c.lastButton) << c.width;
        EXPECT_EQ(viewer.DBgrid1->Width(), c.gridWidth) << c.width;
        EXPECT_EQ(viewer.Text1(0)->Width(), c.gridWidth) << c.width;
        EXPECT_EQ(viewer.DBgrid1->Height(), c.gridHeight) << c.width << "x" << c.height;
    }
    viewer.setWidth(9375);
    QApplication::processEvents();
    korva::DBGrid *grid = viewer.DBgrid1;
    EXPECT_EQ(grid->ColWidth(0), 150);    // 10 pixels
    // Every column shows its texts whole, those that need less than an even
    // share are as wide as each other, and together they reach the grid's
    // right side.
    double total = 0;
    QList<double> evenShares;
    for (int i = 1; i < 8; ++i) {
        EXPECT_GE(grid->ColWidth(i), grid->TextWidth(i)) << i;
        total += grid->ColWidth(i);
        if (i < 7 && grid->ColWidth(i) > grid->TextWidth(i) + 15)
            evenShares << grid->ColWidth(i);
    }
    EXPECT_GE(evenShares.size(), 4);
    EXPECT_EQ(evenShares.count(evenShares.first()), evenShares.size());
    EXPECT_EQ(total, korva::pixelsToTwips(grid->viewport()->width()));
}

TEST_F(ViewerFixture, TheFilterPanelDocksToTheRightEdgeAndFollowsIt)
{
    Form2 &viewer = openViewer();
    viewer.ShowFilter();
    korva::Frame *filter = viewer.Frame2;
    ASSERT_EQ(filter->Left(), 1200);
    filter->onMouseDown(korva::vbLeftButton, 0, 300, 100);
    for (int step = 0; step < 4; ++step)   // the pointer 7 pixels right of the grab point each time
        filter->onMouseMove(korva::vbLeftButton, 0, 405, 100);
    EXPECT_EQ(filter->Left(), 1620);             // right side 180 twips from the edge,
    EXPECT_TRUE(viewer.panels.dock(0).Right);   // docked one step early
    filter->onMouseMove(korva::vbLeftButton, 0, 405, 100);
    EXPECT_EQ(filter->Left(), 9375 - 7575);
    EXPECT_TRUE(viewer.panels.dock(0).Right);
    viewer.setClientSize(12000, 7335);
    EXPECT_EQ(filter->Left(), 12000 - 7575);

    // Dragged by its title bar, away from the edge: the dock goes.
    viewer.Picture6->onMouseDown(korva::vbLeftButton, 0, 300, 10);
    viewer.Picture6->onMouseMove(korva::vbLeftButton, 0, 0, 10);
    EXPECT_EQ(filter->Left(), 12000 - 7575 - 300);
    EXPECT_FALSE(viewer.panels.dock(0).Right);

    // A window narrower than the panel puts it at the left edge.
    viewer.setClientSize(6000, 7335);
    EXPECT_EQ(filter->Left(), 0);
}

TEST_F(ViewerFixture, TheCalendarSnapsOnlyToAFilterPanelThatShows)
{
    Form2 &viewer = openViewer();
    viewer.setClientSize(15000, 9000);
    viewer.Frame2->Move(7005, 1005);   // hidden, right of the calendar
    korva::PictureBox *calendar = viewer.Picture8;
    viewer.ShowCalendar();
    for (bool filterShows : {false, true}) {
        viewer.Frame2->setVisible(filterShows);
        calendar->Move(3300, 1200);   // right side 90 twips from the filter's left
        calendar->onMouseDown(korva::vbLeftButton, 0, 600, 600);
        calendar->onMouseMove(korva::vbLeftButton, 0, 615, 600);
        EXPECT_EQ(calendar->Left(), filterShows ? 7005 - 3615 : 3315) << filterShows;
    }
}

TEST_F(ViewerFixture, TextsFollowTheLanguageAndTheGridHeaderItsNextLoad)
{
    Form2 &viewer = openViewer();
    EXPECT_EQ(viewer.Label3(0)->Caption(), QStringLiteral("Calendar"));
    EXPECT_EQ(viewer.Caption(), language::LangText[205]);
    const QString englishTime = viewer.DBgrid1->TextMatrix(0, 1);

    loadLanguage(1);
    language::SetLanguageText(Form2::Number);
    EXPECT_EQ(viewer.Label3(0)->Caption(), QString::fromUtf8("日曆"));
    EXPECT_EQ(viewer.Label1(5)->Caption(), language::InputVoltStr);
    EXPECT_EQ(viewer.Label1(4)->Caption(), language::LangText[71]);
    EXPECT_EQ(viewer.Command4->Caption(), language::OKStr);
    EXPECT_EQ(viewer.Label5->Caption(), language::LangText[293]);
    EXPECT_EQ(viewer.Caption(), language::LangText[205]);
    EXPECT_EQ(viewer.DBgrid1->TextMatrix(0, 1), englishTime);   // until rows are loaded again
    viewer.RefreshData();
    EXPECT_EQ(viewer.DBgrid1->TextMatrix(0, 1), language::TimeStr);
    EXPECT_NE(language::TimeStr, englishTime);
}

TEST_F(ViewerFixture, TheMainWindowsToolbarIconFourOpensTheViewer)
{
    history::registerForms();
    Form1 &main = korva::form<Form1>();
    main.Picture1(4)->onMouseUp(korva::vbLeftButton, 0, 5, 5);
    ASSERT_TRUE(korva::forms().FormOpen(Form2::Number));
    EXPECT_TRUE(korva::forms().loadedForm(Form2::Number)->isVisible());
}
