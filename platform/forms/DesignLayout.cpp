/*
 * Keeps each recorded control's design rectangle and replays it scaled, one control at a time.
 */
#include "platform/forms/DesignLayout.h"

#include "platform/VbRuntime.h"
#include "platform/forms/EventGuard.h"

namespace korva {

void DesignLayout::record(Control *control, bool scaleHeight)
{
    // The height passes through vb::CInt into a qint16, so 300.5 is stored as 300 and 301.5 as
    // 302.
    m_places.push_back({control, float(control->Left()), float(control->Top()), float(control->Width()),
                        vb::CInt(control->Height()), scaleHeight});
}

void DesignLayout::scale(double fx, double fy) const
{
    for (const Place &p : m_places) {
        resumeNext([&p, fx, fy] {
            // With scaleHeight false, the control's current height is passed back unchanged. Only
            // place and width scale then: with fx 2, a left of 120 becomes 240.
            const double height = p.scaleHeight ? p.height * fy : p.control->Height();
            p.control->Move(p.left * fx, p.top * fy, p.width * fx, height);
        });
    }
}

QRectF DesignLayout::designOf(const Control *control) const
{
    for (const Place &p : m_places) {
        // Controls are matched by pointer; a control recorded twice answers with its first record.
        if (p.control == control)
            return {p.left, p.top, p.width, double(p.height)};
    }
    return {};
}

} // namespace korva
