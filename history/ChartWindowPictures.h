#pragma once
// The chart window's own design picture: the background behind its chart
// and toolbar, drawn at the window's top-left corner on black. The toolbar,
// panel and progress pictures it shares with the other history windows are
// in HistoryPictures.h.

#include <QSize>

namespace ChartWindowPictures {

inline constexpr const char *Background = "\\Image\\histchartback.png";
inline constexpr QSize BackgroundSize{635, 462};

} // namespace ChartWindowPictures
