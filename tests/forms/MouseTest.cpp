/*
 * Checks how mouse events reach the form and its controls, and in what coordinates they are
 * reported. The fixture places a twips-scaled picture box and a label on a pixel form, and a
 * second label inside the box. It attaches a Recorder to each of them and shows the form, so QTest
 * can send input to its native window. Each test drives that window at window-pixel positions,
 * then compares the recorded lines, or only their kinds, with the expected sequence.
 */
#include "FormsTestSupport.h"

#include "platform/forms/CommandButton.h"
#include "platform/forms/Label.h"
#include "platform/forms/ListBox.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/TextBox.h"

using namespace korva;
using korva::test::FormsTest;
using korva::test::TestForm;

namespace {

// What one object heard, as "Down 1 0 20,10" lines.
struct Recorder {
    // One list shared by every attached target, so the order of events across objects is checked
    // as well.
    QStringList events;
    void attach(MouseEvents &target, const QString &who)
    {
        // Builds one handler per event kind. who and kind are captured by value, so each handler
        // keeps its own label after attach returns.
        const auto record = [this, who](const char *kind) {
            return [this, who, kind](int button, int shift, float x, float y) {
                // The coordinates go through QString::arg, so whole numbers print without
                // decimals, such as 150,300.
                events << QStringLiteral("%1 %2 %3 %4 %5,%6").arg(who, kind).arg(button).arg(shift).arg(x).arg(y);
            };
        };
        target.onMouseDown = record("Down");
        target.onMouseUp = record("Up");
        target.onMouseMove = record("Move");
        target.onClick = [this, who] { events << who + " Click"; };
        target.onDblClick = [this, who] { events << who + " DblClick"; };
    }
};

class MouseTest : public FormsTest
{
protected:
    // The form works in pixels, so its reported positions equal the window positions passed to
    // QTest.
    MouseTest() : form(0, ScaleMode::Pixels)
    {
        form.setClientSize(300, 200);
        box = new PictureBox(&form, "Picture1");
        box->Move(10, 10, 100, 100);
        // Twips make the box's reports differ from window pixels: window 20,30 is 10,20 inside a
        // box at 10,10, and reads 150,300 at 15 twips per pixel.
        box->setScaleMode(ScaleMode::Twips);
        label = new Label(&form, "Label1");
        label->Move(150, 10, 100, 40);
        inner = new Label(box, "Label2");   // a label on the picture box
        inner->Move(600, 600, 300, 300);   // twips: 40,40 20x20
        rec.attach(form, "Form");
        rec.attach(*box, "Box");
        rec.attach(*label, "Label");
        rec.attach(*inner, "Inner");
        korva::test::showAndWait(form);
        // QTest calls go to this window and reach whichever child lies under the point, as a real
        // pointer would.
        window = form.windowHandle();
    }
    TestForm form;
    PictureBox *box;
    Label *label;
    Label *inner;
    QWindow *window = nullptr;
    Recorder rec;
};

} // namespace

TEST_F(MouseTest, ADragStaysWithTheControlThatGotTheMouseDown)
{
    QTest::mouseMove(window, QPoint(20, 30));
    EXPECT_EQ(rec.events, QStringList({"Box Move 0 0 150,300"}));   // no button held
    rec.events.clear();
    QTest::mousePress(window, Qt::LeftButton, Qt::ShiftModifier, QPoint(20, 30));
    QTest::mouseMove(window, QPoint(160, 20));    // over the label, button held
    QTest::mouseRelease(window, Qt::LeftButton, Qt::ShiftModifier, QPoint(160, 20));
    QTest::mouseMove(window, QPoint(161, 21));    // no button: the label now
    // While the button is held, the box keeps the events. Window 160,20 is 150,10 from the box
    // corner, which is 2250,150 in twips. The Move while the button is held reports shift 0.
    EXPECT_EQ(rec.events, QStringList({
                              "Box Down 1 1 150,300",      // twips of the box
                              "Box Move 1 0 2250,150",     // outside the box, still its event
                              "Box Up 1 1 2250,150",       // released outside: no Click
                              "Label Move 0 0 11,11",      // label: its container's pixels
                          }));
}

TEST_F(MouseTest, EventsGoToTheControlUnderThePointerAndNeverToItsContainer)
{
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, QPoint(55, 55));   // on Inner
    QTest::mouseClick(window, Qt::RightButton, Qt::ControlModifier, QPoint(280, 180));   // on the form
    // Inner's top left is at window 50,50, so 55,55 is 5,5 inside it. A label reports in its
    // container's unit, here twips, which gives 75,75. Each click first yields a Move at the new
    // spot, and Ctrl shows as shift 2.
    EXPECT_EQ(rec.events, QStringList({
                              "Inner Move 0 0 75,75",
                              "Inner Down 1 0 75,75",
                              "Inner Up 1 0 75,75",
                              "Inner Click",
                              "Form Move 0 2 280,180",
                              "Form Down 2 2 280,180",
                              "Form Up 2 2 280,180",   // right button: no Click
                          }));
}

