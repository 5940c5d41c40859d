/*
 * Builds the action editor panel row by row: captions at the left, the time box, action list and
 * repetition list beside them, and in the last row the day-offset list and next-start time box,
 * with OK and Cancel at the right of the last two rows. applyTexts sets the captions from the
 * language table. Choosing an action enables the next-start controls only for the two restart
 * actions. fillList is how lists here and in the window get their items and first choice.
 */
#include "scheduler/EditorPanel.h"

#include "scheduler/ScheduleCodes.h"
#include "scheduler/SchedulePanel.h"
#include "scheduler/TimeBox.h"
#include "mainwindow/Language.h"

namespace {

// Design places in twips; inside the panel relative to it.
const QRectF Place(3360, 2760, 5895, 2535);
constexpr int TitleBarWidth = 5895;
constexpr int CloseLeft = 5400;
constexpr int LabelLeft = 240;
constexpr int LabelWidth = 1455;
constexpr int LabelHeight = 300;
constexpr int FieldLeft = 1800;
constexpr int RowTops[4] = {540, 960, 1380, 1800};
constexpr int TimeWidth = 855;
constexpr int TimeHeight = 375;
constexpr int ActionWidth = 3855;
constexpr int ReptWidth = 2535;
constexpr int OffsetWidth = 1575;
constexpr int NextTimeLeft = 3480;
constexpr int ButtonLeft = 4560;
constexpr int ButtonWidth = 1095;
constexpr int ButtonHeight = 375;

// Both time boxes start with this text, set before TimeBox::attach is called on them.
const QString DesignTime = QStringLiteral("12:00");

} // namespace

void fillList(korva::ComboBox *list, const QStringList &items, int chosen)
{
    // Clearing first lets the same list be refilled on every language change without keeping the
    // old items.
    list->Clear();
    for (const QString &item : items)
        list->AddItem(item);
    // A list takes its first item when filled; code chooses.
    list->setCurrentIndex(-1);
    // A negative `chosen` leaves the list with none chosen; 0 or more goes through setListIndex
    // rather than setCurrentIndex.
    if (chosen >= 0)
        list->setListIndex(chosen);
}

EditorPanel::EditorPanel(korva::Container *window, korva::ControlArray<korva::PictureBox> &Picture5,
                         korva::ControlArray<korva::PictureBox> &Picture4)
{
    Frame2 = SchedulePanel::makeFrame(window, QStringLiteral("Frame2"), Place);
    TitleBar = SchedulePanel::addTitleBar(Frame2, Picture5, 2, TitleBarWidth);
    korva::PictureBox *close = SchedulePanel::addCloseBox(TitleBar, Picture4, 2, CloseLeft);
    close->onClick = [this] { Frame2->hide(); };

    const auto caption = [this](const char *name, int row) {
        auto *label = new korva::Label(Frame2, QString::fromLatin1(name));
        // Each caption sits 60 twips lower than its row's top, where the field beside it starts.
        label->Move(LabelLeft, RowTops[row] + 60, LabelWidth, LabelHeight);
        label->setTransparent(true);
        return label;
    };
    const auto timeBox = [this](const char *name, int left, int row) {
        auto *box = new korva::TextBox(Frame2, QString::fromLatin1(name));
        box->Move(left, RowTops[row], TimeWidth, TimeHeight);
        box->setText(DesignTime);
        TimeBox::attach(box);
        return box;
    };
    const auto list = [this](const char *name, int left, int row, int width) {
        // Drop-down lists with no array index; only left and top are placed here, the width set
        // next and the height left to the list.
        auto *box = new korva::ComboBox(Frame2, QString::fromLatin1(name), -1, korva::ComboBox::DropdownList);
        box->Move(left, RowTops[row]);
        box->setWidth(width);
        return box;
    };
    Label3 = caption("Label3", 0);
    Text1 = timeBox("Text1", FieldLeft, 0);
    Label4 = caption("Label4", 1);
    Combo7 = list("Combo7", FieldLeft, 1, ActionWidth);
    // Only the action list has a Click handler inside the panel.
    Combo7->onClick = [this] { Combo7_Click(); };
    Label5 = caption("Label5", 2);
    Combo3 = list("Combo3", FieldLeft, 2, ReptWidth);
    Label7 = caption("Label7", 3);
    // The offset list ends at 1800 + 1575 = 3375 twips, so the next-start time box at 3480 shares
    // its row.
    Combo4 = list("Combo4", FieldLeft, 3, OffsetWidth);
    Text2 = timeBox("Text2", NextTimeLeft, 3);

    const auto button = [this](const char *name, int row) {
        auto *b = new korva::CommandButton(Frame2, QString::fromLatin1(name));
        b->Move(ButtonLeft, RowTops[row], ButtonWidth, ButtonHeight);
        return b;
    };
    // OK and Cancel sit on the repetition and next-start rows, tops 1380 and 1800.
    Command1 = button("Command1", 2);
    Command2 = button("Command2", 3);
}

void EditorPanel::applyTexts()
{
    const auto &row = language::LangText;
    // Rows 78 to 81 of the language table are the four captions; 82 and 83 are OK and Cancel.
    Label3->setCaption(row[78]);
    Label4->setCaption(row[79]);
    Label5->setCaption(row[80]);
    Label7->setCaption(row[81]);
    Command1->setCaption(row[82]);
    Command2->setCaption(row[83]);
}

void EditorPanel::Combo7_Click()
{
    const int item = Combo7->ListIndex();
    // Only the R and B items turn the offset list and next-start time on; any other item turns
    // them off.
    const bool restart = item == schedule::ActionR || item == schedule::ActionB;
    Combo4->setEnabled(restart);
    Text2->setEnabled(restart);
}
