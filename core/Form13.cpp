/*
 * Sets up the error-list window; on load it copies the error list's current lines into its list
 * box, then follows the list's lineAdded signal so later lines arrive without a reload.
 */
#include "core/Form13.h"

#include "platform/ErrorList.h"

Form13::Form13()
    : Form(Number)
{
    setCaption(QStringLiteral("錯誤一覽表"));
    setBorderStyle(korva::BorderStyle::FixedSingle);
    setMinButton(false);
    setMaxButton(false);
    Move(0, 0, 7200, 4800);
    List1 = new korva::ListBox(this, QStringLiteral("List1"));
}

void Form13::onLoad()
{
    korva::ErrorList &errors = korva::ErrorList::instance();
    for (const QString &line : errors.lines())
        List1->AddItem(line);
    connect(&errors, &korva::ErrorList::lineAdded, this, &Form13::insertLine);
}

void Form13::onResize()
{
    List1->Move(0, 0, ScaleWidth(), ScaleHeight());
}

void Form13::insertLine(const QString &line)
{
    // New lines go in at the top, and trimming from the bottom keeps at most MaxLines items.
    List1->AddItem(line, 0);
    while (List1->ListCount() > korva::ErrorList::MaxLines)
        List1->RemoveItem(List1->ListCount() - 1);
}
