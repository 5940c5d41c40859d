#include "core/DataCenterEvents.h"

#include "core/DataCenterReadings.h"

namespace DataCenter {

void EventConnectOK()
{
}

void EventConnectLost()
{
    ClearReadings();
}

} // namespace DataCenter
