/*
 * Builds and runs the controls shared by the e-mail and SMS alert windows from a Design, leaving
 * each window's own boxes, its test and the grid's scroll to subclasses. A subclass constructs
 * through Design, then runs paintCaptionStrips, setUpGrid and finishLoad; finishLoad records the
 * grid's top, from which onResize later sizes the grid. A grid click either toggles the on column
 * or lays the hidden Text7 editor over a text cell, remembering its row for writeEditedCell.
 * fieldsHold checks box and text values with AlertCommandLine::breaksFields, and startTest runs
 * one test per window number, telling the outcome in message boxes.
 */
#include "settings/AlertWindow.h"

#include "core/DataCenterReadings.h"
#include "mainwindow/Language.h"
#include "mainwindow/PictureButton.h"
#include "platform/MsgBox.h"
#include "platform/PrintableLine.h"
#include "platform/Twips.h"
#include "platform/VbRuntime.h"
#include "platform/forms/FormRegistry.h"
#include "settings/AlertCommandLine.h"
#include "settings/CaptionLabel.h"
#include "settings/SettingsPictures.h"
#include "settings/SettingsSave.h"
#include "settings/StretchPicture.h"

#include <QSet>

namespace {

// Twips, as in Design, unless noted.
constexpr double StripWidth = 12360;
constexpr double StripHeight = 1095;
constexpr double TestTop = -30;
constexpr double TestWidth = 1020;
constexpr double TestCaptionBottom = 8;   // pixels from the caption to the face's bottom
constexpr double CaptionWidth = 2415;
constexpr double CaptionHeight = 300;
constexpr double BoxHeight = 270;
constexpr double EmblemWidth = 1800;
constexpr double EdgeGap = 150;       // right margin of boxes, line, grid and OK
constexpr double OkBottomGap = 180;   // from the OK button's bottom to the window's
constexpr double GridOkGap = 300;     // between the grid and the OK button
// setUpGrid divides the grid's height by this: a 3000-twip grid gives rows at least 200 twips
// high.
constexpr int RowsPerGridHeight = 15; // the smallest row height is 1/15 of the grid
constexpr int RefusedValueRow = 272;
constexpr int TestUnderWayRow = 329;
const QColor LineColour(60, 76, 98);
// A reason in a box: at most this many characters, and a break allowed
// after every this many characters of a run without blanks, so that a long
// reason never widens the box past the screen or gets cut.
constexpr qsizetype BoxReasonLength = 200;
constexpr qsizetype BoxRunLength = 40;

// The windows whose test runs now, by window number: the window may be
// closed and opened again meanwhile.
QSet<int> &testsUnderWay()
{
    // A function-local static, shared by every AlertWindow and outliving each one. It is keyed by
    // number(), so a window closed and reopened still finds its test running.
    static QSet<int> windows;
    return windows;
}

QString row(int n)
{
    // The row lookup handed to AlertCommandLine::shownReason.
    return language::LangText[n];
}

// A program's reason as a box shows it: printable as on standard error,
// shortened to its end behind "…" (a program says why at the end of its
// line), and breakable within long runs.
QString boxReason(const QString &reason)
{
    QString text = korva::printableLine(reason);
    // A reason longer than 200 characters keeps its last 199 printable characters behind "…", 200
    // in all.
    if (text.size() > BoxReasonLength)
        text = QChar(0x2026) + korva::printableTail(reason, BoxReasonLength - 1);
    QString shown;
    qsizetype run = 0;
    for (QChar c : std::as_const(text)) {
        // A zero-width space goes before the 41st non-blank character in a row, and run restarts
        // at 1. A 90-character word thus gets break chances after characters 40 and 80.
        run = c.isSpace() ? 0 : run + 1;
        if (run > BoxRunLength) {
            shown += QChar(0x200b);
            run = 1;
        }
        shown += c;
    }
    return shown;
}

} // namespace

