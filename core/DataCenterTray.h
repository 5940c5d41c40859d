#pragma once
// The tray icon's picture and tip for a UPS state code.

#include <QtGlobal>

namespace DataCenter {

// Loads "\Image\Ico<state>.ico" as the tray picture and, when the icon
// exists, shows it with the tip "Korva(<state text>)". Called by the status
// evaluation when the state code changed.
void ReNewIco(qint16 &state);

} // namespace DataCenter
