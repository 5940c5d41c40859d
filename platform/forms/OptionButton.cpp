/*
 * Binds an option button's user clicks to Click; code that sets Value raises Click only when it
 * turns the button on.
 */
#include "platform/forms/OptionButton.h"

namespace korva {

OptionButton::OptionButton(Container *parent, const QString &name, int index)
    : QRadioButton(parent->childHost()), Control(this, parent, name, index, MouseMode::Observe)
{
    connect(this, &QRadioButton::clicked, this, [this] { fireClick(); });
}

void OptionButton::setValue(bool value)
{
    if (value == isChecked())
        return;
    setChecked(value);
    if (value)
        fireClick();
}

} // namespace korva
