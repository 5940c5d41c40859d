#include "platform/QtMessages.h"

#include <QtGlobal>

namespace korva::QtMessages {

namespace {

QtMessageHandler passOn = nullptr;

void filter(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtWarningMsg || !isKnownHarmless(message)) {
        if (passOn)
            passOn(type, context, message);
    }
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
