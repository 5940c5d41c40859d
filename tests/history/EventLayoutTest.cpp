// The event-log calendar's layout: the day panel dragged with the mouse,
// snapping and docking to the window's edges, kept docked through resizes;
// everything else scaled with the window. Screenshots for a person to look
// at go to <build>/screenshots/.
#include "EventCalendarFixture.h"

#include "platform/Twips.h"
#include "platform/forms/FormRegistry.h"

#include <QDir>
#include <QTest>

namespace {

class EventLayoutTest : public EventCalendarFixture
{
protected:
    void SetUp() override
    {
        EventCalendarFixture::SetUp();
        for (int type = 1; type <= 12; ++type)
            addEvent(QDateTime(QDate(2024, 5, 7), QTime(9, type, 0)), type);
        addEvent(QDateTime(QDate(2024, 5, 20), QTime(12, 0)), 12);
        addEvent(QDateTime(QDate(2024, 5, 15), QTime(8, 0)), 6);
        addEvent(QDateTime(QDate(2024, 5, 15), QTime(8, 5)), 8);
        calendar = &openCalendar();
        window = calendar->windowHandle();
        click(*calendar, cellOf(*calendar, 7));
    }

    korva::Frame *panel() const { return calendar->DayPanel.Frame2; }
    const korva::PanelSnap::Docks &docks() const { return calendar->panels.dock(0); }
    // The panel's place in pixels.
    QPoint panelAt() const { return {korva::twipsToPixels(panel()->Left()), korva::twipsToPixels(panel()->Top())}; }
    // A point of the panel (pixels from its corner) in the window.
    QPoint onPanel(QPoint p) const { return panelAt() + p; }
    // The window's inner size in twips.
    void resizeTo(double width, double height)
    {
        calendar->setClientSize(width, height);
        QCoreApplication::processEvents();
    }
    static void save(Form6 &calendar, const char *name)
    {
        QDir().mkpath(QStringLiteral(KORVA_BINARY_DIR "/screenshots"));
        EXPECT_TRUE(calendar.grab().save(QStringLiteral(KORVA_BINARY_DIR "/screenshots/") + QLatin1String(name)));
    }

    Form6 *calendar = nullptr;
    QWindow *window = nullptr;
};

} // namespace

TEST_F(EventLayoutTest, PanelDocksOneStepEarlyAndWaitsTenPixelsBeforeLeaving)
{
    ASSERT_EQ(panelAt(), QPoint(16, 8));
    // Dragged by its title strip, four pixels a step, to the right.
    QPoint pointer = onPanel(QPoint(100, 10));
    QTest::mousePress(window, Qt::LeftButton, {}, pointer);
    pointer += QPoint(4, 0);
    QTest::mouseMove(window, pointer);
    // 8 pixels from the top edge: it jumps to it and docks there.
    EXPECT_EQ(panelAt(), QPoint(20, 0));
    EXPECT_TRUE(docks().Top);
    while (panelAt().x() < 360 && pointer.x() < 741) {
        EXPECT_FALSE(docks().Right) << panelAt().x();
        pointer += QPoint(4, 0);
        QTest::mouseMove(window, pointer);
    }
    // At 360 the next step would be 3 pixels from the right edge: docked
    // already, one step before it jumps flush.
    EXPECT_EQ(panelAt().x(), 360);
    EXPECT_TRUE(docks().Right);
    pointer += QPoint(4, 0);
    QTest::mouseMove(window, pointer);
    EXPECT_EQ(panelAt().x(), 741 - 369);
    QTest::mouseRelease(window, Qt::LeftButton, {}, pointer);

    // Docked: a wider window keeps it on the right edge.
    resizeTo(13500, 8400);
    EXPECT_EQ(panelAt(), QPoint(900 - 369, 0));

    // Dragged by its body, a pixel a step to the left: it waits for 10.
    pointer = onPanel(QPoint(200, 320));
    QTest::mousePress(window, Qt::LeftButton, {}, pointer);
    for (int step = 1; step <= 9; ++step) {
        QTest::mouseMove(window, pointer - QPoint(step, 0));
        EXPECT_EQ(panelAt().x(), 900 - 369) << step;
    }
    QTest::mouseMove(window, pointer - QPoint(10, 0));
    EXPECT_EQ(panelAt().x(), 900 - 369 - 10);
    EXPECT_FALSE(docks().Right);
    QTest::mouseRelease(window, Qt::LeftButton, {}, pointer - QPoint(10, 0));

    // Released: a narrower window pulls it back inside, a wider one leaves it.
    resizeTo(Form6::DesignWidth, Form6::DesignHeight);
    EXPECT_EQ(panelAt().x(), 741 - 369);
    resizeTo(13500, 8400);
    EXPECT_EQ(panelAt().x(), 741 - 369);

    // The right button alone drags nothing.
    pointer = onPanel(QPoint(100, 10));
    QTest::mousePress(window, Qt::RightButton, {}, pointer);
    QTest::mouseMove(window, pointer + QPoint(40, 40));
    QTest::mouseRelease(window, Qt::RightButton, {}, pointer + QPoint(40, 40));
    EXPECT_EQ(panelAt(), QPoint(741 - 369, 0));
}

