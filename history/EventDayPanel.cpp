/*
 * Builds and fills the event-log calendar's day panel: a hidden frame with a title strip, a close
 * box, a two-column grid, twelve event-type check boxes and three buttons. list fills the grid
 * with the day's events whose type box is ticked, paints the title and shows the frame. The boxes
 * are read only when list runs. Clear-all and tick-all set every box at once, and OK hands control
 * to the owner's onOk. Box and button captions stay empty until applyTexts sets them from the
 * language lists.
 */
#include "history/EventDayPanel.h"

#include "history/EventCalendarPictures.h"
#include "history/HistoryPictures.h"
#include "mainwindow/Language.h"
#include "platform/VbRuntime.h"
#include "platform/forms/Application.h"
#include "platform/forms/LoadPicture.h"

namespace {

// Design places in twips; inside the panel relative to it.
constexpr int PanelLeft = 240;
constexpr int PanelTop = 120;
constexpr int PanelWidth = 5535;
constexpr int PanelHeight = 7455;
constexpr int StripWidth = 5775;
constexpr int StripHeight = 375;
constexpr int CaptionIndent = 120;
constexpr int GridLeft = 120;
constexpr int GridTop = 360;
constexpr int GridWidth = 5295;
constexpr int GridHeight = 4215;
constexpr int BoxWidth = 1815;
constexpr int BoxHeight = 375;
// Types 1-6 fill the left column and 7-12 the right one. Box i sits in column i / 6 and row i % 6,
// so box 6 is at (2280, 5040).
constexpr int BoxLefts[2] = {240, 2280};
constexpr int BoxTop = 5040;
constexpr int BoxPitch = 360;
constexpr int ButtonLeft = 4320;
constexpr int ButtonWidth = 1095;
constexpr int ButtonHeight = 495;

} // namespace

EventDayPanel::EventDayPanel(korva::Container *window)
{
    Frame2 = new korva::Frame(window, QStringLiteral("Frame2"));
    Frame2->Move(PanelLeft, PanelTop, PanelWidth, PanelHeight);
    Frame2->setBackColor(BackColour);
    // The panel stays hidden until list shows it; the close box only hides it again.
    Frame2->hide();

    m_titlePicture = korva::LoadPicture(QString::fromLatin1(EventCalendarPictures::DayTitle));
    korva::PictureBox *strip = Picture4.add(new korva::PictureBox(Frame2, QStringLiteral("Picture4"), 0));
    strip->Move(0, 0, StripWidth, StripHeight);
    strip->setForeColor(Qt::white);
    strip->setFont(korva::programFont(9));

    Picture2 = new korva::PictureBox(Frame2, QStringLiteral("Picture2"));
    Picture2->Move(5040, 15, 390, 345);
    Picture2->setPicture(korva::LoadPicture(QString::fromLatin1(HistoryPictures::CloseBox)));
    Picture2->onClick = [this] { Frame2->hide(); };

    MSFlexGrid1 = new korva::FlexGrid(Frame2, QStringLiteral("MSFlexGrid1"));
    MSFlexGrid1->setFixedCols(0);
    MSFlexGrid1->Move(GridLeft, GridTop, GridWidth, GridHeight);

    for (int i = 0; i < EventMonth::Types; ++i) {
        auto *box = Check1.add(new korva::CheckBox(Frame2, QStringLiteral("Check1"), i));
        box->Move(BoxLefts[i / 6], BoxTop + BoxPitch * (i % 6), BoxWidth, BoxHeight);
        box->setBackColor(BackColour);
        // Every type starts ticked, so a first list shows all the day's events.
        box->setValue(1);
    }

    const auto button = [this](const char *name, int top) {
        auto *b = new korva::CommandButton(Frame2, QString::fromLatin1(name));
        b->Move(ButtonLeft, top, ButtonWidth, ButtonHeight);
        return b;
    };
    Command4 = button("Command4", 5520);
    Command4->onClick = [this] { setAllBoxes(0); };
    Command3 = button("Command3", 6120);
    Command3->onClick = [this] { setAllBoxes(1); };
    Command2 = button("Command2", 6720);
    Command2->onClick = [this] {
        if (onOk)
            onOk();
    };
}

void EventDayPanel::list(const EventMonth::Day &day, const QString &caption)
{
    // The grid is hidden and not redrawn while its rows are rebuilt; both are restored at the end.
    MSFlexGrid1->hide();
    MSFlexGrid1->setRedraw(false);
    // One row leaves only the title row, and each AddItem below appends an event row after it.
    MSFlexGrid1->setRows(1);
    MSFlexGrid1->setCols(3);
    MSFlexGrid1->setTextMatrix(0, 0, language::EventGridTitle[0]);
    MSFlexGrid1->setTextMatrix(0, 1, language::EventGridTitle[1]);
    const double width = MSFlexGrid1->Width();
    // The columns take forty and sixty per cent of the grid's width: at 5295 twips, 2118 and 3177.
    MSFlexGrid1->setColWidth(0, korva::vb::CLng(width * 4 / 10));
    MSFlexGrid1->setColWidth(1, width * 6 / 10);
    for (int i = 0; i < day.count; ++i) {
        const qint32 type = day.EventType[size_t(i)];
        // Type t is shown when box t - 1 is ticked; the rows keep the day's event order.
        if (ticked(type)) {
            MSFlexGrid1->AddItem(day.EventTime[size_t(i)] + QLatin1Char('\t')
                                 + language::EventTypeName[size_t(type - 1)]);
        }
    }
    MSFlexGrid1->setRedraw(true);
    MSFlexGrid1->setRow(0);
    Frame2->setCaption(caption);
    paintTitleStrip();
    Frame2->show();
    MSFlexGrid1->show();
}

bool EventDayPanel::ticked(int type) const
{
    return Check1(type - 1)->Value() == 1;
}

void EventDayPanel::setAllBoxes(int value)
{
    for (korva::CheckBox *box : Check1)
        box->setValue(value);
}

void EventDayPanel::applyTexts()
{
    for (int i = 0; i < EventMonth::Types; ++i)
        Check1(i)->setCaption(language::EventTypeName[size_t(i)]);
    Command2->setCaption(language::OKStr);
    Command3->setCaption(language::LangText[203]);
    Command4->setCaption(language::LangText[204]);
}

void EventDayPanel::paintTitleStrip()
{
    korva::PictureBox *strip = Picture4(0);
    // Without a loaded picture the strip keeps its design height.
    if (!m_titlePicture.isNull())
        strip->setHeight(strip->toUnits(m_titlePicture.height()));
    strip->Cls();
    strip->PaintPicture(m_titlePicture, 0, 0, strip->ScaleWidth(), strip->ScaleHeight());
    // The panel's caption, the day listed, drawn on the strip that covers
    // the frame's own caption line.
    strip->setCurrentX(CaptionIndent);
    // The caption is centred vertically in the strip. Because the strip's height comes from the
    // picture, the caption follows the picture's size.
    strip->setCurrentY(float((strip->ScaleHeight() - strip->TextHeight()) / 2));
    strip->Print(Frame2->Caption());
}
