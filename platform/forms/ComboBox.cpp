/*
 * Maps the control's combo-box behaviour onto QComboBox. The flag m_typed records whether the edit
 * text came from typing rather than from an item. The line-edit connection made in setStyle sets
 * it. Activation, setListIndex, Clear and an editable setText that matches an item clear it.
 * ListIndex reads -1 while the flag is set, and AddItem puts the typed text back after Qt changes
 * the list.
 */
#include "platform/forms/ComboBox.h"

#include "platform/forms/EventGuard.h"

#include <QLineEdit>
#include <stdexcept>

namespace korva {

ComboBox::ComboBox(Container *parent, const QString &name, int index, Style style)
    : QComboBox(parent->childHost()), Control(this, parent, name, index, MouseMode::Observe), m_style(style)
{
    setInsertPolicy(QComboBox::NoInsert);
    setStyle(style);
    // Qt emits activated only for a choice the user makes, so changes made by code reach Click
    // through setListIndex instead.
    connect(this, &QComboBox::activated, this, [this] {
        m_typed = false;
        fireClick();
    });
}

void ComboBox::setStyle(Style style)
{
    m_style = style;
    setEditable(style == DropdownCombo);
    QLineEdit *edit = lineEdit();
    // lineEdit() is null in the list style and is the same edit on a repeated call; the check
    // connects each edit once, so onChange runs once per keystroke.
    if (edit && edit != m_watchedEdit) {
        m_watchedEdit = edit;
        // Without a completer, typed text stays as typed instead of being completed to a matching
        // item.
        edit->setCompleter(nullptr);
        connect(edit, &QLineEdit::textEdited, this, [this] {
            m_typed = true;
            runGuarded(this, "Change", onChange);
        });
    }
}

void ComboBox::AddItem(const QString &text, int index)
{
    // Adding the first item to an empty box makes it current and replaces the edit text, so typed
    // text is saved first and put back.
    const QString typed = m_typed ? currentText() : QString();
    // With 3 items, an index of -1, 3 or 7 appends a fourth item at the end.
    if (index < 0 || index > count())
        addItem(text);
    else
        insertItem(index, text);
    if (m_typed)
        setEditText(typed);
}

void ComboBox::RemoveItem(int index)
{
    removeItem(index);
}

void ComboBox::Clear()
{
    clear();
    m_typed = false;
}

int ComboBox::ListIndex() const
{
    return m_typed ? -1 : currentIndex();
}

void ComboBox::setListIndex(int index)
{
    if (index < -1 || index >= count())
        throw std::invalid_argument("Invalid property value");
    // The old value is read through ListIndex, so after typing it is -1: setting -1 then fires no
    // Click, while setting 0 does.
    const int before = ListIndex();
    m_typed = false;
    setCurrentIndex(index);
    if (index == -1 && isEditable())
        setEditText(QString());
    if (index != before)
        fireClick();
}

void ComboBox::setText(const QString &text)
{
    if (isEditable()) {
        // The match is exact and case-sensitive: with items "Red" and "red", "red" selects the
        // second, and "RED" matches neither and counts as typed, so ListIndex reads -1.
        const int match = findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
        m_typed = match < 0;
        if (match >= 0)
            setCurrentIndex(match);
        // Neither outcome of the editable style fires Click or onChange, since both
        // setCurrentIndex and setEditText are changes made by code.
        setEditText(text);
        return;
    }
    const int match = findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (match < 0)
        throw std::invalid_argument("Text is not in the list");
    // The list style goes through setListIndex, so Click fires only when the selection actually
    // changes.
    setListIndex(match);
}

} // namespace korva
