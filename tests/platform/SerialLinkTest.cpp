/*
 * Checks SerialLink against a pseudo-terminal whose slave path is mapped to a port number through
 * a temporary program folder before the link opens that port. The tests cover the
 * "baud,parity,data,stop" settings text, a byte-for-byte Latin-1 round trip, errors on a closed or
 * unmapped port, a held port refusing changes and second opens, close-on-exec on the handle, and
 * reopening after the other side hung up.
 */
#include "platform/SerialLink.h"

#include "PtyPair.h"
#include "TempProgramFolder.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using korva::SerialLink;

namespace {
// Polls input() without running the event loop until `count` characters came.
QString inputOf(SerialLink &link, int count)
{
    QString got;
    const QDeadlineTimer deadline(GenerousWaitMs);
    // The loop ends on either the count or the deadline, so a short reply returns fewer characters
    // and the comparison fails instead of the test hanging.
    while (got.size() < count && !deadline.hasExpired()) {
        got += link.input();
        // Sleeps only while still short, so a complete read returns at once.
        if (got.size() < count)
            ::usleep(5000);
    }
    return got;
}
} // namespace

TEST(SerialLink, SettingsTextIsParsedAndBadTextRefused)
{
    SerialLink link;
    // settings() must return the text exactly as given, blanks included, so the text is stored as
    // passed rather than rebuilt from parsed fields.
    for (const char *good : {"2400,n,8,1", "9600,N,8,1", "19200,e,7,2", "1200,o,8,1.5", " 4800 , s , 5 , 1 "}) {
        QString error;
        EXPECT_TRUE(link.setSettings(QString::fromLatin1(good), &error)) << good << error.toStdString();
        EXPECT_EQ(link.settings(), QString::fromLatin1(good));
    }
    // A known good value first, so the final check proves every refused text left the settings
    // unchanged.
    link.setSettings(QStringLiteral("2400,n,8,1"));
    // Refused: empty, non-numeric, parity x, 9 or 4 data bits, stop 3, three or five fields, a
    // negative baud; each must also fill the error text.
    for (const char *bad : {"", "abc", "2400,x,8,1", "2400,n,9,1", "2400,n,4,1", "2400,n,8,3", "2400,n,8", "-1,n,8,1", "2400,n,8,1,1"}) {
        QString error;
        EXPECT_FALSE(link.setSettings(QString::fromLatin1(bad), &error)) << bad;
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_EQ(link.settings(), QStringLiteral("2400,n,8,1"));
}

TEST(SerialLink, TalksLatin1BytesOverAPseudoTerminal)
{
    PtyPair pty;
    ASSERT_TRUE(pty.isValid());
    TempProgramFolder home;
    home.mapPort(3, pty.slavePath());

    SerialLink link;
    ASSERT_TRUE(link.setCommPort(3));
    ASSERT_TRUE(link.setSettings(QStringLiteral("2400,n,8,1")));
    QString error;
    ASSERT_TRUE(link.setPortOpen(true, &error)) << error.toStdString();
    EXPECT_TRUE(link.portOpen());
    // deviceName is expected in resolved form, so the slave path is canonicalised before
    // comparing.
    EXPECT_EQ(link.deviceName(), QFileInfo(pty.slavePath()).canonicalFilePath());

    ASSERT_TRUE(link.output(QStringLiteral("Q1\r"), &error)) << error.toStdString();
    EXPECT_EQ(pty.received(), QByteArray("Q1\r"));

    // Every byte value arrives as the one character of that code.
    QByteArray reply("(230.0 \xB0\xFF\x01\x7F\r");
    // The NUL goes in separately because the QByteArray constructor from a C string stops at the
    // first NUL.
    reply.append('\0');
    reply.append("\n\x80");
    ASSERT_TRUE(pty.send(reply));
    const QString got = inputOf(link, int(reply.size()));
    EXPECT_EQ(got, QString::fromLatin1(reply));
    ASSERT_EQ(got.size(), reply.size());
    // "(230.0 " takes indexes 0-6, so index 7 is the byte 0xB0 and must come out as U+00B0.
    EXPECT_EQ(got.at(7).unicode(), 0xB0);
    EXPECT_EQ(link.input(), QString()); // taken
    // Characters above 0xFF cannot be sent as one byte; Latin-1 ones go as is.
    ASSERT_TRUE(link.output(QString::fromLatin1("\xB0" "C\r")));
    EXPECT_EQ(pty.received(), QByteArray("\xB0" "C\r"));

    ASSERT_TRUE(pty.send("abc"));
    EXPECT_TRUE(waitForInput(link, 3));
    // inBufferCount counts waiting characters without taking them; input() takes them and the
    // count drops to 0.
    EXPECT_EQ(link.inBufferCount(), 3);
    EXPECT_EQ(link.input(), QStringLiteral("abc"));
    EXPECT_EQ(link.inBufferCount(), 0);

    EXPECT_TRUE(link.setPortOpen(false));
    EXPECT_FALSE(link.portOpen());
}

TEST(SerialLink, FailsCleanlyWhenClosedOrMissing)
{
    TempProgramFolder home;
    home.mapPort(3, home.filePath(QStringLiteral("no-such-tty")));
    SerialLink link;
    QString error;
    EXPECT_FALSE(link.output(QStringLiteral("Q1\r"), &error));
    EXPECT_FALSE(error.isEmpty());
    QString received = QStringLiteral("stale");
    EXPECT_FALSE(link.input(received, &error));
    // The out-parameter is cleared even when the read fails, so "stale" does not survive.
    EXPECT_TRUE(received.isEmpty());
    EXPECT_EQ(link.input(), QString());
    EXPECT_EQ(link.inBufferCount(), 0);

    // The reason alone, the system's where it has one: the caller names the port.
    ASSERT_TRUE(link.setCommPort(3));
    EXPECT_FALSE(link.setPortOpen(true, &error));
    // The mapped path does not exist, so the error is only the system's text, without the port
    // number or path.
    EXPECT_EQ(error, QStringLiteral("No such file or directory"));
    EXPECT_FALSE(link.portOpen());

    ASSERT_TRUE(link.setCommPort(0));
    EXPECT_FALSE(link.setPortOpen(true, &error));
    // Port 0 has no mapping here, so the link gives its own text.
    EXPECT_EQ(error, QStringLiteral("no device is mapped to this port number"));
    EXPECT_TRUE(link.setPortOpen(false)); // closing a closed port is fine
}

TEST(SerialLink, AnOpenPortIsHeldAgainstChangesAndSecondOpens)
{
    PtyPair pty;
    ASSERT_TRUE(pty.isValid());
    TempProgramFolder home;
    home.mapPort(3, pty.slavePath());

    SerialLink link;
    link.setCommPort(3);
    ASSERT_TRUE(link.setPortOpen(true));
    QString error;
    EXPECT_FALSE(link.setCommPort(4, &error));
    EXPECT_FALSE(error.isEmpty());
    // The refused change leaves commPort at 3.
    EXPECT_EQ(link.commPort(), 3);
    EXPECT_FALSE(link.setPortOpen(true, &error)); // already open

    // The port search must not open the port the link holds.
    SerialLink probe;
    probe.setCommPort(3);
    // The second open is refused while link holds the device, and link still writes to the pty
    // afterwards.
    EXPECT_FALSE(probe.setPortOpen(true, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(link.output(QStringLiteral("Q1\r")));
    EXPECT_EQ(pty.received(), QByteArray("Q1\r"));

    link.setPortOpen(false);
    // Once link closes, the same port opens for probe.
    EXPECT_TRUE(probe.setPortOpen(true, &error)) << error.toStdString();
}

TEST(SerialLink, TheDeviceIsNotInheritedByStartedPrograms)
{
    PtyPair pty;
    ASSERT_TRUE(pty.isValid());
    TempProgramFolder home;
    home.mapPort(7, pty.slavePath());
    SerialLink link;
    link.setCommPort(7);
    ASSERT_TRUE(link.setPortOpen(true));
    ASSERT_GE(link.handle(), 0);
    EXPECT_TRUE(::fcntl(link.handle(), F_GETFD) & FD_CLOEXEC);
    link.setPortOpen(false);
    // handle() gives -1 once the port is closed.
    EXPECT_EQ(link.handle(), -1);
}

TEST(SerialLink, ReopensAfterTheOtherSideWentAway)
{
    TempProgramFolder home;
    SerialLink link;
    link.setCommPort(3);
    QStringList losses;
    QObject::connect(&link, &SerialLink::linkLost, [&](const QString &why) { losses << why; });
    {
        PtyPair first;
        ASSERT_TRUE(first.isValid());
        home.mapPort(3, first.slavePath());
        ASSERT_TRUE(link.setPortOpen(true));
        first.hangUp();
        // The loss shows as a failed write or read; afterwards the port is closed.
        EXPECT_TRUE(waitFor([&] {
            link.output(QStringLiteral("Q1\r"));
            link.input();
            return !link.portOpen();
        }));
        // Exactly one linkLost, though the loop may try output and input again after the loss.
        EXPECT_EQ(losses.size(), 1);
        QString error;
        EXPECT_FALSE(link.output(QStringLiteral("Q1\r"), &error));
    }
    PtyPair second;
    ASSERT_TRUE(second.isValid());
    home.mapPort(3, second.slavePath());
    QString error;
    // The same link object reopens port 3 on its new mapping.
    ASSERT_TRUE(link.setPortOpen(true, &error)) << error.toStdString();
    ASSERT_TRUE(link.output(QStringLiteral("Q1\r")));
    EXPECT_EQ(second.received(), QByteArray("Q1\r"));
    ASSERT_TRUE(second.send("(ok\r"));
    EXPECT_EQ(inputOf(link, 4), QStringLiteral("(ok\r"));
}
