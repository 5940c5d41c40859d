#pragma once

#include <QPainter>
#include <QRectF>

// The look of scheduled action kind `action` (0-7: T self-test, L test to
// battery low, C cancel test, S UPS shutdown, R UPS shutdown and restart,
// A computer and UPS shutdown, B computer and UPS shutdown with restart,
// M computer shutdown): a tile of the program's style with the action's
// glyph and its letter, painted into `area`. The scheduler window's
// SchedulePic pictures and every other picture of an action use it, so an
// action looks the same wherever it is shown.
void paintScheduleAction(QPainter &painter, const QRectF &area, int action);
