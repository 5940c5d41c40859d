#include "PictureFamilies.h"

QList<PictureFamilyEntry> pictureFamilies()
{
    return {
        {"tray icons", &trayIcons},
        {"event pictures", &eventPictures},
    };
}
