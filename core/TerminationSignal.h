#pragma once
// SIGTERM (the service manager's stop request, also a log-out or power-off),
// SIGINT and SIGHUP (the terminal or session went away), delivered on the
// UI thread: the signal handler only writes a
// byte into a pipe, and a socket notifier on the other end emits
// requested() from the event loop, also inside a nested wait.

#include <QObject>
#include <QSocketNotifier>
#include <memory>

class TerminationSignal : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignal(QObject *parent = nullptr);
    ~TerminationSignal() override;

signals:
    void requested(int signalNumber);

private:
    void readSignal();

    std::unique_ptr<QSocketNotifier> m_notifier;
};
