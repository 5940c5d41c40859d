// TXTSEND: sends one SMS through one of two gateways and ends. Korva
// starts it with the line of eight bracketed fields on its standard input
// (the argument "-", then the name of the event an alert tells of); other
// callers may pass the line as the one argument.
// Field 7 "T" makes it a test run with a window, anything else an alert run
// without one.

#include "smssender/SmsCommandLine.h"
#include "smssender/SmsOutcome.h"
#include "smssender/TxtsendProgram.h"

#include "platform/MsgBox.h"
#include "platform/QtMessages.h"
#include "platform/QueuedOutput.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>


namespace {

bool displayAvailable()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

int run(const txtsend::SmsOptions &options, bool nobodyWatching, const QString &about)
{
    txtsend::TxtsendProgram program(options, nobodyWatching, about);
    QObject::connect(&program, &txtsend::TxtsendProgram::ended, QCoreApplication::instance(),
                     [](int exitStatus) { QCoreApplication::exit(exitStatus); }, Qt::QueuedConnection);
    program.start();
    return QCoreApplication::exec();
}

} // namespace

int main(int argc, char **argv)
{
    // A reader of its output that is gone costs its lines, never the send.
    korva::QueuedOutput::setUpStandardStreams();
    // Standard error is where Korva looks for the reason of a failed send.
    korva::QtMessages::keepKnownHarmlessOut();
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    txtsend::SmsOptions options;
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        return txtsend::ExitBadCommandLine;
    if (!txtsend::SmsCommandLine::AnsyStr(txtsend::SmsCommandLine::fromArguments(arguments, input), options))
        return txtsend::ExitBadCommandLine;

    // An alert run needs no display (Korva may run as a service): it makes
    // no window and starts no windowing system at all.
    if (!options.testMode) {
        QCoreApplication app(argc, argv);
        return run(options, true, txtsend::SmsCommandLine::about(arguments));
    }
    if (!displayAvailable())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return run(options, korva::isHeadless(), txtsend::SmsCommandLine::about(arguments));
}
