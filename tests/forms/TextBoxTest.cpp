/*
 * Checks TextBox key filtering, paste, selection and click handling. The fixture shows a form with
 * one text box and gives it focus, so QTest key clicks go straight to it. installFilter hooks
 * onKeyPress with a filter that keeps digits and turns letters into capitals. Handlers receive the
 * character or key code by reference: setting it to 0 drops the key, and any other value replaces
 * it.
 */
#include "FormsTestSupport.h"

#include "platform/forms/KeyCodes.h"
#include "platform/forms/TextBox.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>

using namespace korva;
using korva::test::FormsTest;
using korva::test::TestForm;

namespace {

class TextBoxTest : public FormsTest
{
protected:
    TextBoxTest()
    {
        form.setClientSize(6000, 3000);
        text = new TextBox(&form, "Text1");
        text->Move(120, 120, 3000, 300);
        korva::test::showAndWait(form);
        text->setFocus();
    }
    // Digits only; lower-case letters typed as capitals.
    void installFilter()
    {
        // ASCII lower case lies 32 above upper case, so subtracting 32 gives the capital.
        // Backspace (8) passes unchanged, and every other non-digit becomes 0 and is dropped.
        text->onKeyPress = [](int &ascii) {
            if (ascii >= 'a' && ascii <= 'z')
                ascii -= 32;
            else if (ascii != 8 && (ascii < '0' || ascii > '9'))
                ascii = 0;
        };
    }
    TestForm form;
    TextBox *text;
};

} // namespace

TEST_F(TextBoxTest, KeyPressFilterDropsAndReplacesCharacters)
{
    installFilter();
    // '-' and the blank become 0 and vanish, while a and b turn into A and B.
    QTest::keyClicks(text, "1a-2 b");
    EXPECT_EQ(text->Text(), "1A2B");
    QTest::keyClick(text, Qt::Key_Backspace);   // 8 passes the filter
    EXPECT_EQ(text->Text(), "1A2");
}

TEST_F(TextBoxTest, KeyDownWithCodeZeroDropsTheKeysAction)
{
    text->setText("12:34");
    QList<int> seen;
    // The code arrives by reference. Setting it to 0 before returning cancels the key's action,
    // while Right, left alone, still moves the caret.
    text->onKeyDown = [&](int &code, int) {
        seen << code;
        if (code == vbKeyDelete)
            code = 0;
    };
    text->setSelStart(0);
    QTest::keyClick(text, Qt::Key_Delete);
    EXPECT_EQ(text->Text(), "12:34");
    QTest::keyClick(text, Qt::Key_Right);
    EXPECT_EQ(text->SelStart(), 1);
    EXPECT_EQ(seen, QList<int>({vbKeyDelete, vbKeyRight}));
}

TEST_F(TextBoxTest, PasteIsBlockedOnlyWhileAFilterIsInstalled)
{
    QGuiApplication::clipboard()->setText("99");
    // With no onKeyPress handler, Ctrl+V pastes as usual.
    QTest::keyClick(text, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(text->Text(), "99");   // without a filter paste works

    text->clear();
    installFilter();
    QTest::keyClick(text, Qt::Key_V, Qt::ControlModifier);   // arrives as 22, dropped
    QTest::keyClick(text, Qt::Key_Insert, Qt::ShiftModifier);   // no character at all
    EXPECT_EQ(text->Text(), "");

    // A mouse context-menu event opens the text box's menu. The loop finds it as the visible
    // top-level QMenu.
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(5, 5), text->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(text, &menuEvent);
    QMenu *menu = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *m = qobject_cast<QMenu *>(w); m && m->isVisible())
            menu = m;
    ASSERT_NE(menu, nullptr);
    QStringList entries;
    for (QAction *a : menu->actions())
        entries << a->text();
    // With a filter installed, the menu offers exactly these two entries.
    EXPECT_EQ(entries, QStringList({"&Copy", "Select All"}));
    menu->close();

    QInputMethodEvent ime;
    ime.setCommitString("7-8");
    QApplication::sendEvent(text, &ime);
    EXPECT_EQ(text->Text(), "78");   // input-method text runs through the filter
}

// A filter that lets the editing keys through keeps them: select all,
// copy, cut, and a paste (Ctrl+V or Shift+Insert) that types the
// clipboard's characters through the filter, over the selection.
TEST_F(TextBoxTest, EditingKeysAFilterLetsThroughWorkAndPasteRunsThroughIt)
{
    QStringList changes;
    text->onChange = [&] { changes << text->Text(); };
    text->onKeyPress = [](int &ascii) {
        if (!isEditingKey(ascii) && (ascii < '0' || ascii > '9'))
            ascii = 0;
    };
    QTest::keyClicks(text, "1888");
    QTest::keyClick(text, Qt::Key_Home);
    QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(text->SelText(), "1888");
    QTest::keyClick(text, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "1888");
    QTest::keyClicks(text, "12");
    EXPECT_EQ(text->Text(), "12");

    QGuiApplication::clipboard()->setText("port 2000\n");
    QTest::keyClick(text, Qt::Key_Left, Qt::ShiftModifier);
    changes.clear();
    // From "port 2000\n" only the digits 2000 pass the filter. They replace the selected "2",
    // giving "1" + "2000" = "12000", and the whole paste raises a single Change.
    QTest::keyClick(text, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(text->Text(), "12000");
    EXPECT_EQ(changes, QStringList{"12000"}) << "one change for the paste";
    QTest::keyClick(text, Qt::Key_Home, Qt::ShiftModifier);
    QTest::keyClick(text, Qt::Key_Insert, Qt::ShiftModifier);
    // Shift+Home selects all of "12000", and Shift+Insert pastes the same filtered "2000" over it.
    EXPECT_EQ(text->Text(), "2000");
    QGuiApplication::clipboard()->setText("none");
    QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(text, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(text->Text(), "2000") << "nothing that passes keeps the selection";
    // Cut moves the selected "2000" to the clipboard and empties the box.
    QTest::keyClick(text, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(text->Text(), "");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "2000");
}

TEST_F(TextBoxTest, SelectionIsReadAndSetAsStartAndLength)
{
    text->setText("12:34");
    text->setSelStart(3);
    text->setSelLength(1);
    EXPECT_EQ(text->SelStart(), 3);
    EXPECT_EQ(text->SelLength(), 1);
    EXPECT_EQ(text->SelText(), "3");
    QTest::keyClick(text, Qt::Key_9);   // typed over the selection
    EXPECT_EQ(text->Text(), "12:94");
    // Typing over the selection leaves the caret after the new character, at 4, with nothing
    // selected.
    EXPECT_EQ(text->SelStart(), 4);
    EXPECT_EQ(text->SelLength(), 0);
}

TEST_F(TextBoxTest, ClickRunsAfterTheLeftButtonIsReleasedWithTheCaretPlaced)
{
    text->setText("230.5");
    int clicks = 0;
    text->onClick = [&] {
        ++clicks;
        // The handler selects everything. The selection only survives because Click runs after the
        // release has already placed the caret.
        text->setSelStart(0);
        text->setSelLength(int(text->Text().size()));
    };
    QTest::mouseClick(text, Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks, 0);
    QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(text->SelText(), "230.5");   // the release did not undo the selection
}
