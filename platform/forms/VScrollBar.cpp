/*
 * Sets up the vertical scroll bar's range and steps, turns Qt's value signals into its Change and
 * Scroll events, and makes a Value set by code outside Min..Max throw.
 */
#include "platform/forms/VScrollBar.h"

#include "platform/forms/EventGuard.h"

#include <stdexcept>

namespace korva {

VScrollBar::VScrollBar(Container *parent, const QString &name, int index)
    : QScrollBar(Qt::Vertical, parent->childHost()), Control(this, parent, name, index, MouseMode::Observe)
{
    setRange(0, 32767);
    setSingleStep(1);
    setPageStep(1);
    // While the thumb is held, every value move runs Scroll; any other move, by code, arrows,
    // track, keys or wheel, runs Change.
    connect(this, &QScrollBar::valueChanged, this, [this] {
        runGuarded(this, isSliderDown() ? "Scroll" : "Change", isSliderDown() ? onScroll : onChange);
    });
    // The value at the press lets the release tell a drag that moved from one that came back to
    // its start, which runs no Change.
    connect(this, &QScrollBar::sliderPressed, this, [this] { m_valueAtPress = value(); });
    connect(this, &QScrollBar::sliderReleased, this, [this] {
        if (value() != m_valueAtPress)
            runGuarded(this, "Change", onChange);
    });
}

void VScrollBar::setValue(int value)
{
    if (value < minimum() || value > maximum())
        throw std::invalid_argument("Invalid property value");
    QScrollBar::setValue(value);
}

} // namespace korva
