/*
 * Hands a state code to the shared TrayIcon instance's ReNewIco.
 */
#include "core/DataCenterTray.h"

#include "core/TrayIcon.h"

namespace DataCenter {

void ReNewIco(qint16 &state)
{
    TrayIcon::instance().ReNewIco(state);
}

} // namespace DataCenter
