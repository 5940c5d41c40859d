#include "platform/forms/MouseEvents.h"

#include "platform/forms/EventGuard.h"
#include "platform/forms/KeyCodes.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <utility>

namespace korva {

// Watches one widget's mouse events for its MouseEvents owner.
class MouseDispatcher : public QObject
{
public:
    MouseDispatcher(QWidget *watched, MouseEvents *owner) : QObject(watched), m_owner(owner)
    {
        watched->installEventFilter(this);
        watched->setMouseTracking(true);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        return m_owner->dispatch(static_cast<QWidget *>(watched), event);
    }

private:
    MouseEvents *m_owner;
};

namespace {

// The object whose control is handling a mouse event before reporting it.
const MouseEvents *s_forwardingOwner = nullptr;

int buttonMask(Qt::MouseButtons buttons)
{
    int mask = 0;
    if (buttons & Qt::LeftButton)
        mask |= vbLeftButton;
    if (buttons & Qt::RightButton)
        mask |= vbRightButton;
    if (buttons & Qt::MiddleButton)
        mask |= vbMiddleButton;
    return mask;
}

} // namespace

MouseEvents::MouseEvents(QWidget *self, MouseMode mode, QWidget *mouseWidget)
    : m_self(self), m_dispatcher(new MouseDispatcher(mouseWidget ? mouseWidget : self, this)), m_mode(mode)
{
}

MouseEvents::~MouseEvents()
{
    // The widget outlives this part of the object; its last events must not
    // reach handlers that are gone.
    delete m_dispatcher;
}

void MouseEvents::fireClick()
{
    if (m_deferring)
        m_clickPending = true;   // after the report of the mouse event
    else
        runGuarded(m_self, "Click", onClick);
}

void MouseEvents::fireDblClick()
{
    if (m_deferring)
        m_dblClickPending = true;
    else
        runGuarded(m_self, "DblClick", onDblClick);
}

void MouseEvents::firePending()
{
    const QPointer<QWidget> alive(m_self);
    if (std::exchange(m_clickPending, false))
        fireClick();
    if (alive && std::exchange(m_dblClickPending, false))
        fireDblClick();
}

bool MouseEvents::dispatch(QWidget *receiver, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease
        && type != QEvent::MouseMove && type != QEvent::MouseButtonDblClick)
        return false;
    // A disabled control hears no mouse: Qt passes the event on to its
    // container.
    if (!m_self->isEnabled())
        return false;
    // While a native control handles an event first, Qt passes what it
    // ignores on to the containers; no other object may take it from there.
    if (s_forwardingOwner)
        return s_forwardingOwner != this;
    // A handler may unload the window (a nested event loop, a close):
    // once the widget is gone, nothing of this object may be touched.
    const QPointer<QWidget> alive(m_self);
    const bool own = m_mode == MouseMode::Own;
    if (!own) {
        s_forwardingOwner = this;
        m_deferring = true;
        QCoreApplication::sendEvent(receiver, event);
        s_forwardingOwner = nullptr;
        if (!alive)
            return true;
        m_deferring = false;
    }
    auto *mouse = static_cast<QMouseEvent *>(event);
    const QPointF local = receiver == m_self
                              ? mouse->position()
                              : QPointF(receiver->mapTo(m_self, QPoint(0, 0))) + mouse->position();
    const QPointF at = eventUnits(local);
    const int shift = vbShiftState(mouse->modifiers());
    const auto x = static_cast<float>(at.x());
    const auto y = static_cast<float>(at.y());

    switch (type) {
    case QEvent::MouseButtonPress:
        m_pressedHere = true;
        m_afterDoubleClick = false;
        if (onMouseDown) {
            const int button = buttonMask(mouse->button());
            runGuarded(m_self, "MouseDown", [&] { onMouseDown(button, shift, x, y); });
            if (!alive)
                return true;
        }
        break;
    case QEvent::MouseButtonDblClick:
        // In place of the second MouseDown; a native control raises
        // DblClick itself.
        m_pressedHere = true;
        m_afterDoubleClick = true;
        if (own)
            fireDblClick();
        break;
    case QEvent::MouseButtonRelease: {
        if (onMouseUp) {
            const int button = buttonMask(mouse->button());
            runGuarded(m_self, "MouseUp", [&] { onMouseUp(button, shift, x, y); });
            if (!alive)
                return true;
        }
        const bool click = own && m_pressedHere && !m_afterDoubleClick
                           && mouse->button() == Qt::LeftButton
                           && m_self->rect().contains(local.toPoint());
        if (mouse->buttons() == Qt::NoButton) {
            m_pressedHere = false;
            m_afterDoubleClick = false;
        }
        if (click)
            fireClick();
        break;
    }
    default:
        if (onMouseMove) {
            const int buttons = buttonMask(mouse->buttons());
            runGuarded(m_self, "MouseMove", [&] { onMouseMove(buttons, shift, x, y); });
            if (!alive)
                return true;
        }
        break;
    }
    if (alive)
        firePending();
    return true;   // handled here: never passed on to the container
}

} // namespace korva
