#pragma once

#include "PictureFamilies.h"

// The pictures of the web folders (httpEnglish/, httpBig5/, httpGB232/),
// painted by `makeart --web <folder>`; the build copies them into each web
// folder. To add pictures: a source file with a function returning its
// Picture list, declared here and added to webPictureFamilies().
QList<Picture> webStatusPictures();
QList<Picture> webCalendarPictures();

QList<PictureFamilyEntry> webPictureFamilies();
