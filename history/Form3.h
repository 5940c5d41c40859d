#pragma once
// Form3: the chart window. The readings of the chosen hours of one day,
// second by second, as six curves with the day's events as vertical lines;
// zoom buttons, panning, a zoom band, a readout that follows the pointer,
// and four floating panels (overview, calendar, hour list, legend) shown
// from a toolbar, snapping to each other and docking to the window's
// edges. Measures in pixels.

#include "history/ChartNavigation.h"
#include "history/ChartState.h"
#include "history/DayPicker.h"
#include "platform/db/DataControl.h"
#include "platform/forms/CheckBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/ControlArray.h"
#include "platform/forms/FloatingPanels.h"
#include "platform/forms/Form.h"
#include "platform/forms/Label.h"
#include "platform/forms/ListBox.h"
#include "platform/forms/PictureBox.h"

#include <QImage>
#include <QString>
#include <array>
#include <memory>

class Form3 : public korva::Form
{
    Q_OBJECT
public:
    static constexpr int Number = 3;
    static constexpr int DesignWidth = 635;
    static constexpr int DesignHeight = 462;
    // The panels by number: overview, calendar, hour list, legend.
    enum Panel { OverviewPanel = 0, CalendarPanel = 1, HourListPanel = 2, LegendPanel = 3 };

    Form3();
    ~Form3() override;

    // Loading (the callers draw afterwards).
    void LoadChartData();
    void linepsent(double Leftx, double Topy, double psent, korva::PictureBox *Topic, const QImage &Srcpic);

    // Drawing (the curves and events through chart::ChartPainter).
    void RedrawChart();
    void DrawOverview();
    void RefreshOverview();

    // Readout label.
    void Movlab(float InX, float InY, bool Showout, const QString &OutTxt, quint8 Index);

    // Panels and layout.
    void ShowOverview();
    void ShowCalendar();
    void ShowHourList();
    void ShowLegend();
    void ReWindow();
    korva::FloatingPanels &panels() { return m_panels; }

    // Handlers, public so that the window can be driven as the user would.
    void List1_Click();
    void Check1_Click(int Index);
    void Command1_Click();
    void Command2_Click();
    void Picture11_MouseDown(int Index);

    // The chart state.
    chart::ChartState State;
    std::array<bool, 7> ShowCurve{};
    chart::ChartMouse Mouse;
    QString PickedDay;

    // Controls.
    korva::PictureBox *Picture14;                       // toolbar strip
    korva::ControlArray<korva::PictureBox> Picture15;   // toolbar buttons
    korva::ControlArray<korva::Label> Label2;           // their captions
    korva::PictureBox *Picture1;                        // chart
    korva::PictureBox *Picture3;                        // its hidden buffer
    korva::Label *Label1;                               // readout
    korva::CommandButton *Command1;                     // zoom in
    korva::CommandButton *Command2;                     // zoom out
    korva::PictureBox *Picture5;                        // panel 0: overview
    korva::ControlArray<korva::PictureBox> Picture2;    // overview (0) and its buffer (1)
    korva::PictureBox *Picture9;                        // load progress frame
    korva::PictureBox *Picture6;                        // panel 1: calendar
    std::unique_ptr<DayPicker> Calendar;
    korva::PictureBox *Picture7;                        // panel 2: hour list
    korva::ListBox *List1;
    korva::PictureBox *Picture8;                        // panel 3: legend
    korva::PictureBox *Shape1;
    korva::ControlArray<korva::PictureBox> Shape2;
    korva::ControlArray<korva::CheckBox> Check1;
    korva::ControlArray<korva::PictureBox> Picture4;    // close boxes
    korva::DataControl *Data1;
    korva::DataControl *Data2;

protected:
    void onLoad() override;
    void onActivate() override;
    void onResize() override;
    void onUnload(bool &cancel) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void buildToolbar();
    void buildChart();
    void buildOverviewPanel();
    void buildCalendarPanel();
    void buildHourListPanel();
    void buildLegendPanel();
    korva::PictureBox *buildPanel(Panel k);
    // Shows a panel where it was last placed, in front of the others (the
    // calendar's place overlaps the hour list's), and keeps it inside.
    void showPanel(korva::PictureBox *panel);
    void applyTexts();
    void loadPictures();
    void moveLegendEntryUp(int hidden);
    void redrawAll();
    std::array<bool, 24> selectedHours() const;
    QSizeF chartSize() const;
    QSizeF inner() const { return QSizeF(ScaleWidth(), ScaleHeight()); }

    void Picture15_MouseDown(int Index);
    void Picture15_MouseUp(int Index);
    void Picture1_MouseDown(float X, float Y);
    void Picture1_MouseMove(int Button, float X, float Y);
    void Picture1_MouseUp(int Button, float X, float Y);
    void Picture2_MouseDown(int Button, float X, float Y);
    void Picture2_MouseMove(int Button, float X, float Y);
    void Picture2_MouseUp();

    // Design pictures.
    QImage Picture12;                   // toolbar strip
    std::array<QImage, 2> Picture16;    // toolbar button, normal and pressed
    QImage Picture10;                   // panel title bar
    QImage Picture13;                   // full progress bar
    QImage m_background;

    korva::FloatingPanels m_panels;
    // Hour-list changes made while a button is held on the list load once,
    // when it is released.
    bool m_listHeld = false;
    bool m_listClickPending = false;
};
