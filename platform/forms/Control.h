#pragma once

#include "platform/forms/Container.h"
#include "platform/forms/MouseEvents.h"

#include <QColor>
#include <QString>

class QWidget;

namespace korva {

// What every control has: a name and an index in its control array, a place
// in its container given in the container's unit (twips or pixels) and read
// back snapped to whole pixels in the same unit, visibility, font and the
// mouse events of MouseEvents.
class Control : public MouseEvents
{
public:
    QString Name() const;
    // Index in its control array; -1 for a control that is not in one.
    int Index() const { return m_index; }
    Container *container() const { return m_container; }
    // The Qt widget behind the control (for the rare Qt-specific need).
    QWidget *widget() const { return self(); }

    double Left() const;
    double Top() const;
    double Width() const;
    double Height() const;
    void setLeft(double left);
    void setTop(double top);
    // A negative size throws std::invalid_argument ("Invalid property value").
    void setWidth(double width);
    void setHeight(double height);
    void Move(double left, double top);
    void Move(double left, double top, double width, double height);

    // The control's own flags, whatever its container shows.
    bool Visible() const;
    bool Enabled() const;

    // Colours of a native control (text box, list, grid, buttons): the
    // background of its face or text area and its text. Controls that draw
    // themselves (picture box, label, frame) have their own.
    void setBackColor(const QColor &color);
    void setForeColor(const QColor &color);

    void setFontName(const QString &family);
    void setFontSize(double points);
    void setFontBold(bool bold);
    double FontSize() const;

    // 0 brings the control to the front of its siblings, 1 sends it to the back.
    void ZOrder(int position = 0);

    QString Tag() const { return m_tag; }
    void setTag(const QString &tag) { m_tag = tag; }

protected:
    Control(QWidget *self, Container *container, const QString &name, int index,
            MouseMode mode, QWidget *mouseWidget = nullptr);

    QPointF eventUnits(QPointF pixels) const override;

private:
    void applyGeometry(int x, int y, int w, int h);

    Container *m_container;
    int m_index;
    QString m_tag;
};

} // namespace korva
