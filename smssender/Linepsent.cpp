#include "smssender/Linepsent.h"

#include "platform/VbRuntime.h"

#include <QPainter>

namespace txtsend {

void linepsent(int Leftx, int Topy, int psent, QImage &Topic, const QImage &Srcpic)
{
    const int width = korva::vb::CLng(Srcpic.width() * double(psent) / 100.0);
    if (width <= 0)
        return;
    QPainter painter(&Topic);
    painter.drawImage(QPoint(Leftx, Topy), Srcpic, QRect(1, 1, width, Srcpic.height()));
}

} // namespace txtsend
