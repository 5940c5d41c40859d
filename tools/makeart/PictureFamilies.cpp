#include "PictureFamilies.h"

QList<PictureFamilyEntry> pictureFamilies()
{
    return {
        {"tray icons", &trayIcons},
        {"event pictures", &eventPictures},
        {"main window pictures", &mainWindowPictures},
        {"instrument panel pictures", &instrumentPictures},
        {"settings and alert window pictures", &settingsPictures},
    };
}