// Builds every shared control from the design; the subclass adds its own boxes and then runs the
// load steps. The test button and its caption both start a test on click, and the button's mouse
// down and up paint the pressed and normal faces.
AlertWindow::AlertWindow(const Design &design)
    : korva::Form(design.number), m_design(design)
{
    setBackColor(Qt::black);
    setWidth(design.width);
    setHeight(design.height);
    m_stripImage = StretchPicture::load(SettingsPictures::AlertStrip);
    m_captionBackdrop = StretchPicture::load(SettingsPictures::AlertLabel);
    m_emblemPicture = StretchPicture::load(design.emblemPicture);
    for (int face = 0; face < 2; ++face)
        m_testFaces[face] = StretchPicture::load(SettingsPictures::AlertTestFace[face]);

    Picture2.add(new korva::PictureBox(this, QStringLiteral("Picture2"), 0));
    Picture2(0)->setBackColor(Qt::black);
    Picture2(0)->Move(0, 0, StripWidth, StripHeight);

    Picture3 = PictureButton::addBox(Picture2(0), QStringLiteral("Picture3"));
    Picture3->Move(design.testLeft, TestTop, TestWidth, StripHeight);
    Picture3->onMouseDown = [this](int, int, float, float) { paintTestFace(1); };
    Picture3->onMouseUp = [this](int, int, float, float) { paintTestFace(0); };
    Picture3->onClick = [this] { sendTest(); };
    Label4 = CaptionLabel::onButton(Picture3, QStringLiteral("Label4"));
    Label4->onClick = [this] { sendTest(); };

    Emblem = new korva::PictureBox(Picture2(0), design.emblemName);
    Emblem->setBackColor(Qt::black);
    Emblem->Move(StripWidth - EmblemWidth - design.emblemMargin, 0, EmblemWidth, StripHeight);

    for (int i = 0; i < int(design.captionStrips.size()); ++i) {
        // Picture12(i) and Label1(i) share index i, which centreStripCaptions relies on.
        auto *strip = Picture12.add(new korva::PictureBox(this, QStringLiteral("Picture12"), i));
        strip->setBackColor(Qt::black);
        strip->Move(design.captionStrips[i].x(), design.captionStrips[i].y(), CaptionWidth, CaptionHeight);
        korva::Label *caption = Label1.add(CaptionLabel::add(strip, QStringLiteral("Label1"), i));
        caption->Move(0, 0, CaptionWidth, caption->Height());
        caption->setAlignment(korva::Label::Center);
    }

    Line1 = new korva::Line(this, QStringLiteral("Line1"));
    Line1->setBorderWidth(5);
    Line1->setBorderColor(LineColour);
    Line1->setPoints(0, design.lineY, StripWidth, design.lineY);

    MSFlexGrid1 = new korva::FlexGrid(this, QStringLiteral("MSFlexGrid1"));
    MSFlexGrid1->setFixedCols(0);
    MSFlexGrid1->setFixedRows(1);
    MSFlexGrid1->Move(design.grid.x(), design.grid.y(), design.grid.width(), design.grid.height());
    MSFlexGrid1->onClick = [this] { gridClick(); };
    MSFlexGrid1->onScroll = [this] { gridScrolled(); };

    Text7 = new korva::TextBox(this, QStringLiteral("Text7"));
    // A hidden placeholder; openEditor sets its real place and size over a cell.
    Text7->Move(0, 0, 1000, BoxHeight);
    Text7->setVisible(false);

    Command2 = new korva::CommandButton(this, QStringLiteral("Command2"));
    Command2->Move(design.ok.x(), design.ok.y(), design.ok.width(), design.ok.height());
}

AlertWindow::~AlertWindow()
{
    // Tearing the window down takes the focus from the editor; the window's
    // handlers must not run then.
    Text7->onLostFocus = nullptr;
    Text7->onGotFocus = nullptr;
    Text7->onChange = nullptr;
}

korva::TextBox *AlertWindow::addBox(const QString &name, double left, double top, double width)
{
    auto *box = new korva::TextBox(this, name);
    box->Move(left, top, width, BoxHeight);
    return box;
}

