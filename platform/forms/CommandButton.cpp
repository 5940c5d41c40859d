/*
 * Wires a QPushButton to the control's Click: each clicked signal, whether from the user or from
 * click(), runs fireClick.
 */
#include "platform/forms/CommandButton.h"

namespace korva {

CommandButton::CommandButton(Container *parent, const QString &name, int index)
    : QPushButton(parent->childHost()), Control(this, parent, name, index, MouseMode::Observe)
{
    connect(this, &QPushButton::clicked, this, [this] { fireClick(); });
}

} // namespace korva
