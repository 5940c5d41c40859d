/*
 * Checks which property changes on the list controls, check box and option buttons raise Click or
 * Change, and when. Each test builds its controls on the fixture form and hooks onClick or
 * onChange with lambdas that count calls. It then changes values either in code or through
 * simulated keys and mouse clicks. The fixture's clicks counter starts at zero in each test. Tests
 * that drive real input call showAndWait first, so the widgets can take focus and mouse events.
 */
#include "FormsTestSupport.h"

#include "platform/forms/CheckBox.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/ListBox.h"
#include "platform/forms/OptionButton.h"

#include <QLineEdit>

using namespace korva;
using korva::test::FormsTest;
using korva::test::TestForm;

namespace {

class ListControlsTest : public FormsTest
{
protected:
    // The client size is in the form's own scale unit and is large enough for every control the
    // tests place.
    ListControlsTest() { form.setClientSize(6000, 6000); }
    TestForm form;
    int clicks = 0;
};

} // namespace

TEST_F(ListControlsTest, SettingListIndexInCodeClicksOnlyOnAChange)
{
    auto *editable = new ComboBox(&form, "Combo1", -1, ComboBox::DropdownCombo);
    auto *list = new ComboBox(&form, "Combo2", -1, ComboBox::DropdownList);
    auto *listBox = new ListBox(&form, "List1");
    // One entry per control kind, so the same sequence of calls checks all three. The lambdas
    // capture the control pointers by reference, and events lets the loop hook each control's
    // onClick.
    struct Target {
        const char *name;
        std::function<void(const QString &)> add;
        std::function<void(int)> set;
        std::function<int()> get;
        MouseEvents *events;
    };
    const std::vector<Target> targets = {
        {"editable combo", [&](const QString &t) { editable->AddItem(t); }, [&](int i) { editable->setListIndex(i); },
         [&] { return editable->ListIndex(); }, editable},
        {"list combo", [&](const QString &t) { list->AddItem(t); }, [&](int i) { list->setListIndex(i); },
         [&] { return list->ListIndex(); }, list},
        {"list box", [&](const QString &t) { listBox->AddItem(t); }, [&](int i) { listBox->setListIndex(i); },
         [&] { return listBox->ListIndex(); }, listBox},
    };
    for (const Target &t : targets) {
        int clicks = 0;
        int indexInClick = -2;
        // Hooked again on each pass. The handler reads the index through get, so the test sees the
        // value as it stands while Click runs.
        t.events->onClick = [&] {
            ++clicks;
            indexInClick = t.get();
        };
        for (const char *item : {"a", "b", "c"})
            t.add(item);
        EXPECT_EQ(clicks, 0) << t.name;   // adding items raises nothing
        // Going from -1 to 2 is a change, so exactly one Click runs.
        t.set(2);
        EXPECT_EQ(clicks, 1) << t.name;
        EXPECT_EQ(indexInClick, 2) << t.name;   // the new index is in place when Click runs
        // The same index again is no change, so the count must stay at 1.
        t.set(2);
        EXPECT_EQ(clicks, 1) << t.name;
        // Clearing to -1 also counts as a change and raises the second Click.
        t.set(-1);
        EXPECT_EQ(clicks, 2) << t.name;
        EXPECT_EQ(t.get(), -1) << t.name;
        // Only items 0 to 2 exist, so 3 is out of range and throws.
        EXPECT_THROW(t.set(3), std::invalid_argument) << t.name;
    }
}

