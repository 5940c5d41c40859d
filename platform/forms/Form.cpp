/*
 * Implements the window base: loading, showing, unloading, geometry in twips and the frame's
 * window flags. ensureLoaded adopts the window into FormRegistry and runs onLoad once, and Show
 * calls it before showing and telling ActivationTracker. Unload asks onUnload and, unless that
 * cancels, stops the timers, hides the window, drops it from the registry and schedules its
 * deletion. The flags m_loaded and m_unloading gate the Load, Resize and Activate handlers so they
 * run only while the window is loaded. Border style, taskbar, topmost and button settings are kept
 * in fields and turned into Qt window flags together by applyWindowFlags.
 */
#include "platform/forms/Form.h"

#include "platform/Twips.h"
#include "platform/forms/ActivationTracker.h"
#include "platform/forms/EventGuard.h"
#include "platform/forms/FormRegistry.h"
#include "platform/forms/Timer.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <stdexcept>

namespace korva {

Form::Form(int number, ScaleMode mode)
    : QWidget(nullptr, Qt::Window), Container(mode), MouseEvents(this, MouseMode::Own), m_number(number)
{
    setObjectName(QStringLiteral("Form%1").arg(number));
    // Deletion is left to Unload's deleteLater, so a close that onUnload cancels does not destroy
    // the window.
    setAttribute(Qt::WA_DeleteOnClose, false);
    ActivationTracker::instance();
}

Form::~Form()
{
    // Both forget calls drop this window's pointer; the registry clears its slot only while that
    // slot still holds this window.
    FormRegistry::instance().forget(this);
    ActivationTracker::instance().forget(this);
}

void Form::ensureLoaded()
{
    // Load runs at most once per window object; a window that is unloading is never loaded again,
    // since the next touch builds a fresh one.
    if (m_loaded || m_unloading)
        return;
    // The flag is set before onLoad runs, so a touch from inside Load does not load again, and an
    // Unload called from Load finds a loaded window.
    m_loaded = true;
    // adopt throws when another loaded window already holds this number.
    FormRegistry::instance().adopt(this);
    runGuarded(this, "Load", [this] { onLoad(); });
}

void Form::Show()
{
    ensureLoaded();
    if (!m_loaded)
        return;   // Load unloaded the window again
    show();
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        raise();   // the offscreen platform has no stacking order
    activateWindow();
    ActivationTracker::instance().shown(this);
}

void Form::Hide()
{
    hide();
    ActivationTracker::instance().hidden(this);
}

bool Form::Unload()
{
    // Unloading a window that is not loaded, or that is already unloading, reports success without
    // running onUnload again.
    if (!m_loaded || m_unloading)
        return true;
    bool cancel = false;
    // cancel is captured by reference, so a value the handler set before throwing still counts.
    runGuarded(this, "Unload", [&] { onUnload(cancel); });
    if (cancel)
        return false;
    // Both flags change before Hide and deleteLater, so resize, close and load requests raised
    // from here run no more handlers.
    m_unloading = true;
    m_loaded = false;
    // Stopped timers cannot fire onTimer on a window that is waiting for deletion.
    for (Timer *timer : findChildren<Timer *>())
        timer->setEnabled(false);
    Hide();
    FormRegistry::instance().forget(this);
    // Deferred deletion, because the caller is often a handler of this very window that is still
    // running.
    deleteLater();
    return true;
}

void Form::runActivate()
{
    if (m_loaded)
        runGuarded(this, "Activate", [this] { onActivate(); });
}

void Form::Refresh()
{
    update();
}

void Form::closeEvent(QCloseEvent *event)
{
    // A close from the window system goes through Unload; ignoring the event keeps the window open
    // when onUnload cancels.
    if (m_unloading || Unload())
        event->accept();
    else
        event->ignore();
}

void Form::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Size changes made before Load (such as Move in the constructor) or during unloading do not
    // run onResize.
    if (m_loaded && !m_unloading)
        runGuarded(this, "Resize", [this] { onResize(); });
}

QPointF Form::eventUnits(QPointF pixels) const
{
    return {toUnits(pixels.x()), toUnits(pixels.y())};
}

QSize Form::frameExtra() const
{
    // A hidden window reports no frame, so the outer and inner sizes are the same until it is
    // shown.
    if (!isVisible())
        return {0, 0};
    // Example: a frame geometry of 1000x700 around a client size of 984x661 gives an extra of
    // 16x39 pixels; a negative difference counts as zero.
    const QSize extra = frameGeometry().size() - size();
    return extra.isValid() ? extra : QSize(0, 0);
}

double Form::Left() const
{
    return pixelsToTwips(frameGeometry().x());
}

double Form::Top() const
{
    return pixelsToTwips(frameGeometry().y());
}

double Form::Width() const
{
    return pixelsToTwips(size().width() + frameExtra().width());
}

double Form::Height() const
{
    return pixelsToTwips(size().height() + frameExtra().height());
}

void Form::setLeft(double twips)
{
    // The other coordinate comes from the frame geometry, so only one side of the outer position
    // changes.
    move(twipsToPixels(twips), frameGeometry().y());
}

