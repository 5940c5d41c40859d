#pragma once
// Pictures of the web server: the size of the charts' no-data picture (the
// server draws it in the language of the pages), and the calendar pages'
// pictures that tools/makeart paints into the web folders, with their names
// and sizes.

#include <QSize>
#include <array>

namespace WebPictureNames {

// The no-data picture of the charts.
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