TEST_F(EventLayoutTest, NarrowWindowPutsThePanelAtTheLeftOrPastItWhenDockedRight)
{
    resizeTo(4500, 8400);   // 300 pixels, narrower than the panel
    EXPECT_EQ(panel()->Left(), 0);
    resizeTo(Form6::DesignWidth, Form6::DesignHeight);
    // A small drag near the right edge docks it there.
    calendar->panels.dock(0) = {};
    panel()->Move(Form6::DesignWidth - 5535 - 150, 600);
    QPoint pointer = onPanel(QPoint(100, 10));
    QTest::mousePress(window, Qt::LeftButton, {}, pointer);
    for (int step = 0; step < 3; ++step) {
        pointer += QPoint(1, 0);
        QTest::mouseMove(window, pointer);
    }
    QTest::mouseRelease(window, Qt::LeftButton, {}, pointer);
    ASSERT_TRUE(docks().Right);
    resizeTo(4500, 8400);
    EXPECT_EQ(panel()->Left(), 4500 - 5535);
    EXPECT_EQ(panel()->Top(), 600);
}

TEST_F(EventLayoutTest, ResizeScalesTheCellsButNotThePanelOrTheTip)
{
    const int may7 = cellOf(*calendar, 7);
    ASSERT_EQ(calendar->Picture1(may7)->Image().pixelColor(5, 60), Form6::SelectedColour);
    resizeTo(2 * Form6::DesignWidth, 2 * Form6::DesignHeight);

    korva::PictureBox *cell = calendar->Picture1(8);
    EXPECT_EQ(QRectF(cell->Left(), cell->Top(), cell->Width(), cell->Height()), QRectF(3360, 5280, 3150, 2190));
    korva::Label *head = calendar->Label1(6);
    EXPECT_EQ(QRectF(head->Left(), head->Top(), head->Width(), head->Height()), QRectF(18960, 2400, 3150, 750));
    EXPECT_EQ(QRectF(calendar->Picture6->Left(), calendar->Picture6->Top(), calendar->Picture6->Width(),
                     calendar->Picture6->Height()),
              QRectF(240, 240, 21870, 2190));
    EXPECT_EQ(calendar->Label2->Width(), 21870);
    EXPECT_NEAR(calendar->Label2->FontSize(), 2190.0 / 28, 0.01);
    EXPECT_EQ(QRectF(calendar->Label10->Left(), calendar->Label10->Top(), calendar->Label10->Width(),
                     calendar->Label10->Height()),
              QRectF(240, 16080, 15630, 750));
    EXPECT_EQ(QPointF(calendar->Combo2->Left(), calendar->Combo2->Top()), QPointF(18960, 16080));
    EXPECT_EQ(calendar->Combo2->Width(), 3150);
    // The month redrawn for the new cells, without a selected cell.
    EXPECT_EQ(calendar->IconSize, 45);
    EXPECT_EQ(typesShown(*calendar, may7).size(), 12);
    EXPECT_EQ(calendar->Picture1(may7)->Image().pixelColor(5, 60), QColor(Qt::white));
    EXPECT_EQ(QSizeF(panel()->Width(), panel()->Height()), QSizeF(5535, 7455));
    EXPECT_EQ(QSizeF(calendar->Picture8->Width(), calendar->Picture8->Height()), QSizeF(2295, 495));
    // A tiny window draws one-pixel pictures.
    resizeTo(1500, 1200);
    EXPECT_EQ(calendar->IconSize, 1);
}

TEST_F(EventLayoutTest, Screenshots)
{
    QTest::mouseClick(calendar->DayPanel.Picture2, Qt::LeftButton, {}, QPoint(5, 5));
    hover(*calendar, cellOf(*calendar, 20), QPoint(95, 47));
    ASSERT_TRUE(calendar->Picture8->isVisible());
    save(*calendar, "form6-design.png");

    resizeTo(16200, 11400);
    click(*calendar, cellOf(*calendar, 15));
    save(*calendar, "form6-large.png");

    // The panel dragged to the right edge, then listing the 7th.
    QPoint pointer = onPanel(QPoint(100, 10));
    QTest::mousePress(window, Qt::LeftButton, {}, pointer);
    while (!docks().Right && pointer.x() < 1080) {
        pointer += QPoint(5, 0);
        QTest::mouseMove(window, pointer);
    }
    pointer += QPoint(5, 0);
    QTest::mouseMove(window, pointer);
    QTest::mouseRelease(window, Qt::LeftButton, {}, pointer);
    ASSERT_TRUE(docks().Right);
    EXPECT_EQ(panel()->Left() + panel()->Width(), 16200);
    click(*calendar, cellOf(*calendar, 7));
    EXPECT_EQ(panel()->Caption(), QStringLiteral("2024/5/7"));
    save(*calendar, "form6-docked.png");
}
