/*
 * Gives a list widget the old list box's index-based calls and Click rules. m_inCode marks
 * selection changes made by the program, so the selection-changed signal raises Click only for the
 * user's changes. setListIndex raises Click itself, and only when the current index really
 * changed.
 */
#include "platform/forms/ListBox.h"

#include <QScrollBar>
#include <stdexcept>

namespace korva {

ListBox::ListBox(Container *parent, const QString &name, int index)
    : QListWidget(parent->childHost()), Control(this, parent, name, index, MouseMode::Observe, viewport())
{
    // A new list box starts in single-selection mode.
    setMultiSelect(0);
    connect(this, &QListWidget::itemSelectionChanged, this, [this] {
        if (!m_inCode)
            fireClick();
    });
    connect(this, &QListWidget::itemDoubleClicked, this, [this] { fireDblClick(); });
}

void ListBox::AddItem(const QString &text, int index)
{
    // An index out of range, including the default -1, appends the item. In a 3-item list both
    // AddItem("x", 3) and AddItem("x", 7) put "x" last.
    if (index < 0 || index > count())
        addItem(text);
    else
        insertItem(index, text);
}

void ListBox::RemoveItem(int index)
{
    // Taking an item out can change the selection; the flag keeps that change from raising Click.
    m_inCode = true;
    delete takeItem(index);
    m_inCode = false;
}

void ListBox::Clear()
{
    m_inCode = true;
    clear();
    m_inCode = false;
}

QString ListBox::List(int index) const
{
    const QListWidgetItem *it = item(index);
    return it ? it->text() : QString();
}

void ListBox::setList(int index, const QString &text)
{
    if (QListWidgetItem *it = item(index))
        it->setText(text);
}

void ListBox::setListIndex(int index)
{
    // -1 is accepted and leaves no item current; anything outside -1..count-1 throws.
    if (index < -1 || index >= count())
        throw std::invalid_argument("Invalid property value");
    const int before = currentRow();
    m_inCode = true;
    // In the multi-select modes moving the current row leaves the selection untouched (NoUpdate);
    // in single mode it selects the row as well.
    if (m_multiSelect == 0)
        setCurrentRow(index);
    else
        setCurrentRow(index, QItemSelectionModel::NoUpdate);
    m_inCode = false;
    // Click runs once here and only for a real change: setting 2 while 2 is already current raises
    // nothing.
    if (index != before)
        fireClick();
}

void ListBox::setMultiSelect(int mode)
{
    m_multiSelect = mode;
    switch (mode) {
    case 1:
        setSelectionMode(QAbstractItemView::MultiSelection);
        break;
    case 2:
        setSelectionMode(QAbstractItemView::ExtendedSelection);
        break;
    default:
        setSelectionMode(QAbstractItemView::SingleSelection);
        break;
    }
}

bool ListBox::Selected(int index) const
{
    const QListWidgetItem *it = item(index);
    return it && it->isSelected();
}

void ListBox::setSelected(int index, bool selected)
{
    if (QListWidgetItem *it = item(index)) {
        m_inCode = true;
        it->setSelected(selected);
        m_inCode = false;
    }
}

int ListBox::TopIndex() const
{
    // The item at the viewport's top-left corner is the first one visible; an empty list gives 0.
    const QListWidgetItem *top = itemAt(0, 0);
    return top ? row(top) : 0;
}

void ListBox::setTopIndex(int index)
{
    // An index with no item is ignored.
    if (QListWidgetItem *it = item(index))
        scrollToItem(it, QAbstractItemView::PositionAtTop);
}

} // namespace korva
