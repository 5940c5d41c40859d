#pragma once

#include "platform/forms/Control.h"

#include <QListWidget>

namespace korva {

// A list box. MultiSelect 0 (one item), 1 (each click toggles) or
// 2 (extended, with Shift and Ctrl). Click runs when the user changes the
// selection and when code sets ListIndex to a different value; DblClick on
// an item.
class ListBox : public QListWidget, public Control
{
    Q_OBJECT
public:
    ListBox(Container *parent, const QString &name, int index = -1);

    void AddItem(const QString &text, int index = -1);
    void RemoveItem(int index);
    void Clear();
    int ListCount() const { return count(); }
    QString List(int index) const;
    void setList(int index, const QString &text);

    int ListIndex() const { return currentRow(); }
    void setListIndex(int index);

    int MultiSelect() const { return m_multiSelect; }
    void setMultiSelect(int mode);
    bool Selected(int index) const;
    void setSelected(int index, bool selected);
    int SelCount() const { return static_cast<int>(selectedItems().size()); }

    int TopIndex() const;
    void setTopIndex(int index);

private:
    int m_multiSelect = 0;
    bool m_inCode = false;
};

} // namespace korva
