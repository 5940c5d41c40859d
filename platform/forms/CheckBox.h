#pragma once

#include "platform/forms/Control.h"

#include <QCheckBox>

namespace korva {

// A check box. Value 0 unchecked, 1 checked, 2 grayed. Click runs when the
// user toggles it and when code changes Value.
class CheckBox : public QCheckBox, public Control
{
    Q_OBJECT
public:
    CheckBox(Container *parent, const QString &name, int index = -1);

    QString Caption() const { return text(); }
    void setCaption(const QString &caption) { setText(caption); }
    int Value() const;
    void setValue(int value);
};

} // namespace korva
