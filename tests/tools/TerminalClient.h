#pragma once

#include "WaitFor.h"

#include <QByteArray>
#include <QString>

namespace korva::testing {

// The monitor's end of a pseudo-terminal, for tests that exchange raw bytes
// with upssim: opened in raw mode at 2400 baud, without a controlling terminal.
class TerminalClient {
public:
    TerminalClient() = default;
    TerminalClient(const TerminalClient&) = delete;
    TerminalClient& operator=(const TerminalClient&) = delete;
    ~TerminalClient();

    bool open(const QString& device);
    void close();
    bool setBaud(int baud);

    bool write(const QByteArray& bytes);
    // Writes command + CR and returns what arrives until a CR ends it (the CR
    // included) or the time is up; empty when nothing came. Pass a short
    // timeoutMs only where no answer may come.
    QByteArray exchange(const QByteArray& command, int timeoutMs = GenerousWaitMs);
    // Reads until at least `count` bytes came or the time is up.
    QByteArray readAtLeast(qsizetype count, int timeoutMs = GenerousWaitMs);
    // Reads until the data ends with CR or the time is up.
    QByteArray readLine(int timeoutMs = GenerousWaitMs);

private:
    // Reads until done(what came) or the time is up.
    template <typename Done>
    QByteArray read(int timeoutMs, Done done);

    int m_fd = -1;
};

} // namespace korva::testing
