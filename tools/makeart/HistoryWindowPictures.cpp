// The design pictures of the history windows: toolbar button faces and
// strip, the panels' title bar and close box, and the progress boxes with
// their bars. The colours are those of the main window's pictures, so the
// windows look of one program.
#include "PictureFamilies.h"
#include "history/HistoryPictures.h"

#include <QLinearGradient>
#include <QPainter>

namespace {

const QColor Back(16, 23, 34);
const QColor Edge(86, 104, 130);
const QColor Cyan(0, 190, 210);
const QColor TitleTop(52, 132, 210);
const QColor TitleBottom(22, 78, 140);

QString fileOf(const char *path)
{
    return QString::fromLatin1(path).section(QLatin1Char('\\'), -1);
}

QLinearGradient vertical(const QRectF &area, const QColor &top, const QColor &bottom)
{
    QLinearGradient shade(area.topLeft(), area.bottomLeft());
    shade.setColorAt(0, top);
    shade.setColorAt(1, bottom);
    return shade;
}

// A toolbar button on the black window: a rounded face with a sheen when
// raised, darker and without sheen when pressed. Only the left 68 pixels
// are drawn by the data-log viewer, so the face keeps its right edge there.
void paintButton(QPainter &p, const QRectF &area, bool pressed)
{
    p.fillRect(area, Qt::black);
    p.setRenderHint(QPainter::Antialiasing);
    const QSize drawn = HistoryPictures::ToolbarButtonDrawn;
    const QRectF face = QRectF(0, 0, drawn.width(), drawn.height()).adjusted(3, 3, -3, -3);
    p.setPen(QPen(pressed ? Cyan.darker(130) : Edge, 1.5));
    p.setBrush(pressed ? vertical(face, QColor(14, 46, 78), QColor(28, 84, 132))
                       : vertical(face, QColor(58, 72, 94), QColor(28, 37, 51)));
    p.drawRoundedRect(face, 9, 9);
    if (!pressed) {
        const QRectF gloss = face.adjusted(2, 2, -2, -face.height() / 2);
        p.setPen(Qt::NoPen);
        p.setBrush(vertical(gloss, QColor(255, 255, 255, 55), QColor(255, 255, 255, 0)));
        p.drawRoundedRect(gloss, 7, 7);
    }
    // A small mark above the caption, which sits in the lower half.
    p.setPen(QPen(pressed ? Cyan : Edge.lighter(125), 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(face.center().x() - 12, 18), QPointF(face.center().x() + 12, 18));
}

void paintStrip(QPainter &p, const QRectF &area)
{
    p.fillRect(area, vertical(area, QColor(30, 40, 56), Back));
    p.fillRect(QRectF(0, area.height() - 2, area.width(), 1), Cyan.darker(160));
}

void paintTitle(QPainter &p, const QRectF &area)
{
    p.fillRect(area, vertical(area, TitleTop, TitleBottom));
    p.fillRect(QRectF(0, 0, area.width(), 1), TitleTop.lighter(140));
    p.fillRect(QRectF(0, area.height() - 1, area.width(), 1), TitleBottom.darker(140));
}

void paintClose(QPainter &p, const QRectF &area)
{
    paintTitle(p, area);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = area.adjusted(3, 2.5, -3, -2.5);
    p.setPen(QPen(QColor(120, 20, 20), 1));
    p.setBrush(vertical(box, QColor(225, 80, 70), QColor(170, 35, 35)));
    p.drawRoundedRect(box, 4, 4);
    p.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap));
    const QPointF c = box.center();
    p.drawLine(c + QPointF(-4.5, -4.5), c + QPointF(4.5, 4.5));
    p.drawLine(c + QPointF(4.5, -4.5), c + QPointF(-4.5, 4.5));
}

// A progress box: a raised panel with a dark trough for a bar of barSize
// copied at pixel barAt.
void paintProgressBox(QPainter &p, const QRectF &area, QSize barSize, QPoint barAt)
{
    p.fillRect(area, Qt::black);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF face = area.adjusted(1.5, 1.5, -1.5, -1.5);
    p.setPen(QPen(Edge, 1.5));
    p.setBrush(vertical(face, QColor(44, 56, 74), QColor(22, 29, 40)));
    p.drawRoundedRect(face, 9, 9);
    p.setPen(QPen(QColor(70, 86, 108), 1));
    p.setBrush(QColor(6, 9, 14));
    p.drawRoundedRect(QRectF(barAt.x() - 1.5, barAt.y() - 1.5, barSize.width() + 2, barSize.height() + 2), 3, 3);
}

// A bar of light green glass: a gradient with a bright top edge and a
// darker lower half.
void paintBar(QPainter &p, const QRectF &area)
{
    p.fillRect(area, vertical(area, QColor(110, 230, 150), QColor(20, 130, 70)));
    p.fillRect(QRectF(0, area.height() / 2, area.width(), area.height() / 2), QColor(0, 0, 0, 30));
    p.fillRect(QRectF(0, 0, area.width(), 1), QColor(200, 255, 215));
}

Picture picture(const char *path, QSize size, std::function<void(QPainter &, const QRectF &)> paint)
{
    return Picture{fileOf(path), size, std::move(paint)};
}

} // namespace

QList<Picture> historyWindowPictures()
{
    using namespace HistoryPictures;
    const QSize exportBar = ExportProgressBarSize;
    const QSize chartBar = ChartProgressBarSize;
    return {
        picture(ToolbarButton[0], ToolbarButtonSize, [](QPainter &p, const QRectF &a) { paintButton(p, a, false); }),
        picture(ToolbarButton[1], ToolbarButtonSize, [](QPainter &p, const QRectF &a) { paintButton(p, a, true); }),
        picture(ToolbarStrip, ToolbarStripSize, &paintStrip),
        picture(PanelTitle, PanelTitleSize, &paintTitle),
        picture(CloseBox, CloseBoxSize, &paintClose),
        picture(ExportProgressBox, ExportProgressBoxSize,
                [exportBar](QPainter &p, const QRectF &a) { paintProgressBox(p, a, exportBar, ExportProgressBarAt); }),
        picture(ExportProgressBar, exportBar, &paintBar),
        picture(ChartProgressFrame, ChartProgressFrameSize,
                [chartBar](QPainter &p, const QRectF &a) { paintProgressBox(p, a, chartBar, ChartProgressBarAt); }),
        picture(ChartProgressBar, chartBar, &paintBar),
    };
}
