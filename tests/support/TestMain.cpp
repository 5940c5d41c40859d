#include <QApplication>
#include <gtest/gtest.h>

// Every test binary runs with a QApplication on the offscreen platform, so
// windows, timers and sockets work without a display (also during CTest's
// test discovery, which runs the binary without the test environment).
// The power-off command always points at the recorder, also when a test
// binary is started by hand outside CTest: no test may power the machine off.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("KORVA_POWEROFF_COMMAND", KORVA_POWEROFF_RECORDER);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
