#include "scheduler/DayPanel.h"

#include "scheduler/SchedulePanel.h"
#include "scheduler/ScheduleTexts.h"
#include "mainwindow/Language.h"
#include "platform/Twips.h"
#include "platform/VbRuntime.h"
#include "platform/forms/ColumnWidths.h"

namespace {

// Design places in twips; inside the panel relative to it.
const QRectF Place(1200, 3360, 9000, 5055);
constexpr int TitleBarWidth = 9015;
constexpr int CloseLeft = 8400;
const QRectF TitlePlace(120, 60, 8160, 300);
const QRectF GridPlace(120, 480, 8760, 3900);
constexpr int ButtonTop = 4500;
constexpr int ButtonLefts[3] = {120, 1455, 2790};
constexpr int ButtonWidth = 1215;
constexpr int ButtonHeight = 420;

// The columns' shares of the grid's width, in percent: number, time,
// action, repetition, next start.
constexpr int ColumnPercent[5] = {10, 10, 35, 20, 25};

constexpr int ActionColumn = 2;

// Sets the columns' widths: their shares of the room inside the grid's
// border, so that no horizontal scroll bar is needed (the last column
// reaches the border); a column whose texts need more than its share (the
// action column at least its longest action, listed or not) gets what they
// need, the others giving up that room.
void sizeColumns(korva::FlexGrid &grid)
{
    QList<int> needs;
    QList<int> shares;
    for (int c = 0; c < grid.Cols(); ++c) {
        double need = grid.TextWidth(c);
        if (c == ActionColumn) {
            for (const QString &text : language::ActionText)
                need = qMax(need, grid.CellTextWidth(text));
        }
        needs << korva::twipsToPixels(need);
        shares << ColumnPercent[c];
    }
    const QList<int> widths = korva::columnWidths(needs, shares, korva::twipsToPixels(grid.InnerWidth()));
    for (int c = 0; c < grid.Cols(); ++c)
        grid.setColWidth(c, korva::pixelsToTwips(widths[c]));
}

} // namespace

DayPanel::DayPanel(korva::Container *window, korva::ControlArray<korva::PictureBox> &Picture5,
                   korva::ControlArray<korva::PictureBox> &Picture4)
{
    Frame1 = SchedulePanel::makeFrame(window, QStringLiteral("Frame1"), Place);
    TitleBar = SchedulePanel::addTitleBar(Frame1, Picture5, 0, TitleBarWidth);
    Label8 = new korva::Label(TitleBar, QStringLiteral("Label8"));
    Label8->Move(TitlePlace.x(), TitlePlace.y(), TitlePlace.width(), TitlePlace.height());
    Label8->setTransparent(true);
    Label8->setForeColor(Qt::white);
    korva::PictureBox *close = SchedulePanel::addCloseBox(TitleBar, Picture4, 0, CloseLeft);
    close->onClick = [this] { Frame1->hide(); };

    MSFlexGrid1 = new korva::FlexGrid(Frame1, QStringLiteral("MSFlexGrid1"));
    MSFlexGrid1->setFixedCols(0);
    MSFlexGrid1->Move(GridPlace.x(), GridPlace.y(), GridPlace.width(), GridPlace.height());
    MSFlexGrid1->setLastColumnFills(true);
    MSFlexGrid1->onClick = [this] { MSFlexGrid1_Click(); };

    const auto button = [this](const char *name, int k) {
        auto *b = new korva::CommandButton(Frame1, QString::fromLatin1(name));
        b->Move(ButtonLefts[k], ButtonTop, ButtonWidth, ButtonHeight);
        return b;
    };
    Command3 = button("Command3", 0);
    Command4 = button("Command4", 1);
    Command5 = button("Command5", 2);
}

void DayPanel::list(const schedule::ScheduleDay &day, const QString &title)
{
    korva::FlexGrid *grid = MSFlexGrid1;
    grid->setRows(1);
    grid->setRow(0);
    grid->setCols(5);
    grid->setTextMatrix(0, 0, QString());
    for (int c = 1; c < 5; ++c)
        grid->setTextMatrix(0, c, language::EventGridTitle[size_t(c - 1)]);
    for (int j = 0; j < day.count; ++j) {
        const schedule::ScheduleRow &e = day.entry[size_t(j)];
        if (e.munber == -1)
            continue;
        const int r = grid->Rows();
        grid->setRows(r + 1);
        grid->setTextMatrix(r, 0, QString::number(e.munber));
        grid->setTextMatrix(r, 1, e.time);
        grid->setTextMatrix(r, 2, DataCenter::GetActionText(e.event));
        grid->setTextMatrix(r, 3, DataCenter::GetReptText(e.rept));
        grid->setTextMatrix(r, 4, DataCenter::GetNoteText(e.note));
    }
    sizeColumns(*grid);
    grid->setRow(0);
    Frame1->setCaption(title);
    Label8->setCaption(title);
    Frame1->show();
}

std::optional<qint32> DayPanel::currentMunber() const
{
    const int row = MSFlexGrid1->Row();
    if (row <= 0)
        return std::nullopt;
    return korva::vb::CLng(korva::vb::Val(MSFlexGrid1->TextMatrix(row, 0)));
}

void DayPanel::MSFlexGrid1_Click()
{
    if (MSFlexGrid1->Row() > 0) {
        MSFlexGrid1->setCol(0);
        MSFlexGrid1->setColSel(3);
    }
}
