// Form8.makepic: the status page's charts of the last hour.
#include "web/Form8.h"

void Form8::makepic(int n)
{
    // The charts are not drawn yet: the pictures bettery.bmp and
    // temperature.bmp stay as they are, and the time window stays empty.
    Q_UNUSED(n);
}
