#pragma once
// Form4: the scheduler window. It shows one month of scheduled actions and
// lets the user add, change and delete them. Its public methods also serve
// the controller and the web server, which reach them through the window
// registry and so load the window hidden when it is not loaded:
// reloadmon (the shown month's lists), ReNewTodayEvent (the chosen day),
// ReNewRunTodayEvent (today's list, which the controller rebuilds through
// RunToday.h without the window when the window is not loaded), addschdeule
// and Getfirstday. The expansion itself is ScheduleExpansion.h; this class
// reads the rows, keeps the window's lists and reports as the window does.
//
// The window's parts: the month view (MonthGrid) with its hover pop-up
// (ActionTip), and three floating panels that snap to each other and to the
// window's edges (FloatingPanels): the day detail (DayPanel, panel 0), the
// action editor (EditorPanel, panel 1) and the delete choices (DeletePanel,
// panel 2). The window measures in twips; it rescales the month view from
// its design size, the panels keep theirs.
//
// A click on a day selects it (year, month and day as its panel's title
// shows them): the editor and the delete choices write for that day, also
// after the month shown has changed. A change that the table refuses or
// cannot take is reported in a message box and leaves its panel open.

#include "scheduler/ActionTip.h"
#include "scheduler/DayPanel.h"
#include "scheduler/DeletePanel.h"
#include "scheduler/EditorPanel.h"
#include "scheduler/MonthCalendar.h"
#include "scheduler/MonthGrid.h"
#include "scheduler/ScheduleDay.h"
#include "scheduler/ScheduleStore.h"
#include "platform/forms/DesignLayout.h"
#include "platform/forms/FloatingPanels.h"
#include "platform/forms/Form.h"

#include <QDate>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>

class Form4 : public korva::Form
{
    Q_OBJECT
public:
    static constexpr int Number = 4;
    // The design client size, and the reference size the layout scales from.
    static constexpr int DesignWidth = 11115;
    static constexpr int DesignHeight = 8445;
    static constexpr int ReferenceHeight = 8400;
    static inline const QColor TodayColour{255, 192, 192};
    static inline const QColor SelectedColour{111, 127, 255};
    // Panel numbers.
    enum Panel { DayDetail = 0, Editor = 1, DeleteChoice = 2 };

    Form4();

    // The month shown.
    qint16 ShowYear = 0;
    qint16 ShowMonth = 0;
    // The shown month's lists, index = day - 1.
    schedule::MonthLists MonthSchedule;
    // Days of months 1-12 of the year last given to Getfirstday.
    schedule::MonthLengths MonthLength{};
    // The schedule table of Event.db, pointed at by the window's load.
    schedule::ScheduleStore Store;

    // The day last clicked: its cell, year, month, day and weekday
    // (0 Sunday), and the cell that showed today at the last click that
    // found it.
    qint16 SelCell = 0;
    qint16 SelYear = 0;
    qint16 SelMonth = 0;
    qint16 SelDay = 0;
    qint16 SelWeekday = 0;
    qint16 TodayCell = 0;

    // The editor: OK changes the row loaded by Edit (true) or adds one.
    bool EditMode = false;
    QString EditDate;
    QString EditTime;    // set by OK only
    QString EditEvent;
    QString EditRept;
    QString EditNote;
    QString OldNote;
    qint32 EditMunber = 0;
    // The question of the delete choices: the repeating row it was asked
    // for, that row's time and the day it was asked on (invalid while no
    // question is open). A choice acts on them whatever happens in the
    // window meanwhile.
    qint32 DelMunber = 0;
    QString DelTime;
    QDate DelDay;

