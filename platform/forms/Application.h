#pragma once

#include <QApplication>

namespace korva {

// The program's application object. Beside what prepareApplication() sets,
// it catches an exception that escapes any Qt event or slot, writes it to the
// error list and goes on.
class Application : public QApplication
{
    Q_OBJECT
public:
    Application(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

// Before the application is made: without a display (the offscreen or
// minimal platform) Qt's own event loop runs in place of GLib's, which
// costs more at every wakeup and serves only desktop toolkits' dialogs,
// which need a display.
void chooseEventLoop();

// What every program of Korva sets on its application at start: it does not
// end when its last window closes (the hidden controller window and the
// tray keep it alive), and its font is DejaVu Sans with Noto Sans CJK for
// Chinese, so text measures the same on every machine.
void prepareApplication(QApplication &app);

// The program-wide font at the given size in points.
QFont programFont(double points = 9);

// Chooses the Simplified Chinese shapes of shared Han characters over the
// Traditional ones (for the Simplified Chinese language), or back: in the
// application's font and in the font of every control that carries its own.
void preferSimplifiedChinese(bool simplified);

} // namespace korva
