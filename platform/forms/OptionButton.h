#pragma once

#include "platform/forms/Control.h"

#include <QRadioButton>

namespace korva {

// An option button; the buttons of one container exclude each other. Click
// runs when the user selects it and when code sets Value to true.
class OptionButton : public QRadioButton, public Control
{
    Q_OBJECT
public:
    OptionButton(Container *parent, const QString &name, int index = -1);

    QString Caption() const { return text(); }
    void setCaption(const QString &caption) { setText(caption); }
    bool Value() const { return isChecked(); }
    void setValue(bool value);
};

} // namespace korva
