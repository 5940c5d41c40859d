/*
 * Tests how COM numbers map to device paths: a built-in table for ports 1 to 16, a serialports.map
 * file in the program folder that overrides it line by line, and existingPorts, which lists the
 * ports whose mapped device exists.
 */
#include "platform/PortMap.h"

#include "TempProgramFolder.h"

#include <gtest/gtest.h>

using korva::PortMap;

TEST(PortMap, BuiltInTable)
{
    // With no map file, only the built-in table answers.
    TempProgramFolder home; // no map file
    const struct {
        int com;
        const char *device;
    } cases[] = {
        {1, "/dev/ttyS0"}, {4, "/dev/ttyS3"}, {5, "/dev/ttyUSB0"}, {12, "/dev/ttyUSB7"},
        {13, "/dev/ttyACM0"}, {16, "/dev/ttyACM3"}, {0, ""}, {17, ""}, {800, ""}, {-1, ""},
    };
    // 1–4 give ttyS0–3, 5–12 give ttyUSB0–7 and 13–16 give ttyACM0–3; 0, 17, 800 and -1 give an
    // empty string.
    for (const auto &c : cases)
        EXPECT_EQ(PortMap::device(c.com), QString::fromLatin1(c.device)) << c.com;
}

TEST(PortMap, MapFileOverridesLineByLine)
{
    TempProgramFolder home;
    // Names ignore letter case, spaces and the CR are trimmed, an empty value removes a port, and
    // malformed lines or a port past 16 are ignored.
    home.write(QStringLiteral("serialports.map"),
               "# test ports\n"
               "COM3=/dev/pts/7\n"
               "  com5 = /dev/ttyAMA0  \r\n"
               "COM2=\n"
               "COM17=/dev/pts/9\n"
               "not a line\n"
               "COMx=/dev/null\n");
    EXPECT_EQ(PortMap::device(3), QStringLiteral("/dev/pts/7"));
    EXPECT_EQ(PortMap::device(5), QStringLiteral("/dev/ttyAMA0"));
    EXPECT_EQ(PortMap::device(2), QString()); // taken away
    EXPECT_EQ(PortMap::device(1), QStringLiteral("/dev/ttyS0"));
    EXPECT_EQ(PortMap::device(17), QString());
}

TEST(PortMap, ExistingPortsAreThoseWhoseDeviceExists)
{
    TempProgramFolder home;
    const QString a = home.write(QStringLiteral("devA"));
    const QString b = home.write(QStringLiteral("devB"));
    QByteArray map;
    // All 16 ports first point at missing files; later lines for 9 and 2 override them, and the
    // result comes sorted although the file names 9 first.
    for (int n = 1; n <= 16; ++n)
        map += "COM" + QByteArray::number(n) + "=" + home.filePath(QStringLiteral("none%1").arg(n)).toUtf8() + "\n";
    map += "COM9=" + b.toUtf8() + "\nCOM2=" + a.toUtf8() + "\n";
    home.write(QStringLiteral("serialports.map"), map);
    EXPECT_EQ(PortMap::existingPorts(), (QList<int>{2, 9}));
}
