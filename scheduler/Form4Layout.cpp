// Form4's floating panels and the rescaling of its month view.
#include "scheduler/Form4.h"

#include "platform/forms/EventGuard.h"

void Form4::wirePanels()
{
    // Panel numbers in the order added: the day detail, the editor, the
    // delete choices. A title bar drags its panel with snapping; the two
    // larger panels also move by their body.
    panels.add(Day.Frame1);
    panels.add(Edit.Frame2);
    panels.add(Choices.Frame4);
    const struct {
        korva::PictureBox *bar;
        Panel panel;
    } bars[] = {{Picture5(0), DayDetail}, {Picture5(1), DeleteChoice}, {Picture5(2), Editor}};
    for (const auto &b : bars) {
        const Panel n = b.panel;
        b.bar->onMouseDown = [this](int, int, float x, float y) { panels.press(x, y); };
        b.bar->onMouseMove = [this, n](int button, int, float x, float y) { panels.drag(n, button, x, y, inner()); };
    }
    // The day on the title bar passes its mouse events on to the bar.
    korva::Label *title = Day.Label8;
    korva::PictureBox *bar = Picture5(0);
    title->onMouseDown = [title, bar](int button, int shift, float x, float y) {
        bar->onMouseDown(button, shift, float(x + title->Left()), float(y + title->Top()));
    };
    title->onMouseMove = [title, bar](int button, int shift, float x, float y) {
        bar->onMouseMove(button, shift, float(x + title->Left()), float(y + title->Top()));
    };
    for (korva::Frame *body : {Day.Frame1, Edit.Frame2}) {
        const int n = body == Day.Frame1 ? DayDetail : Editor;
        body->onMouseDown = [this](int, int, float x, float y) { panels.press(x, y); };
        body->onMouseMove = [this, n](int button, int, float x, float y) { panels.moveBody(n, button, x, y); };
    }
}

QSizeF Form4::inner() const
{
    return QSizeF(ScaleWidth(), ScaleHeight());
}

void Form4::ReWindow()
{
    panels.ReWindow(inner(), inner());
}

void Form4::Resizeinit()
{
    m_layout.clear();
    for (korva::PictureBox *cell : Month.Picture1)
        m_layout.record(cell);
    for (korva::Label *head : Month.Label1)
        m_layout.record(head);
    m_layout.record(Month.Picture6);
    m_layout.record(Month.Label10);
    m_layout.record(Month.Combo1, false);
    m_layout.record(Month.Combo2, false);
}

void Form4::onResize()
{
    // A minimised window, or one without an inner area, keeps its layout
    // for the size it comes back at.
    if (state() == korva::FormState::Minimized || ScaleWidth() <= 0 || ScaleHeight() <= 0)
        return;
    const double fx = ScaleWidth() / DesignWidth;
    const double fy = ScaleHeight() / ReferenceHeight;
    m_layout.scale(fx, fy);
    korva::resumeNext([this, fx, fy] {
        const QRectF strip = m_layout.designOf(Month.Picture6);
        Month.Label2->Move(0, 0, fx * strip.width(), fy * strip.height());
    });
    korva::resumeNext([this] { MonthCells::fitTitleFont(Month.Label2); });
    korva::resumeNext([this] { Month.paintTitleStrip(); });
    korva::resumeNext([this] { ReWindow(); });
    korva::resumeNext([this] { reNewTable(); });
}
