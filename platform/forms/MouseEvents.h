#pragma once

#include <QPointF>
#include <QPointer>
#include <functional>

class QEvent;
class QObject;
class QWidget;

namespace korva {

class MouseDispatcher;

// Button mask of mouse events.
enum MouseButtonMask : int { vbLeftButton = 1, vbRightButton = 2, vbMiddleButton = 4 };
// Shift state of mouse and key events.
enum ShiftMask : int { vbShiftMask = 1, vbCtrlMask = 2, vbAltMask = 4 };

// (Button, Shift, X, Y): X and Y in the object's own scale.
using MouseHandler = std::function<void(int button, int shift, float x, float y)>;
using EventHandler = std::function<void()>;

// The mouse events of a window or control, delivered the way the old
// runtime did:
// - to the object under the pointer; they never travel on to its container;
// - MouseUp (and every MouseMove while a button is held) to the object that
//   got the MouseDown, wherever the pointer is;
// - MouseMove also without a button pressed; button = the buttons held now,
//   for MouseDown/MouseUp the button that changed;
// - Click after MouseUp of the left button released over the object,
//   DblClick in place of the second MouseDown.
// Every handler runs guarded (see EventGuard.h).
class MouseEvents
{
public:
    MouseHandler onMouseDown;
    MouseHandler onMouseUp;
    MouseHandler onMouseMove;
    EventHandler onClick;
    EventHandler onDblClick;

    virtual ~MouseEvents();
    MouseEvents(const MouseEvents &) = delete;
    MouseEvents &operator=(const MouseEvents &) = delete;

protected:
    // Own: the object draws itself and takes its mouse events (picture box,
    // label, frame, window): Click/DblClick are made here.
    // Observe: a native control that needs its mouse events for its own work
    // (button, text box, list, grid): the control handles each event first
    // (so a MouseDown handler sees the caret or current cell the press made),
    // then the event is reported; what the control ignores goes to no one.
    // The control raises Click/DblClick itself (fireClick()); one raised
    // while it handles a mouse event runs after that event's MouseDown or
    // MouseUp.
    enum class MouseMode { Own, Observe };

    MouseEvents(QWidget *self, MouseMode mode, QWidget *mouseWidget = nullptr);

    // Pointer position in pixels relative to the object to the object's unit.
    virtual QPointF eventUnits(QPointF pixels) const = 0;

    void fireClick();
    void fireDblClick();
    QWidget *self() const { return m_self; }

private:
    friend class MouseDispatcher;
    bool dispatch(QWidget *receiver, QEvent *event);
    void firePending();

    QWidget *m_self;
    QPointer<MouseDispatcher> m_dispatcher;
    MouseMode m_mode;
    bool m_pressedHere = false;
    bool m_deferring = false;
    bool m_clickPending = false;
    bool m_dblClickPending = false;
    bool m_afterDoubleClick = false;
};

} // namespace korva
