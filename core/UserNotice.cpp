#include "core/UserNotice.h"

#include "core/DataCenterEvents.h"
#include "core/ErrorLine.h"
#include "core/MessageHistory.h"
#include "platform/StandardError.h"

namespace UserNotice {

void tell(const QString &text)
{
    tell(text, text);
}

void tell(const QString &line, const QString &messageLine, Topic topic)
{
    // The error line is what standard error gets; the notice on the
    // message line is not said there a second time. Each notice tells an
    // event of its own (a failed alert, a refused command): it is said
    // every time, never folded into an earlier one of the same words.
    ErrorLine::addEvent(line);
    DataCenter::AddRecentNotice(messageLine, topic);
}

void endTopic(Topic topic, const QString &line, const QString &messageLine)
{
    if (MessageHistory::instance().endNotice(topic) && !line.isEmpty())
        DataCenter::AddRecentEvent(messageLine, line);
}

void tellOngoing(const QString &line, const QString &messageLine)
{
    ErrorLine::addText(line);
    DataCenter::AddRecentNotice(messageLine);
}

void toStandardError(const QString &text)
{
    korva::StandardError::say(text);
}

} // namespace UserNotice
