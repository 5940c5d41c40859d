#include "core/DataCenterLink.h"

#include "platform/Clock.h"
#include "platform/SerialLink.h"
#include "platform/Wait.h"

namespace DataCenter {

namespace {
// Length of one pause between two looks at the port: short against the
// time-outs of a reply wait, long enough not to spin the processor.
constexpr int PollSliceMs = 5;
}

QString WaitReply(korva::SerialLink &port, const QString &expected, int timeoutMs)
{
    const qint64 start = korva::Clock::tickCount();
    QString buffer;
    for (;;) {
        korva::doEvents();
        if (!port.portOpen())
            return QString();
        buffer += port.input();
        if (buffer.contains(expected))
            return buffer;
        if (korva::Clock::tickCount() - start >= timeoutMs)
            return QString();
        korva::waitMs(PollSliceMs);
    }
}

} // namespace DataCenter
