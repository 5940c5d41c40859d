#include "core/ComputerShutdown.h"

#include "core/CoreTexts.h"
#include "core/DataCenterEvents.h"
#include "core/DataCenterReadings.h"
#include "core/Form11.h"
#include "core/UserNotice.h"

#include <utility>

namespace DataCenter {

ComputerShutdownRecord ComputerShutdownState;

bool ComputerShutdownCommandRan()
{
    return ComputerShutdownState.commandRan;
}

void ComputerShutdownCommandStarted()
{
    ComputerShutdownState.commandRan = true;
}

void ComputerShutdownCommandFailed()
{
    ComputerShutdownRecord &s = ComputerShutdownState;
    s.commandRan = false;
    // The computer was not shut down. Where the mains is back, the UPS must
    // not switch it off: the mains' return's cancel goes now. Where the
    // mains has failed again, the new failure's countdowns decide.
    const bool mainsBack = EventState.PowerFailLatch == 0 && !UPSReadings.StatusUtilityFail;
    if (!std::exchange(s.cancelHeldBack, false) || !mainsBack)
        return;
    const QString line = QStringLiteral("the computer shutdown command failed after the mains came back: the "
                                        "computer still runs, so the cancel C held back is sent to the UPS now");
    UserNotice::tell(line, NoticeText(HeldBackCancelSentRow, line), UserNotice::UpsShutdownTopic);
    Form11::CancelForMainsReturn();
}

bool HoldBackMainsReturnCancel()
{
    ComputerShutdownState.cancelHeldBack = ComputerShutdownState.commandRan;
    return ComputerShutdownState.cancelHeldBack;
}

void TellMainsReturnCancelHeldBack()
{
    const QString line = QStringLiteral("the mains is back after the computer shutdown command ran: no cancel C is "
                                        "sent to the UPS, so that a UPS shutdown it holds switches the load off and "
                                        "back on by its restore time, and the halted computer starts again");
    UserNotice::tell(line, NoticeText(MainsBackAfterComputerShutdownRow, line), UserNotice::UpsShutdownTopic);
}

} // namespace DataCenter
