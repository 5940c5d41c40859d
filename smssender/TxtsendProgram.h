#pragma once

#include "smssender/Form1.h"
#include "smssender/SmsOptions.h"
#include "smssender/SmsSender.h"

#include <QObject>
#include <QPointer>
#include <memory>

namespace txtsend {

// One run of TXTSEND after its command line has been read. Both kinds of
// run load the language texts of the line's language. A test run shows
// the window, which stays with the outcome until OK; an alert run has no
// window and ends by itself once the send is done. Either way the outcome
// goes to standard error as one line (in English), and the status line as
// the window shows it to standard output, for the caller to show; a test
// run closed before the gateway answered has failed, and says so there
// too. An alert that went out has nothing to show: its one line on
// standard error, naming the event the caller gave, is all it writes.
class TxtsendProgram : public QObject
{
    Q_OBJECT

public:
    // nobodyWatching: a test run on no display ends by itself too. about:
    // what the SMS is about (SmsCommandLine::about).
    TxtsendProgram(const SmsOptions &options, bool nobodyWatching, const QString &about = QString(),
                   QObject *parent = nullptr);
    ~TxtsendProgram() override;

    // Reads the settings and the texts from the program folder, shows the
    // window of a test run and starts the send.
    void start();

    SmsSender *sender() const { return m_sender.get(); }
    Form1 *window() const { return m_window; }

signals:
    // The program should end with this exit status; emitted once.
    void ended(int exitStatus);

private:
    void onFinished(const SmsOutcome &outcome);
    void endNow();
    void end(int exitStatus);

    SmsOptions m_options;
    QString m_about;
    bool m_endsByItself;
    bool m_ended = false;
    bool m_textsRead = false;
    std::unique_ptr<SmsSender> m_sender;
    QPointer<Form1> m_window;  // deletes itself when the system closes it
};

} // namespace txtsend
