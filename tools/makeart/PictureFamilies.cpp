/*
 * Lists each picture family with a display name and the function that builds its pictures.
 */
#include "PictureFamilies.h"

// The functions are not called here; the caller runs each one to get its Picture list.
QList<PictureFamilyEntry> pictureFamilies()
{
    return {
        {"tray icons", &trayIcons},
        {"event pictures", &eventPictures},
        {"scheduler pictures", &schedulePictures},
        {"main window pictures", &mainWindowPictures},
        {"instrument panel pictures", &instrumentPictures},
        {"history window pictures", &historyWindowPictures},
        {"event calendar pictures", &eventCalendarPictures},
        {"settings and alert window pictures", &settingsPictures},
        {"chart window pictures", &chartWindowPictures},
    };
}
