#pragma once
// The filter settings of the second example of the data-log filter: time
// from 08:00:00 to 17:00:00, input voltage above 200 and below 240, or load
// above 50.

#include "history/Form2.h"

inline void setFilterExample2(Form2 &viewer)
{
    viewer.Combo1(0)->setListIndex(viewer.Combo1(0)->findText(QStringLiteral("08:00:00")));
    viewer.Combo1(1)->setListIndex(viewer.Combo1(1)->findText(QStringLiteral("17:00:00")));
    viewer.Text1(1)->setText(QStringLiteral("200"));
    viewer.Text1(2)->setText(QStringLiteral("240"));
    viewer.Combo2(2)->setListIndex(1);
    viewer.Text1(5)->setText(QStringLiteral("50"));
}
