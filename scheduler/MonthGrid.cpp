#include "scheduler/MonthGrid.h"

#include "scheduler/SchedulerPictures.h"
#include "mainwindow/Language.h"
#include "platform/Twips.h"
#include "platform/forms/Application.h"
#include "platform/forms/LoadPicture.h"

namespace {

// Design places in twips.
constexpr int TitleLeft = 120;
constexpr int TitleTop = 120;
constexpr int TitleWidth = 10935;
constexpr int TitleHeight = 1095;
constexpr int TitleTextWidth = 10932;
constexpr int TitleTextHeight = 1092;
constexpr int TodayLeft = 120;
constexpr int BoxesTop = 8040;
constexpr int TodayWidth = 7680;
constexpr int TodayHeight = 375;
constexpr int YearLeft = 7920;
constexpr int MonthLeft = 9480;
constexpr int BoxWidth = 1575;
constexpr double TwipsPerTitlePoint = 28;

const QColor TodayLineColour(255, 192, 192);

} // namespace

MonthGrid::MonthGrid(korva::Container *window)
{
    MonthCells::build(window, Picture1, Label1);

    Picture6 = new korva::PictureBox(window, QStringLiteral("Picture6"));
    Picture6->Move(TitleLeft, TitleTop, TitleWidth, TitleHeight);
    Picture6->setBackColor(Qt::black);
    Picture7 = korva::LoadPicture(QString::fromLatin1(SchedulerPictures::TitleStrip));
    Label2 = new korva::Label(Picture6, QStringLiteral("Label2"));
    Label2->Move(0, 0, TitleTextWidth, TitleTextHeight);
    Label2->setForeColor(Qt::white);
    Label2->setAlignment(korva::Label::RightJustify);
    Label2->setTransparent(true);
    Label2->setBorder(true);
    Label2->setFont(korva::programFont(TitleTextHeight / TwipsPerTitlePoint));

    Label10 = new korva::Label(window, QStringLiteral("Label10"));
    Label10->Move(TodayLeft, BoxesTop, TodayWidth, TodayHeight);
    Label10->setAlignment(korva::Label::Center);
    Label10->setBackColor(TodayLineColour);

    Combo1 = new korva::ComboBox(window, QStringLiteral("Combo1"), -1, korva::ComboBox::DropdownCombo);
    Combo1->Move(YearLeft, BoxesTop);
    Combo1->setWidth(BoxWidth);
    Combo2 = new korva::ComboBox(window, QStringLiteral("Combo2"), -1, korva::ComboBox::DropdownList);
    Combo2->Move(MonthLeft, BoxesTop);
    Combo2->setWidth(BoxWidth);
}

void MonthGrid::loadIcons()
{
    for (int k = 0; k < schedule::ActionKinds; ++k)
        ActionIcons[size_t(k)] = korva::LoadPicture(SchedulerPictures::actionPicture(k));
}

void MonthGrid::releaseIcons()
{
    ActionIcons.fill(QImage());
}

void MonthGrid::clearCells()
{
    for (korva::PictureBox *cell : Picture1) {
        cell->Cls();
        cell->setBackColor(Qt::white);
    }
    CellDay.fill(0);
}

void MonthGrid::paintCell(int c, const std::array<bool, schedule::ActionKinds> &flags, bool atLeastOne)
{
    korva::PictureBox *cell = Picture1(c);
    cell->setCurrentX(0);
    cell->setCurrentY(0);
    cell->PrintNumber(CellDay.at(size_t(c)));
    qint16 s = Block.iconSize(cell->Width(), cell->Height());
    if (atLeastOne && s < 1)
        s = 1;
    IconSize = s;
    // An edge of 0 draws nothing, and a negative one would put every icon
    // outside the cell.
    if (s < 1)
        return;
    for (int k = 0; k < schedule::ActionKinds; ++k) {
        if (!flags[size_t(k)])
            continue;
        const QPointF at = Block.place(k, cell->ScaleWidth(), s);
        cell->PaintPicture(ActionIcons[size_t(k)], at.x(), at.y(), s, s, 0, 0, MonthCells::PictureSource,
                           MonthCells::PictureSource);
    }
}

void MonthGrid::setTitle(qint16 year, int month)
{
    Label2->setCaption(QString::number(year) + language::YearStr + language::MonthText.at(size_t(month - 1)));
}

void MonthGrid::paintTitleStrip()
{
    Picture6->PaintPicture(Picture7, 0, 0, Picture6->ScaleWidth(), Picture6->ScaleHeight(), 0, 0, Picture7Width,
                           Picture7.height() * korva::TwipsPerPixel);
}