void AlertWindow::Resizeinit()
{
    // Until this runs, m_gridTopAtLoad is 0 and onResize sizes the grid as if it stood at the
    // window's top.
    m_gridTopAtLoad = MSFlexGrid1->Top();
}

void AlertWindow::paintCaptionStrips()
{
    for (korva::PictureBox *strip : Picture12)
        StretchPicture::over(*strip, m_captionBackdrop);
}

void AlertWindow::setUpGrid()
{
    MSFlexGrid1->setRows(GridRows);
    MSFlexGrid1->setCols(GridCols);
    MSFlexGrid1->setRowHeightMin(korva::vb::CLng(MSFlexGrid1->Height() / RowsPerGridHeight));
    setColumnWidths();
    putGridHeadings();
}

void AlertWindow::setColumnWidths()
{
    const double width = MSFlexGrid1->Width();
    // Three, one and six tenths of the width: a 10000-twip grid gives 3000, 1000 and 6000. Column
    // 0 holds the event names.
    MSFlexGrid1->setColWidth(0, korva::vb::CLng(width * 3 / 10));
    MSFlexGrid1->setColWidth(OnCol, korva::vb::CLng(width / 10));
    MSFlexGrid1->setColWidth(TextCol, korva::vb::CLng(width * 6 / 10));
}

void AlertWindow::finishLoad()
{
    StretchPicture::over(*Emblem, m_emblemPicture);
    paintTestFace(0);
    Resizeinit();
}

void AlertWindow::setTestCaption(const QString &caption)
{
    Label4->setCaption(caption);
    CaptionLabel::putAbove(*Label4, *Picture3, TestCaptionBottom);
}

void AlertWindow::centreStripCaptions()
{
    for (int i = 0; i < Label1.count(); ++i)
        CaptionLabel::centreInHeight(*Label1(i), *Picture12(i));
}

void AlertWindow::putGridHeadings()
{
    // The titles array runs the other way from the columns: its entry 2 heads column 0, and entry
    // 0 the text column.
    MSFlexGrid1->setTextMatrix(0, 0, language::AlertGridTitle[2]);
    MSFlexGrid1->setTextMatrix(0, OnCol, language::AlertGridTitle[1]);
    MSFlexGrid1->setTextMatrix(0, TextCol, language::AlertGridTitle[0]);
    for (int r = 1; r < GridRows; ++r)
        MSFlexGrid1->setTextMatrix(r, 0, language::EventTypeName[r - 1]);
    // The overload row follows the UPS at every activation: a window loaded
    // before the link reported the load (the first alert loads it) shows
    // the row once the UPS reports it.
    MSFlexGrid1->setRowHeight(OverloadRow, DataCenter::GetHasLoad() ? MSFlexGrid1->RowHeight(OverloadRow - 1) : 0);
}

void AlertWindow::fillGrid(const Flags &on, const Texts &texts)
{
    for (int r = 1; r < GridRows; ++r) {
        // on[i] and texts[i] belong to row i + 1; an alert that is off shows an empty cell.
        MSFlexGrid1->setTextMatrix(r, OnCol, on[r - 1] ? Yes : QString());
        MSFlexGrid1->setTextMatrix(r, TextCol, texts[r - 1]);
    }
}

void AlertWindow::readGrid(Flags &on, Texts &texts) const
{
    for (int r = 1; r < GridRows; ++r) {
        // Only exactly Yes reads as on, which is what fillGrid and gridClick write.
        on[r - 1] = MSFlexGrid1->TextMatrix(r, OnCol) == Yes;
        texts[r - 1] = MSFlexGrid1->TextMatrix(r, TextCol);
    }
}

void AlertWindow::gridClick()
{
    switch (MSFlexGrid1->Col()) {
    case OnCol:
        // Toggles by emptiness: any text clears the cell, and an empty cell gets Yes. A visible
        // editor is hidden with its edit kept.
        MSFlexGrid1->setText(MSFlexGrid1->Text().isEmpty() ? Yes : QString());
        closeEditor(false);
        break;
    case TextCol:
        openEditor();
        break;
    default:
        // Another cell is current now: the editor belongs to none of it.
        closeEditor(false);
        break;
    }
}

