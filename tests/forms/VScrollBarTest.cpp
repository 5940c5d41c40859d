// The vertical scroll bar: Change for every change of Value except during a
// thumb drag, which raises Scroll at every move and one Change at its end.
#include "FormsTestSupport.h"

#include "platform/forms/VScrollBar.h"

#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>

using namespace korva;
using korva::test::FormsTest;
using korva::test::TestForm;

namespace {

// Builds a form holding one scroll bar with range 1 to 200 and steps of 10. Each Change and Scroll
// is logged as text along with the value the bar holds when the handler runs.
class VScrollBarTest : public FormsTest
{
protected:
    VScrollBarTest()
    {
        form.setClientSize(3000, 3000);
        bar = new VScrollBar(&form, "VScroll1");
        bar->Move(2700, 0, 255, 3000);
        bar->setMin(1);
        bar->setMax(200);
        bar->setSmallChange(10);
        bar->setLargeChange(10);
        // The handlers read Value() as they run, so each entry holds the value after the change
        // that raised it.
        bar->onChange = [this] { events << QStringLiteral("Change %1").arg(bar->Value()); };
        bar->onScroll = [this] { events << QStringLiteral("Scroll %1").arg(bar->Value()); };
        korva::test::showAndWait(form);
        // Anything raised while the form was being shown is dropped, so each test logs only its
        // own actions.
        events.clear();
    }

    // Asks the bar's style for the thumb's rectangle, using a slider option filled from the bar's
    // current range, position and steps, so the point follows the thumb after the value moves.
    QPoint thumbCentre() const
    {
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = Qt::Vertical;
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = bar->sliderPosition();
        option.sliderValue = bar->value();
        option.singleStep = bar->singleStep();
        option.pageStep = bar->pageStep();
        option.upsideDown = false;
        return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar).center();
    }

    void mouse(QEvent::Type type, QPoint at, Qt::MouseButtons held)
    {
        // The changed button is always the left one, while `held` gives the buttons still down
        // after the event. sendEvent delivers the event straight to the bar, so the handlers have
        // run by the time this returns.
        QMouseEvent event(type, at, bar->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(bar, &event);
    }

    TestForm form;
    VScrollBar *bar;
    QStringList events;
};

} // namespace

TEST_F(VScrollBarTest, CodeArrowsAndLimitsRaiseChange)
{
    EXPECT_EQ(bar->Value(), 1);   // Min 1 took the value along
    bar->setValue(50);
    bar->setValue(50);            // the same value raises nothing
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    bar->setMax(20);              // the value follows the new Max
    // setValue(50) raises Change 50, and repeating it raises nothing. A small step adds 10 to give
    // 60, a large step subtracts 10 to give 50, and Max 20 pulls the value down to 20.
    EXPECT_EQ(events, QStringList({"Change 50", "Change 60", "Change 50", "Change 20"}));
    // Values outside Min..Max throw, and the bar keeps its value of 20.
    EXPECT_THROW(bar->setValue(21), std::invalid_argument);
    EXPECT_THROW(bar->setValue(0), std::invalid_argument);
    EXPECT_EQ(bar->Value(), 20);
}

TEST_F(VScrollBarTest, ThumbDragScrollsThenChangesOnce)
{
    const QPoint start = thumbCentre();
    mouse(QEvent::MouseButtonPress, start, Qt::LeftButton);
    for (int dy : {20, 40, 60})
        mouse(QEvent::MouseMove, start + QPoint(0, dy), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, start + QPoint(0, 60), Qt::NoButton);

    // There must be at least one Scroll from the moves, followed by the Change raised on release.
    ASSERT_GE(events.size(), 2);
    const int end = bar->Value();
    EXPECT_GT(end, 1);
    EXPECT_EQ(events.last(), QStringLiteral("Change %1").arg(end));
    for (qsizetype i = 0; i + 1 < events.size(); ++i)
        EXPECT_TRUE(events[i].startsWith(QLatin1String("Scroll "))) << events[i].toStdString();
    // The last Scroll already carries the end value, so the release raises only the Change, with
    // no further move.
    EXPECT_EQ(events[events.size() - 2], QStringLiteral("Scroll %1").arg(end));

    // A press and release that does not move the thumb raises nothing.
    events.clear();
    // The thumb's centre is worked out again because the drag moved it.
    mouse(QEvent::MouseButtonPress, thumbCentre(), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, thumbCentre(), Qt::NoButton);
    EXPECT_TRUE(events.isEmpty());
}
