#pragma once

#include <QImage>

namespace txtsend {

// The pictures of TXTSEND's window, painted here at their fixed sizes:
// the background (480 x 65), the progress bar (373 x 28) and the OK
// button's normal and pressed faces (72 x 32).
class TxtsendPictures
{
public:
    static QImage background();
    static QImage bar();
    static QImage okNormal();
    static QImage okPressed();
};

} // namespace txtsend