TEST_F(MouseTest, ADisabledControlAndWhatItHoldsHearNoMouseTheirContainerDoes)
{
    // Disabling the box also cuts off Inner, so the whole click at 55,55 falls through to the form
    // in form pixels.
    box->setEnabled(false);
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, QPoint(55, 55));   // on Inner, in the box
    EXPECT_EQ(rec.events, QStringList({
                              "Form Move 0 0 55,55",
                              "Form Down 1 0 55,55",
                              "Form Up 1 0 55,55",
                              "Form Click",
                          }));
}

TEST_F(MouseTest, DoubleClickReplacesTheSecondMouseDown)
{
    // Moving first puts the pointer on the label, and the clear drops that Move, so only the
    // events of the double click remain.
    QTest::mouseMove(window, QPoint(160, 20));
    rec.events.clear();
    QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, QPoint(160, 20));
    QStringList kinds;
    for (const QString &e : rec.events)
        kinds << e.section(' ', 1, 1);
    // The second press of a double click arrives as DblClick in place of Down, so there is one
    // Down and two Ups.
    EXPECT_EQ(kinds, QStringList({"Down", "Up", "Click", "DblClick", "Up"}));
}

TEST_F(MouseTest, ANativeControlReportsMouseDownAfterItsOwnHandling)
{
    auto *text = new TextBox(&form, "Text1");
    text->Move(10, 150, 200, 24);
    text->setText("12:34");
    text->show();
    // Lets the new text box show and settle its geometry before the click is sent.
    QApplication::processEvents();
    int caretAtDown = -1;
    text->onMouseDown = [&](int, int, float, float) { caretAtDown = text->cursorPosition(); };
    // The click lands 5 pixels from the box's right end, past the fifth and last character, so the
    // caret ends at 5.
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, QPoint(10 + 200 - 5, 150 + 12));
    EXPECT_EQ(caretAtDown, 5);   // the press has already put the caret at the end
}

TEST_F(MouseTest, AButtonsIgnoredRightClickIsItsOwnAndNotTheWindows)
{
    auto *button = new CommandButton(&form, "Command1");
    button->Move(150, 100, 100, 40);
    rec.attach(*button, "Button");
    QApplication::processEvents();
    QTest::mouseMove(window, QPoint(200, 120));
    rec.events.clear();
    QTest::mouseClick(window, Qt::RightButton, Qt::NoModifier, QPoint(200, 120));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, QPoint(200, 120));
    // The button's corner is at form 150,100, so window 200,120 reads 50,20. The right press and
    // release go to the button's own handlers, not the form's, and only the left click raises
    // Click.
    EXPECT_EQ(rec.events, QStringList({
                              "Button Down 2 0 50,20",
                              "Button Up 2 0 50,20",
                              "Button Down 1 0 50,20",
                              "Button Up 1 0 50,20",
                              "Button Click",
                          }));
}

TEST_F(MouseTest, AListReportsItsSelectionClickBetweenMouseDownAndMouseUp)
{
    auto *list = new ListBox(&form, "List1");
    list->Move(150, 60, 140, 130);
    for (const char *item : {"a", "b", "c"})
        list->AddItem(item);
    rec.attach(*list, "List");
    QApplication::processEvents();
    // Maps the centre of row 1 from viewport to list to form coordinates. That point is used as
    // the window position for QTest.
    const QPoint second = list->mapTo(&form, list->viewport()->mapTo(list, list->visualItemRect(list->item(1)).center()));
    QTest::mouseMove(window, second);
    rec.events.clear();
    QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, second);
    QStringList kinds;
    for (const QString &e : rec.events)
        kinds << e.section(' ', 1, 1);
    // For a list, the selection Click comes between Down and Up, unlike the button order of Down,
    // Up, Click. The second press again shows as DblClick.
    EXPECT_EQ(kinds, QStringList({"Down", "Click", "Up", "DblClick", "Up"}));
    EXPECT_EQ(list->ListIndex(), 1);
}

TEST_F(MouseTest, AHandlerThatDeletesItsControlEndsTheEventThere)
{
    // A window closed from its own control's handler (a nested wait, an
    // unload) takes the control with it; the rest of the event must not
    // touch it. The sanitizer build reports any read of the freed control.
    for (const char *kind : {"Down", "Up", "Click"}) {
        auto *doomed = new CommandButton(&form, "Command1");
        doomed->Move(150, 100, 80, 40);
        // Shown again on each pass, so the new button is on screen under 170,120 when the click
        // arrives.
        korva::test::showAndWait(form);
        const QString which = kind;
        // The handler deletes the button from inside its own event, and the remaining mouse
        // handling must not touch it afterwards.
        const auto remove = [doomed] { delete doomed; };
        if (which == "Down")
            doomed->onMouseDown = [remove](int, int, float, float) { remove(); };
        else if (which == "Up")
            doomed->onMouseUp = [remove](int, int, float, float) { remove(); };
        else
            doomed->onClick = remove;
        // QPointer turns null when the widget is destroyed, so it shows whether the handler ran
        // without leaving a dangling pointer to test.
        QPointer<QWidget> watch(doomed);
        QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(170, 120));
        EXPECT_TRUE(watch.isNull()) << kind;
        // If the handler never ran, the button is deleted here, so the next pass starts with a
        // single Command1.
        if (watch)
            delete watch.data();
    }
}
