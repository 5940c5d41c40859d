#pragma once
// Form1: the main window. A magnifying toolbar that opens the other windows,
// five status icons, a three-page tab control (instrument panel, rated
// values and identity, six control buttons), the message line of the ten
// latest events, and the port search's progress panel. Measures in pixels.
// It may be closed and loaded again at any time while the controller runs.

#include "core/PortSearch.h"
#include "mainwindow/InstrumentPanel.h"
#include "mainwindow/StatusIcons.h"
#include "mainwindow/ToolbarDock.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/ControlArray.h"
#include "platform/forms/Form.h"
#include "platform/forms/Label.h"
#include "platform/forms/Line.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/SSTab.h"
#include "platform/forms/Timer.h"

#include <QHash>
#include <QImage>
#include <QPointF>
#include <QString>
#include <array>
#include <functional>
#include <memory>

class Form1 : public korva::Form, public StatusTexts
{
    Q_OBJECT
public:
    static constexpr int Number = 1;
    // The window's design client size, the reference of its layout.
    static constexpr int DesignWidth = 764;
    static constexpr int DesignHeight = 507;
    static constexpr int DesignTabHeight = 24;
    // The window each toolbar icon shows.
    static constexpr std::array<int, ToolbarDock::Icons> ToolbarForms{7, 14, 4, 6, 2, 3, 9, 5, 15, 16};

    Form1();
    ~Form1() override;

    // Repaints the status icons and the rated values and identity page.
    void ReNewStatus();
    // Records the reference layout (once per load).
    void InitLayout();
    // The message line: the ten lines of the message history oldest first,
    // the newest selected.
    void ShowMessageHistory();

    // The instrument panel's routines.
    qint16 ReNewBuffer();
    void ReNewBack();
    void PaintMain(qint16 DrawW, float FixMun, float LitPresent, qint16 penx, qint16 peny, qint16 PICMun);
    InstrumentPanel &panel() { return *m_panel; }

    // The port search's progress display on this window: Picture9 shown
    // with the caption in Label5 and the bar of Picture13 copied onto it at
    // (27, 27). Every step reaches the window through the registry (loading
    // it when needed).
    static PortSearch::Panel SearchPanel();

    // Toolbar animation state.
    ToolbarDock &toolbar() { return m_dock; }
    qint16 lastHoverButton() const { return LastHoverButton; }

    // Controls (public, as the other windows reach them).
    korva::ControlArray<korva::PictureBox> Picture1;   // toolbar icons
    korva::PictureBox *Picture6;                       // tooltip box
    korva::Label *Label7;
    korva::ControlArray<korva::PictureBox> BackPic;    // index 1: background
    korva::ControlArray<korva::PictureBox> Picture8;   // status icons
    korva::SSTab *SSTab1;
    korva::PictureBox *Picture11;                      // instrument panel
    korva::PictureBox *PictureOut;                     // its back buffer
    korva::ControlArray<korva::Label> Label1;          // index 0: measures captions
    korva::PictureBox *Picture4;                       // page 1
    korva::ControlArray<korva::Label> Label3;
    korva::ControlArray<korva::Label> Label4;
    korva::ControlArray<korva::Line> Line1;
    korva::PictureBox *PictureTab3;                    // page 2
    korva::ControlArray<korva::PictureBox> Picture7;   // 0-2 faces, 3-8 buttons
    korva::ControlArray<korva::Label> Label2;
    korva::ComboBox *Combo1;                           // message line
    korva::PictureBox *Picture9;                       // port-search panel
    korva::PictureBox *Picture13;                      // its bar picture
    korva::Label *Label5;
    korva::Timer *Timer1;
    korva::Timer *Timer2;
    korva::Timer *Timer4;

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void onLoad() override;
    void onActivate() override;
    void onResize() override;
    void onUnload(bool &cancel) override;

private:
    // The window is shown and not minimised.
    bool onScreen() const;
    void buildToolbar();
    void buildStatusIcons();
    void buildTabs();
    void buildPanelPage();
    void buildInformationPage();
    void buildButtonPage();
    void buildSearchPanel();
    void applyTexts();
    void loadPictures();

    void restToolbar();
    void Picture1_MouseMove(int index, float x, float y);
    void Picture1_MouseUp(int index);
    void Timer1_Timer();
    // The row magnified about the icon at `point` of the window, with its
    // tip; a point on no icon sends the row home. With a button held the
    // moves reach the icon pressed, wherever the pointer is.
    void hoverAt(QPointF point);
    // The icons grow and slide under a still pointer: the row and the tip
    // follow the icon under the pointer after every animation step.
    void followPointer();
    // The topmost icon at `point` of the window; -1 for none.
    int iconAt(QPointF point) const;
    void Picture8_MouseMove(int index, float x, float y);
    // Shows the tooltip box beside the pointer at (x, y) of `anchor`, with
    // the text `text` gives now and after every change of language.
    void showTip(std::function<QString()> text, const korva::Control &anchor, float x, float y);
    // The shown tip's text read again, and the box sized to it.
    void fitTip();
    void Picture7_MouseDown(int index);
    void Picture7_MouseMove(int index);
    // Acts on a left-button release inside the button (x, y in its pixels),
    // as every desktop button does: a release dragged off the button or
    // another mouse button only restores its face.
    void Picture7_MouseUp(int index, int button, float x, float y);
    void buttonAction(int index);
    // The port-search panel moved clear of the settings window, which comes
    // back in front of this window during the search it asked for (where
    // no window manager places it, over this window's top left corner).
    void placeSearchPanelInSight();
    void Picture9_MouseDown(float x, float y);
    void Picture9_MouseMove(int button, float x, float y);
    const QImage &statusPicture(const QString &name) const;

    ToolbarDock m_dock;
    std::unique_ptr<InstrumentPanel> m_panel;
    std::array<QImage, ToolbarDock::Icons> MenuPictures;
    QHash<QString, QImage> m_statusPictures;
    QImage m_backPicture;
    qint16 GrabX = 0;
    qint16 GrabY = 0;
    qint16 LastHoverButton = 0;
    std::function<QString()> m_tipText;   // of the tip last shown
    int m_tipIcon = -1;                   // the toolbar icon the tip names; -1 for none

    float LayoutWidth = 0;
    qint16 LayoutHeight = 0;
    float LayoutTabLeft = 0;
    float LayoutTabTop = 0;
    float LayoutComboLeft = 0;
    float LayoutComboWidth = 0;
    std::array<qint16, StatusIcons::Count> StatusCellLeft{};
    std::array<qint16, StatusIcons::Count> StatusCellTop{};
    std::array<qint16, StatusIcons::Count> StatusCellWidth{};
    std::array<qint16, StatusIcons::Count> StatusCellHeight{};
};