void Form::setTop(double twips)
{
    move(frameGeometry().x(), twipsToPixels(twips));
}

void Form::setWidth(double twips)
{
    if (twips < 0)
        throw std::invalid_argument("Invalid property value");
    // The outer width becomes a client width by taking the frame off; a frame wider than the
    // requested width gives zero after the clamp in applyClientSize.
    applyClientSize({twipsToPixels(twips) - frameExtra().width(), height()});
}

void Form::setHeight(double twips)
{
    if (twips < 0)
        throw std::invalid_argument("Invalid property value");
    applyClientSize({width(), twipsToPixels(twips) - frameExtra().height()});
}

void Form::Move(double left, double top)
{
    move(twipsToPixels(left), twipsToPixels(top));
}

void Form::Move(double left, double top, double width, double height)
{
    // Steps run in order, and setWidth or setHeight throw on a negative value, so a negative
    // height leaves the new position and width already applied.
    Move(left, top);
    setWidth(width);
    setHeight(height);
}

void Form::setClientSize(double width, double height)
{
    // Unlike setWidth and setHeight, this converts with the window's own unit (twips or pixels).
    applyClientSize({toPixels(width), toPixels(height)});
}

void Form::applyClientSize(QSize size)
{
    size = size.expandedTo(QSize(0, 0));
    // Fixed styles pin both the minimum and maximum size, so the user cannot resize the window;
    // the other styles only resize it.
    const bool fixed = m_border == BorderStyle::FixedSingle || m_border == BorderStyle::FixedDialog
                       || m_border == BorderStyle::FixedToolWindow;
    if (fixed)
        setFixedSize(size);
    else
        resize(size);
}

void Form::setBackColor(const QColor &color)
{
    QPalette p = palette();
    p.setColor(QPalette::Window, color);
    setPalette(p);
    setAutoFillBackground(true);
}

QColor Form::BackColor() const
{
    return palette().color(QPalette::Window);
}

void Form::setBorderStyle(BorderStyle style)
{
    m_border = style;
    // Clearing the limits first releases a size pinned by an earlier fixed style, before
    // applyClientSize pins it again or not.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    applyClientSize(size());
    applyWindowFlags();
}

void Form::setShowInTaskbar(bool show)
{
    m_inTaskbar = show;
    applyWindowFlags();
}

void Form::setTopmost(bool topmost)
{
    m_topmost = topmost;
    applyWindowFlags();
}

void Form::setMinButton(bool on)
{
    m_minButton = on;
    applyWindowFlags();
}

void Form::setMaxButton(bool on)
{
    m_maxButton = on;
    applyWindowFlags();
}

void Form::setControlBox(bool on)
{
    m_controlBox = on;
    applyWindowFlags();
}

void Form::applyWindowFlags()
{
    // Tool styles, or a window kept out of the taskbar, become Qt::Tool windows.
    const bool tool = m_border == BorderStyle::FixedToolWindow || m_border == BorderStyle::SizableToolWindow
                      || !m_inTaskbar;
    Qt::WindowFlags flags = tool ? Qt::Tool : Qt::Window;
    if (m_border == BorderStyle::None) {
        flags |= Qt::FramelessWindowHint;
    } else {
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (m_controlBox) {
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
            // Dialog and tool windows never get minimize or maximize buttons, and only a Sizable
            // window can have a maximize button.
            const bool dialogLike = m_border == BorderStyle::FixedDialog || tool;
            if (m_minButton && !dialogLike)
                flags |= Qt::WindowMinimizeButtonHint;
            if (m_maxButton && !dialogLike && m_border == BorderStyle::Sizable)
                flags |= Qt::WindowMaximizeButtonHint;
        }
    }
    if (m_topmost)
        flags |= Qt::WindowStaysOnTopHint;
    // Returning on unchanged flags avoids setWindowFlags, which hides the widget.
    if (flags == windowFlags())
        return;
    const bool wasVisible = isVisible();
    setWindowFlags(flags);
    // setWindowFlags hides a visible widget, so it is shown again here.
    if (wasVisible)
        show();
}

void Form::setIcon(const QImage &icon)
{
    setWindowIcon(QIcon(QPixmap::fromImage(icon)));
}

FormState Form::state() const
{
    // Minimized is tested first, so a window that is both minimized and maximized reports
    // Minimized.
    if (windowState() & Qt::WindowMinimized)
        return FormState::Minimized;
    if (windowState() & Qt::WindowMaximized)
        return FormState::Maximized;
    return FormState::Normal;
}

void Form::setState(FormState state)
{
    switch (state) {
    case FormState::Minimized:
        // setWindowState replaces the whole state, so leaving Maximized for Minimized drops the
        // maximized bit.
        setWindowState(Qt::WindowMinimized);
        break;
    case FormState::Maximized:
        setWindowState(Qt::WindowMaximized);
        break;
    case FormState::Normal:
        setWindowState(Qt::WindowNoState);
        break;
    }
}

} // namespace korva
