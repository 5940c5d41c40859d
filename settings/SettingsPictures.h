#pragma once
// Pictures of the settings, e-mail alert and SMS alert windows. They are
// painted by tools/makeart into the program folder's Image/ directory with
// these names and sizes, and the windows load them when they are built.

#include <QSize>

namespace SettingsPictures {

// The alert windows' top strip: a 3-pixel column stretched across it.
inline constexpr const char *AlertStrip = "\\Image\\alertstrip.png";
inline constexpr QSize AlertStripSize{3, 73};

// The backdrop stretched over each caption strip of the alert windows.
inline constexpr const char *AlertLabel = "\\Image\\alertlabel.png";
inline constexpr QSize AlertLabelSize{161, 20};

// The test button of the alert windows: normal, pressed.
inline constexpr const char *AlertTestFace[2] = {"\\Image\\alerttest0.png", "\\Image\\alerttest1.png"};
inline constexpr QSize AlertTestFaceSize{68, 73};

// The emblems at the right of the e-mail and SMS windows' top strips.
inline constexpr const char *MailEmblem = "\\Image\\mailemblem.png";
inline constexpr const char *SmsEmblem = "\\Image\\smsemblem.png";
inline constexpr QSize EmblemSize{120, 73};

// The settings window: the row strip, the search button's released and
// pressed faces, and the OK button's face.
inline constexpr const char *SettingsRow = "\\Image\\settingsrow.png";
inline constexpr QSize SettingsRowSize{3, 25};
inline constexpr const char *SearchFace[2] = {"\\Image\\searchface0.png", "\\Image\\searchface1.png"};
inline constexpr QSize SearchFaceSize{89, 31};
inline constexpr const char *SettingsOkFace = "\\Image\\settingsok.png";
inline constexpr QSize SettingsOkFaceSize{71, 32};

} // namespace SettingsPictures
