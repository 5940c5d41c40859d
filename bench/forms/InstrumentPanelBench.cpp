// One frame of the instrument panel: the back buffer copied onto an
// 850 x 540 picture box, six needles, two stretched bars and the value
// texts, as the main window draws every 150 ms.
#include "platform/forms/Form.h"
#include "platform/forms/PictureBox.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cmath>

using namespace korva;

namespace {

// The hidden buffer box holds a fixed gradient; each frame first copies it over the whole visible
// box, so every frame starts from the same picture rather than from the last frame's strokes.
class PanelWindow : public Form
{
public:
    PanelWindow() : Form(0, ScaleMode::Pixels)
    {
        setClientSize(860, 560);
        panel = new PictureBox(this, "Picture11");
        panel->Move(0, 0, 850, 540);
        panel->setBackColor(QColor(0, 0, 0));
        buffer = new PictureBox(this, "PictureOut");
        buffer->Move(0, 0, 850, 540);
        buffer->setVisible(false);
        // A pixel's colour comes from its position: pixel (300, 10) gets (44, 10, 54), since 300 %
        // 256 = 44 and 310 % 256 = 54.
        QImage background(850, 540, QImage::Format_RGB32);
        for (int y = 0; y < background.height(); ++y)
            for (int x = 0; x < background.width(); ++x)
                background.setPixelColor(x, y, QColor(x % 256, y % 256, (x + y) % 256));
        buffer->PaintPicture(background, 0, 0);
        bar = QImage(49, 377, QImage::Format_RGB32);
        bar.fill(QColor(0, 200, 0));
    }

    void frame(int tick)
    {
        panel->PaintPicture(buffer->Image(), 0, 0);
        panel->setDrawWidth(3);
        const double lit = 1.28;
        const int centres[6][3] = {{262, 255, 100}, {103, 251, 60}, {417, 260, 60},
                                   {376, 67, 30}, {200, 150, 40}, {600, 150, 40}};
        for (int i = 0; i < 6; ++i) {
            // Each needle moves 7 degrees per tick through 120 to 419 degrees, offset 40 degrees
            // per needle; at tick 0, needle 1 is at 160 degrees, about 2.79 rad.
            const double a = (120 + (tick * 7 + i * 40) % 300) / 180.0 * 3.1415;
            // Centres and radii are scaled by 1.28: the first needle turns about (335.4, 326.4)
            // with radius 128.
            const double cx = centres[i][0] * lit, cy = centres[i][1] * lit, r = centres[i][2] * lit;
            panel->Line(cx - 10 * std::cos(a), cy - 10 * std::sin(a), cx + r * std::cos(a), cy + r * std::sin(a),
                        QColor(255, 255, 255));
            panel->Circle(cx, cy, 3, QColor(200, 0, 0));
        }
        for (int x : {537, 605}) {
            // The bar's height cycles through 100 to 299 rows of its 377.
            const int now = 100 + tick % 200;
            // The bottom `now` rows of the bar are stretched by 1.28 to a box whose top sits `now`
            // above row 377; at tick 0 that is source rows 277 to 376, drawn at y 312.84, 128
            // high.
            panel->PaintPicture(bar, x * lit + 1, 28 * lit + 377 - now, 49 * lit, now * lit, 0, 377 - now, 48, now);
        }
        panel->setForeColor(QColor(0, 255, 255));
        for (int i = 0; i < 14; ++i) {
            panel->setCurrentX(40 + 50 * i);
            panel->setCurrentY(350 + (i % 3) * 20);
            panel->Print(QStringLiteral("%1V").arg(220 + i), false);
        }
    }

    PictureBox *panel;
    PictureBox *buffer;
    QImage bar;
};

PanelWindow *window()
{
    // The lambda runs once, so both benchmarks draw on one shown window.
    static PanelWindow *w = [] {
        auto *p = new PanelWindow;
        p->Show();
        QApplication::processEvents();   // exposed, so repaint() paints
        return p;
    }();
    return w;
}

void BM_PanelFrameDrawing(benchmark::State &state)
{
    PanelWindow *w = window();
    int tick = 0;
    for (auto _ : state)
        w->frame(tick++);
}
BENCHMARK(BM_PanelFrameDrawing)->Unit(benchmark::kMicrosecond);

// The drawing plus painting the box on the window.
void BM_PanelFrameWithRepaint(benchmark::State &state)
{
    PanelWindow *w = window();
    int tick = 0;
    for (auto _ : state) {
        w->frame(tick++);
        // Adds painting the box on the window to each measured frame.
        w->panel->repaint();
    }
}
BENCHMARK(BM_PanelFrameWithRepaint)->Unit(benchmark::kMicrosecond);

} // namespace
