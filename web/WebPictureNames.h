#pragma once
// Pictures of the web server that tools/makeart paints: the no-data picture
// of the charts (a design picture of the server window, in the program
// folder's Image/ directory) and the calendar pages' pictures in the web
// folders, with their names and sizes.

#include <QSize>
#include <array>

namespace WebPictureNames {

// "NO DATA" in black serif capitals on white; shown through a drawing area
// of 117 x 37, its top-left part.
inline constexpr const char *NoData = "\\Image\\webnodata.bmp";
inline constexpr QSize NoDataSize{121, 43};
inline constexpr QSize NoDataShown{117, 37};

// The schedule month page: one picture per action kind T, L, C, S, R, A,
// B, M.
inline constexpr std::array<const char *, 8> ActionPictures{
    "QTest.jpg", "TestLOW.jpg", "CancelTest.jpg", "shutdown.jpg",
    "shutdownandstart.jpg", "SysDownUPSDown.jpg", "SysDownUPSR.jpg", "SysDown.jpg",
};
inline constexpr int ActionPictureSize = 32;

// The event-log month page: ev1.jpg to ev12.jpg, one per event type.
inline constexpr int EventPictureSize = 24;

} // namespace WebPictureNames
