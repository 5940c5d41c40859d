#pragma once
// One monitor at a time. The running instance holds an advisory lock
// (flock) on a lock file and serves a local socket named after its DDE topic
// ("Korva|FormDDE"); a later start finds the lock taken and sends its
// command ("Show") over the socket. Korva and Quenlo use the same names, so
// they exclude each other.
//
// Both live in a folder only the running user can write, never in the
// shared temporary folder, so no other local user can take the lock first
// or reach the socket. The lock dies with its process (no stale lock file
// to judge), its file goes at the orderly end, and the socket takes a few
// connections at a time, each dropped when it has not delivered its command
// within a second, so nobody can tie up the monitor's handles through it.

#include <QLocalServer>
#include <QObject>
#include <QString>

class SingleInstance : public QObject
{
    Q_OBJECT
public:
    static inline const QString DefaultName = QStringLiteral("Korva|FormDDE");
    // Connections served at the same time; more are refused at once.
    static constexpr int MaxConnections = 4;
    // A connection that has not delivered its command by then is dropped.
    static constexpr int CommandTimeoutMs = 1000;

    // The folder of the lock and the socket for this process:
    // KORVA_RUNTIME_DIR when set (tests, packaged installs), "/run/korva"
    // for root (the service among others), "$XDG_RUNTIME_DIR/korva" for a
    // desktop user, else a private folder under the program folder.
    static QString defaultDirectory();
    static QString chooseDirectory(uint effectiveUser, const QString &runtimeOverride, const QString &xdgRuntimeDir,
                                   const QString &programFolder);
    // The socket of the running instance as a later start reaches it.
    static QString defaultServerPath();

    explicit SingleInstance(const QString &directory = defaultDirectory(), const QString &name = DefaultName,
                            QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when another live instance holds the lock. Otherwise this
    // instance takes the lock and keeps it until release() or its end.
    // When the folder cannot be made private (problem() says why) nothing
    // is locked and the answer is false: the monitor runs all the same.
    bool anotherInstance();

    // Serves the commands of later starts; needs the lock.
    bool listen();

    // Gives the socket and the lock up (the end of the run).
    void release();

    // Why the folder cannot hold the lock; empty when it can.
    QString problem() const { return m_problem; }
    QString directory() const { return m_directory; }
    QString serverPath() const;
    // The lock file: the socket's name with ".lock".
    QString lockFilePath() const;

    // Sends one command to the instance serving serverPath; failures are
    // ignored.
    static void sendCommand(const QString &serverPath, const QString &command);

signals:
    // A command received from a later start, as sent.
    void commandReceived(const QString &command);

private:
    bool makePrivateDirectory();
    void acceptConnection();

    QString m_directory;
    QString m_name;
    QString m_problem;
    int m_lockFd = -1;
    int m_connections = 0;
    QLocalServer m_server;
};
