#pragma once
// A pseudo-terminal whose far end the test plays as the UPS, mapped to a COM
// number through serialports.map in a temporary program folder.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

class PtyPair
{
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;

    bool isValid() const { return m_master >= 0; }
    QString slavePath() const { return m_slavePath; }

    // The UPS side: bytes to the program, and everything the program wrote.
    void send(const QByteArray &bytes);
    QByteArray received(int waitMs = 50);
    // Hangs the UPS side up: the program's port fails.
    void hangUp();

private:
    QTemporaryDir m_linkDir;
    int m_master = -1;
    QString m_slavePath;
};

// A temporary program folder whose serialports.map maps COM numbers.
class TempProgramFolder
{
public:
    TempProgramFolder();
    ~TempProgramFolder();
    void mapPort(int comNumber, const QString &device);
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QString m_map;
};

// Waits until the descriptor fd has bytes to read, or ms have passed.
bool waitReadable(int fd, int ms);
