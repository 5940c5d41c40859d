#pragma once
// Pictures that belong to the design of the history windows (data-log
// viewer, chart window, event-log calendar): toolbar button faces, title
// strips, close boxes and progress boxes. tools/makeart paints them into the
// program folder's Image/ directory with these names and sizes; the windows
// load them when they are built.

#include <QPoint>
#include <QSize>

namespace HistoryPictures {

// Toolbar button faces: normal (0) and pressed (1). The data-log viewer
// draws each face's top-left 68 x 75 pixels stretched over a button.
inline constexpr const char *ToolbarButton[2] = {"\\Image\\histbutton0.png", "\\Image\\histbutton1.png"};
inline constexpr QSize ToolbarButtonSize{69, 75};
inline constexpr QSize ToolbarButtonDrawn{68, 75};

// The strip behind a toolbar, stretched over the whole strip.
inline constexpr const char *ToolbarStrip = "\\Image\\histstrip.png";
inline constexpr QSize ToolbarStripSize{3, 75};

// The title bar of the floating panels, stretched across a panel's width at
// its own height; the data-log viewer's loading box is painted with it too.
inline constexpr const char *PanelTitle = "\\Image\\histtitle.png";
inline constexpr QSize PanelTitleSize{3, 25};

// The close box at the right end of a panel's title bar.
inline constexpr const char *CloseBox = "\\Image\\histclose.png";
inline constexpr QSize CloseBoxSize{26, 23};

// The data-log viewer's export progress box and the picture of its full
// bar, which is copied onto the box at pixel (27, 27).
inline constexpr const char *ExportProgressBox = "\\Image\\histexportbox.png";
inline constexpr QSize ExportProgressBoxSize{427, 67};
inline constexpr const char *ExportProgressBar = "\\Image\\histexportbar.png";
inline constexpr QSize ExportProgressBarSize{373, 28};
inline constexpr QPoint ExportProgressBarAt{27, 27};

// The chart window's loading progress frame and the picture of its bar,
// which is copied onto the frame at pixel (22, 20).
inline constexpr const char *ChartProgressFrame = "\\Image\\histchartbox.png";
inline constexpr QSize ChartProgressFrameSize{322, 51};
inline constexpr const char *ChartProgressBar = "\\Image\\histchartbar.png";
inline constexpr QSize ChartProgressBarSize{281, 21};
inline constexpr QPoint ChartProgressBarAt{22, 20};

} // namespace HistoryPictures
