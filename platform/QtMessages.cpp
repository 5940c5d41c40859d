#include "platform/QtMessages.h"

#include "platform/StandardError.h"

#include <QtGlobal>

namespace korva::QtMessages {

namespace {

QtMessageHandler passOn = nullptr;

void filter(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && isKnownHarmless(message))
        return;
    // A fatal message ends the program as soon as it is said: it goes out
    // at once, the way Qt writes it. Every other one waits in the line of
    // the program's own, so that it never waits for the reader.
    if (type == QtFatalMsg) {
        if (passOn)
            passOn(type, context, message);
        return;
    }
    StandardError::write(qFormatLogMessage(type, context, message));
}

} // namespace

bool isKnownHarmless(const QString &message)
{
    return message == QLatin1String("This plugin does not support raise()")
           || message == QLatin1String("This plugin does not support propagateSizeHints()")
           || message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"));
}

void keepKnownHarmlessOut()
{
    passOn = qInstallMessageHandler(filter);
}

} // namespace korva::QtMessages