void AlertWindow::openEditor()
{
    const int row = MSFlexGrid1->Row();
    // Recorded so writeEditedCell still reaches this row after the current cell moves.
    m_editRow = row;
    placeEditorLeft();
    // Left and top skip the grid line and the height loses it, so the editor covers the cell's
    // inside; both left and top add the design's inset.
    Text7->setTop(MSFlexGrid1->Top() + gridLine() + MSFlexGrid1->RowPos(row) + m_design.editorInset);
    placeEditorWidth();
    Text7->setHeight(MSFlexGrid1->RowHeight(row) - gridLine());
    Text7->setText(MSFlexGrid1->TextMatrix(row, TextCol));
    Text7->setVisible(true);
    Text7->raise();
    // The subclass hook runs last, with the editor visible and focused.
    Text7->setFocus();
    editorOpened();
}

double AlertWindow::gridLine() const
{
    // The grid line's width is in pixels; twips per pixel converts it to the grid's unit.
    return MSFlexGrid1->GridLineWidth() * korva::TwipsPerPixel;
}

void AlertWindow::placeEditorLeft()
{
    Text7->setLeft(MSFlexGrid1->Left() + gridLine() + MSFlexGrid1->ColPos(TextCol) + m_design.editorInset);
}

void AlertWindow::placeEditorWidth()
{
    Text7->setWidth(MSFlexGrid1->ColWidth(TextCol) - gridLine());
}

void AlertWindow::writeEditedCell()
{
    MSFlexGrid1->setTextMatrix(m_editRow, TextCol, Text7->Text());
}

void AlertWindow::closeEditor(bool discard)
{
    // True only while setVisible(false) runs, so any handler called during the hiding sees the
    // edit as dropped. Later closes keep their text again.
    m_discardEdit = discard;
    Text7->setVisible(false);
    m_discardEdit = false;
}

void AlertWindow::refuse(const QString &message, korva::TextBox *box)
{
    korva::MsgBox(message);
    SettingsSave::focusBox(*box);
}

void AlertWindow::refuseCell(const QString &message, int row)
{
    korva::MsgBox(message);
    // A hidden row cannot take the editor; the message alone tells. A text
    // longer than the editor holds stays in its cell, uncut.
    if (MSFlexGrid1->RowHeight(row) > 0) {
        MSFlexGrid1->setRow(row);
        MSFlexGrid1->setCol(TextCol);
        if (MSFlexGrid1->TextMatrix(row, TextCol).size() <= Text7->maxLength())
            openEditor();
    }
}

bool AlertWindow::fieldsHold(const QList<korva::TextBox *> &boxes, bool withTexts)
{
    const QString &message = language::LangText[RefusedValueRow];
    // Boxes are checked in list order before any alert text; only the first offending value is
    // refused.
    for (korva::TextBox *box : boxes) {
        if (AlertCommandLine::breaksFields(box->Text())) {
            refuse(message, box);
            return false;
        }
    }
    if (!withTexts)
        return true;
    // Only the text column is checked, rows 1 to 12.
    for (int r = 1; r < GridRows; ++r) {
        if (AlertCommandLine::breaksFields(MSFlexGrid1->TextMatrix(r, TextCol))) {
            refuseCell(message, r);
            return false;
        }
    }
    return true;
}

