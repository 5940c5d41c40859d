#pragma once
// The magnifying toolbar of the main window: ten icons whose sides move a
// fifth of the way towards their targets on every animation step. The icon
// under the pointer aims at 100 pixels, its neighbours at 70 and 50, all
// others at 32; icon 9 is left out of the neighbours and of the row's width,
// so the row of icons 0-8 stays centred and icon 9 hangs at its right end.

#include <QtGlobal>
#include <array>

class ToolbarDock
{
public:
    static constexpr int Icons = 10;
    static constexpr qint16 Rest = 32;
    static constexpr qint16 Hovered = 100;
    static constexpr qint16 Near = 70;
    static constexpr qint16 Far = 50;

    // Sets the targets for the pointer over icon `index`, at height y of an
    // icon currently `iconHeight` high; the lowest tenth shrinks the row.
    void hover(int index, float y, float iconHeight);
    // Every target back to the resting size.
    void rest();
    // Sizes and targets to the resting size (a fresh window).
    void reset();

    // One animation step: every size moves towards its target. Then lays the
    // row out for a window `outerWidthTwips` wide. True when every size has
    // reached its target.
    bool step(double outerWidthTwips);

    qint16 size(int i) const { return m_size[i]; }
    qint16 target(int i) const { return m_target[i]; }
    qint16 left(int i) const { return m_left[i]; }
    qint16 rowWidth() const { return m_rowWidth; }

private:
    static qint16 approach(qint16 size, qint16 target);

    std::array<qint16, Icons> m_target{};
    std::array<qint16, Icons> m_size{};
    std::array<qint16, Icons> m_left{};
    qint16 m_rowWidth = 0;
};