TEST_F(ListControlsTest, TypingIntoAnEditableComboClearsListIndexWithoutClick)
{
    auto *combo = new ComboBox(&form, "Combo1");
    combo->Move(0, 0, 2000, 300);
    int changes = 0;
    combo->onClick = [&] { ++clicks; };
    combo->onChange = [&] { ++changes; };
    for (const char *item : {"Once", "Day", "Week"})
        combo->AddItem(item);
    combo->setListIndex(1);
    // Reset because setListIndex(1) above already raised a Click, and the typing checks must count
    // from zero.
    clicks = 0;
    // The combo must be on screen before its line edit can take focus and key events.
    korva::test::showAndWait(form);
    combo->lineEdit()->setFocus();
    QTest::keyClicks(combo->lineEdit(), "x");
    EXPECT_EQ(combo->ListIndex(), -1);
    // The x is appended to "Day", the text of item 1. "Dayx" matches no item, so the index drops
    // to -1 while only Change runs.
    EXPECT_EQ(combo->Text(), "Dayx");
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(changes, 1);

    combo->AddItem("Month", 0);   // the typed text stays
    EXPECT_EQ(combo->Text(), "Dayx");
    EXPECT_EQ(combo->ListIndex(), -1);
    // Inserting Month at 0 moved Day to index 1. Selecting 0 replaces the typed text and takes
    // clicks from 0 to 1.
    combo->setListIndex(0);
    EXPECT_EQ(combo->Text(), "Month");
    EXPECT_EQ(clicks, 1);
}

TEST_F(ListControlsTest, ItemsGoWhereAddItemPutsThem)
{
    auto *combo = new ComboBox(&form, "Combo1", -1, ComboBox::DropdownList);
    combo->AddItem("b");
    combo->AddItem("c");
    // Index 0 inserts before b, giving a, b, c.
    combo->AddItem("a", 0);
    // An index past the end (99 with three items) appends without throwing, so z lands last.
    combo->AddItem("z", 99);
    EXPECT_EQ(combo->ListCount(), 4);
    EXPECT_EQ(combo->List(0) + combo->List(1) + combo->List(2) + combo->List(3), "abcz");
    // In a DropdownList the text must name an item: "c" selects index 2, and "q" matches nothing
    // and throws.
    combo->setText("c");
    EXPECT_EQ(combo->ListIndex(), 2);
    EXPECT_THROW(combo->setText("q"), std::invalid_argument);
}

TEST_F(ListControlsTest, ListBoxSelectsSeveralItemsInMultiSelect)
{
    auto *list = new ListBox(&form, "List1");
    list->Move(0, 0, 3000, 3000);
    // With MultiSelect set to 1, each mouse click adds its row to the selection instead of
    // replacing it.
    list->setMultiSelect(1);
    for (const char *item : {"a", "b", "c", "d"})
        list->AddItem(item);
    list->onClick = [&] { ++clicks; };
    korva::test::showAndWait(form);
    // Clicks go to the viewport at each row's centre, because the rows are drawn there. Each user
    // click raises one Click.
    for (int row : {1, 3})
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          list->visualItemRect(list->item(row)).center());
    EXPECT_EQ(list->SelCount(), 2);
    EXPECT_TRUE(list->Selected(1));
    EXPECT_TRUE(list->Selected(3));
    EXPECT_FALSE(list->Selected(0));
    EXPECT_EQ(clicks, 2);
    list->setSelected(0, true);   // in code: no Click
    EXPECT_EQ(list->SelCount(), 3);
    EXPECT_EQ(clicks, 2);
}

TEST_F(ListControlsTest, CheckAndOptionValuesSetInCodeClick)
{
    auto *check = new CheckBox(&form, "Check1");
    auto *option1 = new OptionButton(&form, "Option1", 0);
    // Both option buttons share the name Option1, with indexes 0 and 1.
    auto *option2 = new OptionButton(&form, "Option1", 1);
    int optionClicks = 0;
    check->onClick = [&] { ++clicks; };
    option2->onClick = [&] { ++optionClicks; };
    check->setValue(1);
    // The second setValue(1) is no change, so clicks stays at 1.
    check->setValue(1);
    EXPECT_EQ(check->Value(), 1);
    EXPECT_EQ(clicks, 1);
    option1->setValue(true);
    // Setting option2 clears option1, and option2's Click runs once.
    option2->setValue(true);
    EXPECT_FALSE(option1->Value());   // one per container
    EXPECT_EQ(optionClicks, 1);
}
