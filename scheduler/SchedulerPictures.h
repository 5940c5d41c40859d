#pragma once
// Pictures of the scheduler window that tools/makeart paints into the
// program folder's Image/ directory with these names and sizes.

#include <QSize>
#include <QString>

namespace SchedulerPictures {

// The icon of action kind k (0-7: T, L, C, S, R, A, B, M); a month cell
// draws its top-left 31 x 31 pixels.
inline QString actionPicture(int k)
{
    return QStringLiteral("\\image\\SchedulePic%1.jpg").arg(k);
}
inline constexpr QSize ActionPictureSize{32, 32};

// The texture of the panels' title bars, stretched over each bar; the bars
// take its height.
inline constexpr const char *PanelTitle = "\\Image\\schtitle.png";
inline constexpr QSize PanelTitleSize{9, 25};

// The close box at the right end of the day and editor panels' title bars.
inline constexpr const char *CloseBox = "\\Image\\schclose.png";
inline constexpr QSize CloseBoxSize{26, 23};

// The background of the month title: a strip 3 pixels wide stretched over
// the whole title box.
inline constexpr const char *TitleStrip = "\\Image\\schtitleback.png";
inline constexpr QSize TitleStripSize{3, 73};

} // namespace SchedulerPictures
