#pragma once

#include "platform/forms/Control.h"

#include <QScrollBar>

namespace korva {

// A vertical scroll bar with the old runtime's events:
// - Change runs whenever Value changes, by code (also when a new Min or Max
//   moves it), by the arrows, the track, the keys or the wheel, and once at
//   the end of a thumb drag that moved it;
// - Scroll runs while the thumb is dragged, at every move.
// SmallChange is the step of an arrow, LargeChange that of a click on the
// track. Min must not exceed Max (a larger Min takes Max along).
class VScrollBar : public QScrollBar, public Control
{
    Q_OBJECT
public:
    VScrollBar(Container *parent, const QString &name, int index = -1);

    EventHandler onChange;
    EventHandler onScroll;

    int Min() const { return minimum(); }
    void setMin(int min) { setMinimum(min); }
    int Max() const { return maximum(); }
    void setMax(int max) { setMaximum(max); }
    int Value() const { return value(); }
    // A value outside Min..Max throws std::invalid_argument ("Invalid property value").
    void setValue(int value);
    int SmallChange() const { return singleStep(); }
    void setSmallChange(int step) { setSingleStep(step); }
    int LargeChange() const { return pageStep(); }
    void setLargeChange(int step) { setPageStep(step); }

private:
    int m_valueAtPress = 0;
};

} // namespace korva
