#pragma once
// Pictures that belong to the design of the main, About and documents
// windows (button faces, bar pictures, the port-search panel). They are
// painted by tools/makeart into the program folder's Image/ directory with
// these names and sizes, and the windows load them when they are built.

#include <QSize>

namespace DesignPictures {

// Control buttons of the main window: normal, hover and pressed faces.
inline constexpr const char *ButtonFace[3] = {"\\Image\\mainbutton0.png", "\\Image\\mainbutton1.png",
                                              "\\Image\\mainbutton2.png"};
inline constexpr QSize ButtonSize{138, 67};

// Battery and load bars of the instrument panel, by PICMun.
inline constexpr const char *BatteryBar[3] = {"\\Image\\batterybar0.png", "\\Image\\batterybar1.png",
                                              "\\Image\\batterybar2.png"};
inline constexpr const char *LoadBar[3] = {"\\Image\\loadbar0.png", "\\Image\\loadbar1.png",
                                           "\\Image\\loadbar2.png"};

// The port-search panel and its progress bar.
inline constexpr const char *SearchPanel = "\\Image\\searchpanel.png";
inline constexpr QSize SearchPanelSize{420, 67};
inline constexpr const char *SearchBar = "\\Image\\searchbar.png";
inline constexpr QSize SearchBarSize{372, 28};

// Buttons of the About and documents windows: pressed, released.
inline constexpr const char *SmallButton[2] = {"\\Image\\smallbutton0.png", "\\Image\\smallbutton1.png"};
inline constexpr QSize SmallButtonSize{120, 34};

// The emblem on the About window.
inline constexpr const char *AboutEmblem = "\\Image\\aboutemblem.png";
inline constexpr QSize AboutEmblemSize{96, 96};

} // namespace DesignPictures
