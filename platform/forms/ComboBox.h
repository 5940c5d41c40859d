#pragma once

#include "platform/forms/Control.h"

#include <QComboBox>

namespace korva {

// A combo box: Style DropdownCombo (editable) or DropdownList.
// - Click runs when the user chooses an item, and when code sets ListIndex
//   to a different value (setting the same value raises nothing).
// - Typing into the editable style makes ListIndex -1 and runs onChange,
//   never Click.
class ComboBox : public QComboBox, public Control
{
    Q_OBJECT
public:
    enum Style { DropdownCombo = 0, DropdownList = 2 };

    ComboBox(Container *parent, const QString &name, int index = -1, Style style = DropdownCombo);

    EventHandler onChange;

    Style style() const { return m_style; }
    void setStyle(Style style);

    // Adds at the end, or before the item at index.
    void AddItem(const QString &text, int index = -1);
    void RemoveItem(int index);
    void Clear();
    int ListCount() const { return count(); }
    QString List(int index) const { return itemText(index); }

    int ListIndex() const;
    void setListIndex(int index);

    QString Text() const { return currentText(); }
    // Editable style: the text; list style: selects the item with this text
    // (as setting ListIndex does).
    void setText(const QString &text);

private:
    Style m_style;
    QLineEdit *m_watchedEdit = nullptr;
    bool m_typed = false;
};

} // namespace korva
