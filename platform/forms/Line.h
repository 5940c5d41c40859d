#pragma once

#include <QWidget>

namespace korva {

class Container;

// A line shape from (X1, Y1) to (X2, Y2) in its container's unit,
// BorderWidth pixels wide, drawn without antialiasing. It takes no mouse
// events: they reach what lies under it.
class Line : public QWidget
{
    Q_OBJECT
public:
    Line(Container *parent, const QString &name, int index = -1);

    int Index() const { return m_index; }

    double X1() const { return m_x1; }
    double Y1() const { return m_y1; }
    double X2() const { return m_x2; }
    double Y2() const { return m_y2; }
    void setPoints(double x1, double y1, double x2, double y2);
    void setX1(double x) { setPoints(x, m_y1, m_x2, m_y2); }
    void setY1(double y) { setPoints(m_x1, y, m_x2, m_y2); }
    void setX2(double x) { setPoints(m_x1, m_y1, x, m_y2); }
    void setY2(double y) { setPoints(m_x1, m_y1, m_x2, y); }

    int BorderWidth() const { return m_width; }
    void setBorderWidth(int pixels);
    QColor BorderColor() const { return m_color; }
    void setBorderColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void place();

    Container *m_container;
    int m_index;
    double m_x1 = 0, m_y1 = 0, m_x2 = 0, m_y2 = 0;
    QPoint m_from, m_to;   // in this widget's pixels
    int m_width = 1;
    QColor m_color{0, 0, 0};
};

} // namespace korva
