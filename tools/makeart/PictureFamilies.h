#pragma once

#include "Picture.h"

// Every family of pictures makeart paints. To add pictures: write a source
// file with a function returning its Picture list, declare it here and add it
// to the table in PictureFamilies.cpp.
QList<Picture> trayIcons();
QList<Picture> eventPictures();
QList<Picture> schedulePictures();
QList<Picture> mainWindowPictures();
QList<Picture> instrumentPictures();
QList<Picture> historyWindowPictures();
QList<Picture> eventCalendarPictures();
QList<Picture> settingsPictures();
QList<Picture> chartWindowPictures();

// The picture of event type 1-12 in the event pictures' look, at any size.
Picture eventLookPicture(int type, const QString &fileName, QSize size);

struct PictureFamilyEntry
{
    const char *name;
    PictureFamily pictures;
};

QList<PictureFamilyEntry> pictureFamilies();
