/*
 * Runs a Form's Activate only when a different form becomes the active one, either by being shown
 * or by the program's focus window moving to a loaded Form. m_active records the form whose
 * Activate ran last; hidden and forget clear it, so that form runs Activate again when it is next
 * shown.
 */
#include "platform/forms/ActivationTracker.h"

#include "platform/forms/Form.h"

#include <QApplication>
#include <QWindow>

namespace korva {

ActivationTracker &ActivationTracker::instance()
{
    static auto *tracker = new ActivationTracker;   // lives as long as the program
    return *tracker;
}

ActivationTracker::ActivationTracker()
{
    // The application object must exist before the first instance() call, or this connection has
    // no sender.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &ActivationTracker::focusWindowChanged);
}

void ActivationTracker::shown(Form *form)
{
    activate(form);
}

void ActivationTracker::hidden(Form *form)
{
    // Hiding a form that is not the active one leaves the record as it is.
    if (m_active == form)
        m_active = nullptr;
}

void ActivationTracker::forget(Form *form)
{
    hidden(form);
}

void ActivationTracker::focusWindowChanged(QWindow *window)
{
    if (!window)
        return;   // another program has the focus
    // A focus window that belongs to no top-level widget changes nothing either.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->windowHandle() == window) {
            if (auto *form = qobject_cast<Form *>(top); form && form->isLoaded())
                activate(form);
            return;   // a message box or dialog: the active window stays
        }
    }
}

void ActivationTracker::activate(Form *form)
{
    // This check is what keeps focus that returns from a dialog to the same form from running
    // Activate twice.
    if (m_active == form)
        return;
    m_active = form;
    form->runActivate();
}

} // namespace korva
