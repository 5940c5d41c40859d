#pragma once
// Design pictures of the event-log calendar that tools/makeart paints into
// the program folder's Image/ directory with these names and sizes. The
// close box of the day panel is the history windows' own
// (HistoryPictures::CloseBox).

#include <QSize>

namespace EventCalendarPictures {

// The background of the month title: its left strip, 3 pixels wide, is
// stretched over the whole title box.
inline constexpr const char *TitleBack = "\\Image\\evtitleback.png";
inline constexpr QSize TitleBackSize{3, 73};
inline constexpr int TitleBackStrip = 3;

// The day panel's title strip, stretched over the panel's width at its own
// height.
inline constexpr const char *DayTitle = "\\Image\\evdaytitle.png";
inline constexpr QSize DayTitleSize{9, 25};

} // namespace EventCalendarPictures
