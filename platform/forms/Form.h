#pragma once

// The program's windows.
//
// A window is a class derived from Form with a fixed number (1-17). Its
// constructor builds the controls from the window's table of controls, with
// positions in the window's unit (twips unless the window measures in
// pixels); Load, Activate, Resize and Unload are virtual functions. Controls
// report their events through the handler members they carry (onClick,
// onMouseDown, ...), each run guarded: an exception that escapes a handler
// goes to the error list and the program goes on.
//
//   class Form5 : public korva::Form
//   {
//   public:
//       static constexpr int Number = 5;
//       Form5() : Form(Number)
//       {
//           Move(0, 0, 12270, 8445);                     // window, twips
//           for (int i = 0; i < 6; ++i) {
//               auto *l = Label1.add(new korva::Label(this, "Label1", i));
//               l->Move(120, 1200 + 480 * i, 2415, 300);
//               l->setAlignment(korva::Label::Center);
//               l->setTransparent(true);
//           }
//           Command2 = new korva::CommandButton(this, "Command2");
//           Command2->Move(10560, 8520, 1455, 495);
//           Command2->onClick = [this] { save(); Unload(); };
//           Timer1 = new korva::Timer(this, "Timer1", 1000);
//           Timer1->onTimer = [this] { tick(); };
//       }
//   protected:
//       void onLoad() override { korva::forms().setFormOpen(5, true); }
//       void onActivate() override { fillFromSettings(); }
//       void onResize() override { layOut(ScaleWidth(), ScaleHeight()); }
//       void onUnload(bool &cancel) override { korva::forms().setFormOpen(5, false); }
//   private:
//       korva::ControlArray<korva::Label> Label1;
//       korva::CommandButton *Command2;
//       korva::Timer *Timer1;
//   };
//
// Reach a window only through the registry, never through a pointer kept
// across anything that processes events (a wait, a message box):
//
//   korva::form<Form5>().mailto(...);   // loads window 5 hidden if needed
//   korva::forms().form(14).Show();     // by number, no link to its library
//   korva::forms().registerForm<Form5>();   // once at start-up, for the above
//
// A window measuring in pixels passes ScaleMode::Pixels (Form(1,
// korva::ScaleMode::Pixels)) and sizes its inner area with setClientSize;
// its controls, picture boxes and their drawing then use pixels. Frames and
// tab pages measure in twips unless told otherwise.
//
// Window numbers and FormOpen live in FormRegistry.h; controls in their own
// headers (PictureBox, Label, Timer, TextBox, ComboBox, ListBox, CheckBox,
// OptionButton, CommandButton, Frame, SSTab, FlexGrid, DBGrid, Line); the
// floating panels' rules in PanelSnap.h and FloatingPanels.h; mouse and
// key codes in MouseEvents.h and KeyCodes.h; LoadPicture in LoadPicture.h;
// ControlArray in ControlArray.h; resumeNext for "go on after a failing
// step" in EventGuard.h; the application set-up in Application.h.

#include "platform/forms/Container.h"
#include "platform/forms/MouseEvents.h"

#include <QWidget>

namespace korva {

enum class BorderStyle {
    None = 0,
    FixedSingle = 1,
    Sizable = 2,
    FixedDialog = 3,
    FixedToolWindow = 4,
    SizableToolWindow = 5,
};

enum class FormState { Normal = 0, Minimized = 1, Maximized = 2 };

class Form : public QWidget, public Container, public MouseEvents
{
    Q_OBJECT
public:
    // The window starts hidden and not loaded; the registry (or the first
    // Show) runs its Load.
    explicit Form(int number, ScaleMode mode = ScaleMode::Twips);
    ~Form() override;

    int number() const { return m_number; }
    bool isLoaded() const { return m_loaded; }

    // Loads the window if needed, shows it non-modal and makes it the active
    // window; Activate runs when it was not the active window already.
    void Show();
    void Hide();
    // Runs Unload; unless cancelled the window is hidden, its timers stop,
    // the registry forgets it and it is deleted once control returns to the
    // event loop. The next touch builds a fresh window. False when cancelled.
    bool Unload();
    void Refresh();

    QString Caption() const { return windowTitle(); }
    void setCaption(const QString &caption) { setWindowTitle(caption); }

    // Outer size and place in twips (the frame included when the window
    // system reports one).
    double Left() const;
    double Top() const;
    double Width() const;
    double Height() const;
    void setLeft(double twips);
    void setTop(double twips);
    void setWidth(double twips);
    void setHeight(double twips);
    void Move(double left, double top);
    void Move(double left, double top, double width, double height);
    // Inner size in the window's own unit (ScaleWidth/ScaleHeight read it).
    void setClientSize(double width, double height);

    void setBackColor(const QColor &color);
    QColor BackColor() const;

    BorderStyle borderStyle() const { return m_border; }
    void setBorderStyle(BorderStyle style);
    void setShowInTaskbar(bool show);
    void setTopmost(bool topmost);
    void setMinButton(bool on);
    void setMaxButton(bool on);
    void setControlBox(bool on);
    void setIcon(const QImage &icon);

    FormState state() const;
    void setState(FormState state);

    QWidget *childHost() override { return this; }

protected:
    // Runs once before the window is first shown or touched.
    virtual void onLoad() {}
    // Runs when the window is shown and whenever the active window moves to
    // it from another window of this program (not from a message box or
    // another program).
    virtual void onActivate() {}
    // Runs at the first show and at every size change after Load.
    virtual void onResize() {}
    // Set cancel to keep the window loaded.
    virtual void onUnload(bool &cancel) { Q_UNUSED(cancel); }

    QSize innerPixelSize() const override { return size(); }
    QPointF eventUnits(QPointF pixels) const override;

    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    friend class FormRegistry;
    friend class ActivationTracker;

    void ensureLoaded();
    void runActivate();
    void applyWindowFlags();
    QSize frameExtra() const;
    void applyClientSize(QSize size);

    int m_number;
    bool m_loaded = false;
    bool m_unloading = false;
    BorderStyle m_border = BorderStyle::Sizable;
    bool m_inTaskbar = true;
    bool m_topmost = false;
    bool m_minButton = true;
    bool m_maxButton = true;
    bool m_controlBox = true;
};

} // namespace korva
