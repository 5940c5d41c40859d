/*
 * Maps the Qt check state to Value 0, 1 or 2 and back. Click runs on a user click and whenever
 * setValue changes the value.
 */
#include "platform/forms/CheckBox.h"

namespace korva {

CheckBox::CheckBox(Container *parent, const QString &name, int index)
    : QCheckBox(parent->childHost()), Control(this, parent, name, index, MouseMode::Observe)
{
    connect(this, &QCheckBox::clicked, this, [this] { fireClick(); });
}

int CheckBox::Value() const
{
    switch (checkState()) {
    case Qt::Checked:
        return 1;
    case Qt::PartiallyChecked:
        return 2;
    default:
        return 0;
    }
}

void CheckBox::setValue(int value)
{
    // Setting the value it already has does not run Click.
    if (value == Value())
        return;
    if (value == 2)
        setTristate(true);
    // Any value other than 1 or 2 unchecks.
    setCheckState(value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
    fireClick();
}

} // namespace korva
