#pragma once
// The scheduler window on a real Event.db in a program folder with the
// painted pictures and the installed language table (English), the clock
// at Friday 15 March 2024 07:00, the UPS's delay 1 minute, and a recorder
// answering every message box.

#include "ScheduleFixture.h"

#include "scheduler/Form4.h"
#include "platform/MsgBox.h"

#include <QPoint>

class SchedulerWindowFixture : public ScheduleFixture
{
public:
    // The cell that shows day d of the month shown, -1 for none.
    static int cellOf(const Form4 &window, int d);
    // The action kinds (0-7) whose icons the cell shows: a place shows kind
    // k when it holds the icon's top-left 31 x 31 pixels scaled to the
    // place, and is empty when it is all in the cell's back colour;
    // anything else fails the test.
    static QList<int> iconsShown(const Form4 &window, int cell);
    // The day panel's rows after the title row, "munber|time|action|rept|note".
    static QStringList listedRows(const Form4 &window);

    // The user's hand: a click on a cell, a pointer move to a point of a
    // cell's drawing area, a click on a control, a choice in a list, keys
    // typed into a box after a click on its first character.
    static void click(Form4 &window, int cell);
    static void hover(Form4 &window, int cell, QPoint at);
    static void clickOn(QWidget *control);
    static void choose(korva::ComboBox *list, int index);
    static void typeTime(korva::TextBox *box, const QString &digits);

    // One once-only row of each action kind T L C S R0089 A B0120 M on
    // `date` ("2024-03-07") at 10:00, numbered from `first`.
    static QList<schedule::ScheduleRow> everyKindOn(const QString &date, int first);
    // The texts of a language (0 English, 1 Traditional, 2 Simplified).
    static void loadLanguage(qint16 index);

protected:
    void SetUp() override;
    void TearDown() override;

    // The window loaded and shown at its design size (activated once).
    Form4 &openScheduler();

    QString path(const QString &relative) const { return folder.path() + QLatin1Char('/') + relative; }

    korva::MsgBoxRecorder boxes;
};
