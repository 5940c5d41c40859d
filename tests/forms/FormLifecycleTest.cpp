/*
 * Tests how windows are loaded, unloaded and shown, and how their events run. CountingForm and
 * OtherForm count their own events, and each test checks those counts after driving a window
 * through form<T>(), forms(), Show, Hide, Unload or close. Exceptions thrown from handlers are
 * checked as lines in ErrorList, and resumeNext is checked to leave that list empty. Timer tests
 * cover when a timer runs and how a tick that arrives during its own handler is treated. The
 * FormsTest fixture resets all windows after each test, so every test starts with nothing loaded.
 */
#include "FormsTestSupport.h"

#include "platform/ErrorList.h"
#include "platform/forms/EventGuard.h"
#include "platform/forms/Label.h"
#include "platform/forms/Timer.h"

#include <QMessageBox>

using namespace korva;
using korva::test::FormsTest;

namespace {

// A window that counts its events.
class CountingForm : public Form
{
public:
    // The window number passed to Form; the "Form7" prefix of the ErrorList lines checked below
    // comes from it.
    static constexpr int Number = 7;
    CountingForm() : Form(Number)
    {
        setClientSize(6000, 4500);
        // The timer is expected to be running as soon as the window is loaded, with no further
        // call; UnloadStopsTheWindowsTimers relies on that.
        Timer1 = new Timer(this, "Timer1", 20);
        Timer1->onTimer = [this] { ++ticks; };
    }
    int loads = 0, activates = 0, resizes = 0, unloads = 0, ticks = 0;
    bool cancelUnload = false;
    bool throwInActivate = false;
    int state = 0;
    Timer *Timer1;

protected:
    void onLoad() override
    {
        ++loads;
        // FormOpen is set here and cleared in onUnload only when the unload goes ahead, so
        // FormOpen follows whether the window is loaded.
        forms().setFormOpen(Number, true);
    }
    void onActivate() override
    {
        ++activates;
        if (throwInActivate)
            throw std::runtime_error("activate failed");
    }
    void onResize() override { ++resizes; }
    void onUnload(bool &cancel) override
    {
        ++unloads;
        // The handler's cancel flag is what makes Unload and close return false in
        // CancelledUnloadKeepsTheWindowAndItsState.
        cancel = cancelUnload;
        if (!cancel)
            forms().setFormOpen(Number, false);
    }
};

class OtherForm : public Form
{
public:
    static constexpr int Number = 8;
    OtherForm() : Form(Number) { setClientSize(3000, 3000); }
    int activates = 0;

protected:
    void onActivate() override { ++activates; }
};

// Asks the window system to activate w, waits until it is the active window, then processes
// pending events before the activate counts are read.
void activate(QWidget &w)
{
    w.activateWindow();
    EXPECT_TRUE(waitFor([&] { return QApplication::activeWindow() == &w; }));
    QApplication::processEvents();
}

} // namespace

// form<T>() loads the window hidden, and no Resize runs while it is hidden. A second call returns
// the same object and does not load it again. After an unload the next call builds a new object,
// so state is back to 0 and loads is 1.
TEST_F(FormsTest, TouchLoadsHiddenOnceAndUnloadGivesAFreshWindow)
{
    EXPECT_FALSE(forms().isLoaded(CountingForm::Number));
    CountingForm &f = form<CountingForm>();
    EXPECT_EQ(f.loads, 1);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.resizes, 0);
    EXPECT_TRUE(forms().FormOpen(CountingForm::Number));
    f.state = 42;
    EXPECT_EQ(&form<CountingForm>(), &f);
    EXPECT_EQ(f.loads, 1);

    EXPECT_TRUE(forms().unload(CountingForm::Number));
    EXPECT_FALSE(forms().isLoaded(CountingForm::Number));
    EXPECT_FALSE(forms().FormOpen(CountingForm::Number));
    CountingForm &fresh = form<CountingForm>();
    EXPECT_EQ(fresh.state, 0);
    EXPECT_EQ(fresh.loads, 1);
}

TEST_F(FormsTest, WindowsByNumberComeFromTheirFactory)
{
    // Numbers with no registered window throw out_of_range. After registerForm, form(8) returns an
    // OtherForm.
    EXPECT_THROW(forms().form(9), std::out_of_range);
    EXPECT_THROW(forms().form(18), std::out_of_range);
    forms().registerForm<OtherForm>();
    Form &f = forms().form(OtherForm::Number);
    EXPECT_NE(dynamic_cast<OtherForm *>(&f), nullptr);
    EXPECT_EQ(&form<OtherForm>(), &f);
}

// Both Unload and the close box call onUnload, so unloads reaches 2. While cancelled, both return
// false and the same object keeps state 5.
TEST_F(FormsTest, CancelledUnloadKeepsTheWindowAndItsState)
{
    CountingForm &f = form<CountingForm>();
    korva::test::showAndWait(f);
    f.state = 5;
    f.cancelUnload = true;
    EXPECT_FALSE(f.Unload());
    EXPECT_FALSE(f.close());   // the close box asks Unload too
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.unloads, 2);
    EXPECT_EQ(&form<CountingForm>(), &f);
    EXPECT_EQ(f.state, 5);

    f.cancelUnload = false;
    EXPECT_TRUE(f.close());
    EXPECT_FALSE(forms().isLoaded(CountingForm::Number));
}

TEST_F(FormsTest, UnloadStopsTheWindowsTimers)
{
    CountingForm &f = form<CountingForm>();
    ASSERT_TRUE(f.Timer1->isRunning());
    // A QPointer, because the timer is deleted later in the event loop and a plain pointer would
    // dangle once it is.
    QPointer<Timer> timer = f.Timer1;
    f.Unload();
    EXPECT_FALSE(timer->isRunning());
    EXPECT_TRUE(waitFor([&] { return timer.isNull(); })) << "deleted later, in the event loop";
}

