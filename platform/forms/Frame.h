#pragma once

#include "platform/forms/Container.h"
#include "platform/forms/Control.h"

#include <QWidget>

namespace korva {

// A frame: a container with an optional border and caption. Its children are
// placed from its top-left corner, in twips unless set otherwise. It takes
// its own mouse events (in its unit), so a panel can be dragged by it.
class Frame : public QWidget, public Control, public Container
{
    Q_OBJECT
public:
    Frame(Container *parent, const QString &name, int index = -1, ScaleMode mode = ScaleMode::Twips);

    QString Caption() const { return m_caption; }
    void setCaption(const QString &caption);
    void setBorder(bool border);
    QColor BackColor() const { return m_backColor; }
    void setBackColor(const QColor &color);
    QColor ForeColor() const { return m_foreColor; }
    void setForeColor(const QColor &color);

    QWidget *childHost() override { return this; }

protected:
    QSize innerPixelSize() const override { return size(); }
    QPointF eventUnits(QPointF pixels) const override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_caption;
    QColor m_backColor{240, 240, 240};
    QColor m_foreColor{0, 0, 0};
    bool m_border = true;
};

} // namespace korva