void AlertWindow::startTest(const TestOutcomes &outcomes,
                            const std::function<void(const AlertCommandLine::Ended &)> &start)
{
    const int window = number();
    // Refused with an information box while this window number's earlier test still runs, even
    // from a reopened window.
    if (testsUnderWay().contains(window)) {
        korva::MsgBox(row(TestUnderWayRow), korva::vbOKOnly | korva::vbInformation);
        return;
    }
    // outcomes is copied into the lambda because tell runs later from the event loop, after
    // startTest has returned.
    const auto tell = [outcomes](const korva::RunEnd &end) {
        if (end.failed()) {
            const QString reason = boxReason(AlertCommandLine::shownReason(end, row));
            // Example with unknownExitStatus 3: an ExitStatus or SaidWhy end numbered 3 shows only
            // the reason, while signal 3 gets the not-sent row before it.
            const bool unknown = outcomes.unknownExitStatus != 0 && end.number == outcomes.unknownExitStatus
                && (end.cause == korva::RunEnd::SaidWhy || end.cause == korva::RunEnd::ExitStatus);
            korva::MsgBox(unknown ? reason : row(outcomes.notSentRow) + QLatin1Char('\n') + reason,
                          korva::vbOKOnly | korva::vbExclamation);
            return;
        }
        QString sent = row(outcomes.sentRow);
        // The program's own words follow the sent row on a new line; without them, a final ASCII
        // or full-width colon is dropped from the row.
        if (!end.ownWords.isEmpty())
            sent += QLatin1Char('\n') + boxReason(end.ownWords);
        else if (sent.endsWith(QLatin1Char(':')) || sent.endsWith(QChar(0xff1a)))
            sent.chop(1);   // no answer follows
        korva::MsgBox(sent, korva::vbOKOnly | korva::vbInformation);
    };
    try {
        // The window is marked only after start returns, so a start that throws never marks it.
        // The later callback unmarks it before telling the outcome.
        start([window, tell](const korva::RunEnd &end) {
            testsUnderWay().remove(window);
            tell(end);
        });
        testsUnderWay().insert(window);
    } catch (const AlertCommandLine::StartError &e) {
        // A start failure is told at once, with the RunEnd the StartError carries.
        tell(e.why());
    }
}

void AlertWindow::onUnload(bool &)
{
    korva::forms().setFormOpen(number(), false);
}

void AlertWindow::paintTestFace(int face)
{
    StretchPicture::over(*Picture3, m_testFaces[face]);
}

void AlertWindow::onResize()
{
    // Every size below is set only when it comes out positive, so a window shrunk past its margins
    // keeps the last usable sizes.
    const double sw = ScaleWidth();
    const double sh = ScaleHeight();
    Picture2(0)->setWidth(sw);
    // The strip image is stretched again over the widened strip.
    StretchPicture::over(*Picture2(0), m_stripImage);
    for (korva::TextBox *box : m_stretchedBoxes) {
        if (sw - box->Left() - EdgeGap > 0)
            box->setWidth(sw - box->Left() - EdgeGap);
    }
    if (sw - EdgeGap > 0)
        Line1->setX2(sw - EdgeGap);
    // Both windows' grids stand at the left edge, so this is also the
    // e-mail window's "window width - 150".
    if (sw - EdgeGap - MSFlexGrid1->Left() > 0)
        MSFlexGrid1->setWidth(sw - EdgeGap - MSFlexGrid1->Left());
    const double okHeight = Command2->Height();
    const double okWidth = Command2->Width();
    // The grid fills down to 300 twips above OK: a height of 6000, OK 375 high and a load top of
    // 2000 give a grid 3325 high.
    if (sh - okHeight - GridOkGap - m_gridTopAtLoad > 0)
        MSFlexGrid1->setHeight(sh - okHeight - GridOkGap - m_gridTopAtLoad);
    if (sh - okHeight - EdgeGap > 0)
        Command2->setTop(sh - okHeight - OkBottomGap);
    if (sw - okWidth - EdgeGap > 0)
        Command2->setLeft(sw - okWidth - EdgeGap);
    if (sw - Emblem->Width() - m_design.emblemMargin > 0)
        Emblem->setLeft(sw - Emblem->Width() - m_design.emblemMargin);
    // Column widths follow the new grid width. The editor, placed for the old cells, is then
    // hidden with its edit kept.
    setColumnWidths();
    closeEditor(false);
}
