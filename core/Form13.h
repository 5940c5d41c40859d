#pragma once
// The error-list window: one list box showing the program's error lines,
// newest first. Nothing in the running program shows it; it is there to be
// looked at while tracking a fault.

#include "platform/forms/Form.h"
#include "platform/forms/ListBox.h"

class Form13 : public korva::Form
{
    Q_OBJECT
public:
    static constexpr int Number = 13;

    Form13();

    korva::ListBox *List1;

protected:
    void onLoad() override;
    void onResize() override;

private:
    void insertLine(const QString &line);
};
