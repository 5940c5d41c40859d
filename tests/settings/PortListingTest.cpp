// The serial ports of the settings window's port box, over a temporary
// port map, and the port a box text names.

#include "TestProgram.h"

#include "settings/PortListing.h"

#include <QFile>
#include <gtest/gtest.h>

TEST(PortListingTest, PresentPortsInOrderWithoutBluetoothLinks)
{
    korva::testing::TestProgram program;   // maps every COM number to nothing
    program.applyEnvironment();
    EXPECT_TRUE(PortListing::comPortItems().isEmpty());

    for (const char *name : {"ttyS0", "ttyUSB7", "rfcomm0", "rfcomm1"})
        program.writeFile(QString::fromLatin1(name), QByteArray());
    ASSERT_TRUE(QFile::link(program.path("rfcomm1"), program.path("ttyBT")));
    program.mapPort(16, program.path("ttyUSB7"));
    program.mapPort(1, program.path("ttyS0"));
    program.mapPort(3, program.path("missing"));
    program.mapPort(7, program.path("rfcomm0"));   // a Bluetooth serial link
    program.mapPort(9, program.path("ttyBT"));     // a link to one
    EXPECT_EQ(PortListing::comPortItems(), QStringList({"COM1", "COM16"}));
}

TEST(PortListingTest, PortOfABoxText)
{
    const std::pair<const char *, qint16> table[] = {
        {"USB", 800}, {"COM3", 3}, {"COM12", 12}, {"COM", 0}, {"COM7x", 7}, {"", 0}, {"ttyUSB", 800}, {"COM 5", 5},
    };
    for (const auto &[text, port] : table)
        EXPECT_EQ(PortListing::portOfText(QString::fromLatin1(text)), port) << text;
}
