#pragma once
// Event routines of DataCenter raised by the UPS link.

namespace DataCenter {

// Event 1: the program started.
void EventProgramStart();
// Event 2: the program ends.
void EventProgramClose();
// The per-second status evaluation: state code, tray icon, events 6-12.
void CheckUPSState();

// Event 3: the link to the UPS is established.
void EventConnectOK();
// Event 4: the link to the UPS is lost; clears the measured and rated values
// and the identity texts (the status and capability flags stay). A failure
// inside it reaches the caller.
void EventConnectLost();

} // namespace DataCenter
