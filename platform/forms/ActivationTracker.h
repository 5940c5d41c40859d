#pragma once

#include <QObject>
#include <QPointer>

class QWindow;

namespace korva {

class Form;

// Decides when a window's Activate runs: when it is shown, and when the
// active window moves to it from another window of this program. Focus that
// goes to a message box, a dialog or another program and comes back to the
// same window raises nothing.
class ActivationTracker : public QObject
{
    Q_OBJECT
public:
    static ActivationTracker &instance();

    Form *activeForm() const { return m_active; }

    void shown(Form *form);
    void hidden(Form *form);
    void forget(Form *form);

private:
    ActivationTracker();
    void focusWindowChanged(QWindow *window);
    void activate(Form *form);

    QPointer<Form> m_active;
};

} // namespace korva
