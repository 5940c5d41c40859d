#pragma once
// Where the UPS is: switching the poll cycle's link to a serial port or USB,
// and searching for the UPS, first on USB, then on COM1 to COM16, with the
// progress shown on the main window's search panel.

#include "platform/SerialLink.h"

#include <QString>
#include <functional>

class PollCycle;
class UsbTransport;

namespace korva { class PictureBox; }

class PortSearch
{
public:
    static constexpr qint16 UsbPort = 800;
    static constexpr qint16 NoPort = 0;
    static constexpr int UsbPhaseMs = 7000;
    static constexpr int UsbQueryEveryMs = 500;
    static constexpr int SerialReplyWaitMs = 1000;

    // The main window's search panel. Every part may be left empty (no main
    // window yet): the search then runs without showing progress.
    struct Panel {
        std::function<void()> show;                          // main window and panel visible
        std::function<void(const QString &)> setCaption;     // "USB", "COM1", ...
        std::function<void(int percent)> draw;               // the bar at percent
        std::function<void()> hide;
    };

    PortSearch(PollCycle &cycle, UsbTransport &usb);

    // Switches the link to port PortMun: 800 USB, 1-16 serial, 0 closes
    // both. Nothing happens when it is the port already set. The link state
    // is left as it is.
    void SetPort(qint16 PortMun);

    // Searches for the UPS: 800 when it answered on USB, the number of the
    // first serial port where it answered, 0 when nothing answered. A search
    // started while one runs returns 0 at once.
    qint16 findport();
    // A search is under way.
    bool searching() const { return m_searching; }

    // Copies the left psent percent of Srcpic's picture, from its pixel
    // (1, 1), onto Topic at pixel (Leftx, Topy); nothing is erased first.
    static void linepsent(int Leftx, int Topy, int psent, korva::PictureBox &Topic,
                          korva::PictureBox &Srcpic);

    Panel panel;
    // Form12.Closeing: the orderly end has begun; a running search stops.
    std::function<bool()> closing;
    // The probe port.
    korva::SerialLink MSComm2;

private:
    bool usbPhase();
    qint16 serialPhase();
    bool probeSerial(int port);
    bool isLinkedSerialPort(int port) const;
    void showPanel();
    void setCaption(const QString &text);
    void draw(double percent);
    void hidePanel();
    bool closingNow() const { return closing && closing(); }

    PollCycle &m_cycle;
    UsbTransport &m_usb;
    bool m_searching = false;
};
