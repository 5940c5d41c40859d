#pragma once
// One monitor at a time. The running instance holds a lock file and serves
// a local socket named after its DDE topic ("Korva|FormDDE"); a later start
// finds the lock taken and sends its command ("Show") over the socket.
// Korva and Quenlo use the same name, so they exclude each other. Both
// live in the temporary folder, so a desktop user reaches a service
// instance and the other way round.

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

class SingleInstance : public QObject
{
    Q_OBJECT
public:
    static inline const QString DefaultName = QStringLiteral("Korva|FormDDE");

    explicit SingleInstance(const QString &name = DefaultName, QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when another live instance holds the lock. Otherwise this
    // instance takes the lock (a lock left by a dead process is taken
    // over) and keeps it for its whole run.
    bool anotherInstance();

    // Serves the commands of later starts; needs the lock.
    bool listen();

    // Sends one command to the running instance; failures are ignored.
    static void sendCommand(const QString &name, const QString &command);

    QString name() const { return m_name; }

signals:
    // A command received from a later start, as sent.
    void commandReceived(const QString &command);

private:
    void acceptConnection();

    QString m_name;
    std::unique_ptr<QLockFile> m_lock;
    bool m_owner = false;
    QLocalServer m_server;
};