// Each setWidth that changes the size raises exactly one Resize, and a setWidth to the same size
// raises none.
TEST_F(FormsTest, ResizeRunsAtFirstShowAndAtEveryChangeAfterLoad)
{
    CountingForm &f = form<CountingForm>();
    f.setClientSize(4500, 3000);   // hidden: nothing yet
    EXPECT_EQ(f.resizes, 0);
    korva::test::showAndWait(f);
    const int atShow = f.resizes;
    EXPECT_GE(atShow, 1);
    f.setWidth(7500);
    EXPECT_EQ(f.resizes, atShow + 1);
    f.setWidth(7500);   // no change, no event
    EXPECT_EQ(f.resizes, atShow + 1);
}

TEST_F(FormsTest, ActivateFiresBetweenOwnWindowsOnly)
{
    CountingForm &a = form<CountingForm>();
    OtherForm &b = form<OtherForm>();

    struct Step {
        const char *what;
        std::function<void()> action;
        int activatesA;
        int activatesB;
    };
    QMessageBox *box = nullptr;
    // Activate counts only moves between the program's own windows. Showing an already active
    // window, leaving for a message box, and coming back from it leave the counts alone. Hiding
    // and showing B again counts once more.
    const std::vector<Step> steps = {
        {"first show of A", [&] { korva::test::showAndWait(a); }, 1, 0},
        {"Show again while active", [&] { a.Show(); }, 1, 0},
        {"first show of B", [&] { korva::test::showAndWait(b); }, 1, 1},
        {"user moves to A", [&] { activate(a); }, 2, 1},
        {"a message box opens",
         [&] {
             box = new QMessageBox(QMessageBox::Information, "t", "text");
             box->setAttribute(Qt::WA_DeleteOnClose);
             box->show();
             activate(*box);
         },
         2, 1},
        {"the message box closes and A is active again",
         [&] {
             box->close();
             activate(a);
         },
         2, 1},
        {"user moves to B", [&] { activate(b); }, 2, 2},
        {"B hidden and shown again", [&] { b.Hide(); b.Show(); }, 2, 3},
    };
    for (const Step &step : steps) {
        step.action();
        EXPECT_EQ(a.activates, step.activatesA) << step.what;
        EXPECT_EQ(b.activates, step.activatesB) << step.what;
    }
}

// ErrorList lines read "<window> <event>: <message>", and "<window>.<control> <event>: <message>"
// for a control. The exception does not stop the window from showing.
TEST_F(FormsTest, ExceptionInAHandlerGoesToTheErrorList)
{
    ErrorList::instance().clear();
    CountingForm &f = form<CountingForm>();
    f.throwInActivate = true;
    f.Show();
    ASSERT_FALSE(ErrorList::instance().lines().isEmpty());
    EXPECT_EQ(ErrorList::instance().lines().first(), "Form7 Activate: activate failed");

    f.Timer1->onTimer = [] { throw std::runtime_error("tick failed"); };
    f.Timer1->fire();
    EXPECT_EQ(ErrorList::instance().lines().first(), "Form7.Timer1 Timer: tick failed");
    EXPECT_TRUE(f.isVisible());
}

TEST_F(FormsTest, ResumeNextGoesOnSilentlyAfterAFailingStep)
{
    ErrorList::instance().clear();
    QStringList done;
    // resumeNext returns false when its step throws and true otherwise. In both cases the next
    // step still runs and nothing is added to ErrorList.
    const bool first = resumeNext([&] {
        done << "a";
        throw std::invalid_argument("Invalid property value");
    });
    const bool second = resumeNext([&] { done << "b"; });
    EXPECT_FALSE(first);
    EXPECT_TRUE(second);
    EXPECT_EQ(done, QStringList({"a", "b"}));
    EXPECT_TRUE(ErrorList::instance().lines().isEmpty());
}

TEST_F(FormsTest, TimerRunsOnlyWithAnIntervalAndWhileEnabled)
{
    CountingForm &f = form<CountingForm>();
    Timer &t = *f.Timer1;
    struct Case {
        int interval;
        bool enabled;
        bool running;
    };
    // A timer runs only with a non-zero interval and Enabled set. Either one alone stops it.
    for (const Case c : {Case{0, true, false}, Case{20, true, true}, Case{20, false, false}, Case{0, false, false}}) {
        t.setInterval(c.interval);
        t.setEnabled(c.enabled);
        EXPECT_EQ(t.isRunning(), c.running) << c.interval << " " << c.enabled;
    }
    t.setInterval(10);
    t.setEnabled(true);
    EXPECT_TRUE(waitFor([&] { return f.ticks >= 2; }));
}

TEST_F(FormsTest, ATickInsideItsOwnHandlersWaitIsDropped)
{
    CountingForm &f = form<CountingForm>();
    int depth = 0, deepest = 0, ticks = 0;
    f.Timer1->setInterval(5);
    // The first tick waits 40 ms while processing events, so several 5 ms ticks come due inside
    // it. A deepest of 1 shows that none of them ran the handler again while it was still running.
    f.Timer1->onTimer = [&] {
        ++ticks;
        deepest = std::max(deepest, ++depth);
        if (ticks == 1)
            QTest::qWait(40);   // a wait that processes events
        --depth;
    };
    EXPECT_TRUE(waitFor([&] { return ticks >= 3; }));
    EXPECT_EQ(deepest, 1);
}