    // Expands the shown month into MonthSchedule (a month of 0 or less
    // expands the rows read last), then fills TodayEvent for today. A list
    // past 100 entries shows "DATA EVENT ERROR" and ends the expansion.
    void reloadmon();
    // Fills TodayEvent for the day. Past 100 due rows the main window's
    // message line (the error list while it is not loaded) gets the line
    // "Load todayschedule error! more then 100 event!".
    void ReNewTodayEvent(qint16 Inyear, qint16 Inmonth, qint16 Inday);
    // Fills RunTodayEvent for the day and records the day in RunTodayDate.
    // Past 100 due entries the list keeps the first 100 and the cut goes to
    // the error list. False (with an error line, RunTodayEvent empty and
    // RunTodayDate invalid) when the rows cannot be read.
    bool ReNewRunTodayEvent(qint16 Inyear, qint16 Inmonth, qint16 Inday);
    // The weekday of the first of the month (0 Sunday to 6 Saturday); fills
    // MonthLength for the year.
    qint16 Getfirstday(qint16 year, qint16 monthin);
    // Appends a row under the next number. A refused row is not written:
    // false with the reason.
    bool addschdeule(const QString &InDate, const QString &InTime, const QString &inevent, const QString &Inrept,
                     const QString &innote, QString *error = nullptr);

    // Rebuilds the month view: the month's lists, every cell white, the
    // days in their cells with their icons, the title.
    void renewdatetable(qint16 year, qint16 monthin);
    // Repaints the numbers and icons of the cells that hold a day, keeping
    // their colours.
    void reNewTable();

    // A click on cell Index: today's and the selected cell's colours, the
    // cells repainted, the day listed in the day panel, which is shown and
    // kept inside the window. Nothing for a cell without a day.
    void Picture1_Click(int Index);
    // The pointer at (x, y) pixels over cell Index: the hover pop-up.
    void Picture1_MouseMove(int Index, float x, float y);

    // The editor's and the delete choices' buttons.
    void Command3_Click();   // New
    void Command4_Click();   // Edit
    void Command1_Click();   // OK
    void Command2_Click();   // Cancel
    void Command5_Click();   // Delete
    void Command6_Click(int Index);
    // Closes the delete choices without a change.
    void CancelChoice_Click();

    // Keeps the panels inside the window and on their docked edges.
    void ReWindow();
    // Records the design places the month view scales from.
    void Resizeinit();

    // Parts of the window.
    MonthGrid Month;
    ActionTip Tip;
    korva::ControlArray<korva::PictureBox> Picture5;   // title bars: 0 day, 1 delete choice, 2 editor
    korva::ControlArray<korva::PictureBox> Picture4;   // close boxes: 0 day, 2 editor
    DayPanel Day;
    EditorPanel Edit;
    DeletePanel Choices;
    korva::FloatingPanels panels;
    // The title bars' texture.
    QImage TitleTexture;

protected:
    void onLoad() override;
    void onActivate() override;
    void onResize() override;
    void onUnload(bool &cancel) override;

private:
    void applyTexts();
    void wirePanels();
    void Combo1_Click();
    void Combo2_Click();
    // The selected day, and as a row's date, "2024/3/15".
    QDate selectedDay() const;
    QString selectedDate() const;
    // The row of the day panel's current grid row, as the table holds it
    // now; nothing on the title row or for a row gone from the table, whose
    // day is then read again.
    std::optional<schedule::ScheduleRow> currentRow();
    // After a change made on `day`: the month shown read again and its
    // cells repainted, `day` selected and listed afresh in the day panel
    // (clicked when its month is shown), today's run list rebuilt.
    void afterChange(const QDate &day);
    // The delete choices shown, the rest of the window held until they
    // close; and closed, the window let go.
    void openChoices();
    void closeChoices();
    // A failed change: the message, the reason to the error list.
    void reportFailure(const QString &error);
    bool writeEdit(QString *error);
    QSizeF inner() const;

    // The rows of the last month query.
    QList<schedule::ScheduleRow> m_monthRows;
    // The controls held while the delete choices are open.
    QList<QPointer<QWidget>> m_held;
    korva::DesignLayout m_layout;
};
