#pragma once

#include "TempProgramFolder.h"   // maps a COM number to slavePath()
#include "WaitFor.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A pseudo-terminal whose far end the test plays as the UPS. The program
// opens slavePath() (mapped to a COM number with TempProgramFolder::mapPort).
class PtyPair
{
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;

    bool isValid() const { return m_master >= 0; }
    // A link of the test's own to the pseudo-terminal device.
    QString slavePath() const { return m_slavePath; }

    // The UPS side: bytes to the program, and everything the program wrote.
    bool send(const QByteArray &bytes);
    // Waits up to waitMs for the first byte, then reads on until a CR ends
    // what came. Pass a short waitMs only where nothing may come.
    QByteArray received(int waitMs = GenerousWaitMs);
    // Reads until the byte `end` comes (waiting up to waitMs in all) and
    // returns what came before it: with `end` sent after the bytes that
    // matter, everything they held, however slowly a loaded machine passes
    // them on, and nothing later.
    QByteArray receivedUntil(char end, int waitMs = GenerousWaitMs);
    // Hangs the UPS side up: the program's port fails.
    void hangUp();

private:
    QTemporaryDir m_linkDir;
    int m_master = -1;
    QString m_slavePath;
};

// Waits until the descriptor fd has bytes to read, or ms have passed.
bool waitReadable(int fd, int ms);

namespace korva {
class SerialLink;
}
// Waits until the program's port has at least count bytes to read: a reply
// the UPS side sent is there whole, not just its first bytes.
bool waitForInput(korva::SerialLink &link, qsizetype count, int ms = GenerousWaitMs);
