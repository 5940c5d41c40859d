#include "platform/forms/FormRegistry.h"
#include "platform/forms/Label.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/Timer.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

using namespace korva;

namespace {

// A window that counts its events.
class CountingForm : public Form
{
public:
    static constexpr int Number = 7;
    CountingForm() : Form(Number)
    {
        Move(0, 0, 6000, 4500);
        counter = new Label(this, "Label1");
        Timer1 = new Timer(this, "Timer1", 100);
    }
    int loads = 0, activates = 0, resizes = 0, unloads = 0;
    bool cancelUnload = false;
    int state = 0;
    Label *counter;
    Timer *Timer1;

protected:
    void onLoad() override { ++loads; forms().setFormOpen(Number, true); }
    void onActivate() override { ++activates; }
    void onResize() override { ++resizes; }
    void onUnload(bool &cancel) override
    {
        ++unloads;
        cancel = cancelUnload;
        if (!cancel)
            forms().setFormOpen(Number, false);
    }
};

class FormLifecycle : public ::testing::Test
{
protected:
    void TearDown() override { forms().reset(); }
};

} // namespace

TEST_F(FormLifecycle, TouchLoadsHiddenOnceAndUnloadGivesFreshWindow)
{
    EXPECT_FALSE(forms().isLoaded(7));
    CountingForm &f = form<CountingForm>();
    EXPECT_EQ(f.loads, 1);
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(forms().FormOpen(7));
    f.state = 42;
    EXPECT_EQ(&form<CountingForm>(), &f);
    EXPECT_EQ(f.loads, 1);

    EXPECT_TRUE(f.Unload());
    EXPECT_FALSE(forms().isLoaded(7));
    EXPECT_FALSE(forms().FormOpen(7));
    CountingForm &fresh = form<CountingForm>();
    EXPECT_EQ(fresh.state, 0);
    EXPECT_EQ(fresh.loads, 1);
}

TEST_F(FormLifecycle, ShowRunsResizeAndActivate)
{
    CountingForm &f = form<CountingForm>();
    f.Show();
    QApplication::processEvents();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.activates, 1);
    EXPECT_GE(f.resizes, 1);
}
