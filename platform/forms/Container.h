#pragma once

#include "platform/forms/ScaleMode.h"

#include <QPoint>
#include <QSize>

class QWidget;

namespace korva {

// Something controls are placed on: a window, a picture box, a frame, a tab
// page. It owns the unit its children's Left/Top/Width/Height are given in.
class Container
{
public:
    virtual ~Container() = default;

    ScaleMode scaleMode() const { return m_scaleMode; }
    void setScaleMode(ScaleMode mode) { m_scaleMode = mode; }

    // Inner size in this container's own unit.
    double ScaleWidth() const;
    double ScaleHeight() const;

    // Conversions between this container's unit and whole logical pixels.
    int toPixels(double units) const { return unitsToPixels(units, m_scaleMode); }
    double toUnits(double pixels) const { return pixelsToUnits(pixels, m_scaleMode); }

    // The widget the children are parented to, and where (0, 0) of this
    // container's scale lies in it.
    virtual QWidget *childHost() = 0;
    virtual QPoint childOrigin() const { return {}; }

protected:
    explicit Container(ScaleMode mode) : m_scaleMode(mode) {}
    // The inner area in pixels (outer size minus border).
    virtual QSize innerPixelSize() const = 0;

private:
    ScaleMode m_scaleMode;
};

} // namespace korva
