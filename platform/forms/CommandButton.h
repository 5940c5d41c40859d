#pragma once

#include "platform/forms/Control.h"

#include <QPushButton>

namespace korva {

// A push button; Click when the user presses it or code calls click().
class CommandButton : public QPushButton, public Control
{
    Q_OBJECT
public:
    CommandButton(Container *parent, const QString &name, int index = -1);

    QString Caption() const { return text(); }
    void setCaption(const QString &caption) { setText(caption); }
};

} // namespace korva
