#pragma once
// Form14, the settings window: the UPS port and its search, the web
// server's switch, port and two passwords, the shutdown delays, the
// auto-save switch, the shutdown times after a power failure and on battery
// low with their switches, the event pop-up switch, the start mode and the
// temperature unit. A column of fifteen rows scrolls under a scroll bar
// above the OK bar. Nothing is written back before OK, which checks every
// box first and only then stores, switches the port and saves.

#include "platform/forms/CheckBox.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/ControlArray.h"
#include "platform/forms/Form.h"
#include "platform/forms/Label.h"
#include "platform/forms/OptionButton.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/TextBox.h"
#include "platform/forms/VScrollBar.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <array>
#include <optional>

class Form14 : public korva::Form
{
    Q_OBJECT
public:
    static constexpr int Number = 14;
    static constexpr int RowCount = 15;
    // What the password boxes show; left as it is, the password stays.
    static inline const QString PasswordShown = QStringLiteral("**********");
    static inline const QString UsbItem = QStringLiteral("USB");

    Form14();

    // Adds "COM<n>" to the port box for every serial port; returns "".
    QString FundComOnRegistry();

    // The window's branch of the language routine.
    void applyTexts();

    // Search and OK are disabled, and look it, while a port search runs
    // (any window's, or the first start's); an open window looks again
    // until it has ended.
    void watchSearch();
    // A search started by a settings window has ended: the window that is
    // open now shows its result (and the link switches to the port found).
    void searchEnded(qint16 port);

    korva::ControlArray<korva::PictureBox> Picture12;   // the rows
    korva::ControlArray<korva::Label> Label1;
    korva::ComboBox *Combo1;                            // port
    korva::ControlArray<korva::PictureBox> Picture1;    // 0: the search button
    korva::Label *Label2;                               // its caption
    korva::CheckBox *Check1;                            // web server on
    korva::TextBox *Text1;                              // web port
    korva::ControlArray<korva::TextBox> Text2;          // passwords 0-3, times 4-9
    korva::CheckBox *Check2;                            // auto-save
    korva::ControlArray<korva::CheckBox> Check3;        // shutdown-time switches
    korva::CheckBox *Check4;                            // event pop-up
    korva::OptionButton *Option1;                       // Celsius
    korva::OptionButton *Option2;                       // Fahrenheit
    korva::VScrollBar *VScroll1;
    korva::PictureBox *Picture7;                        // the OK bar
    korva::PictureBox *Picture6;                        // the OK button
    korva::Label *Label3;                               // its caption

    // Each row's Top after loading, in pixels.
    std::array<qint16, RowCount> RowTop{};
    // The window's width when it loaded, twips.
    qint16 FormWidth = 0;
    // The network switch or the web port was touched since loading.
    bool WebChanged = false;

protected:
    void onLoad() override;
    void onResize() override;
    void onUnload(bool &cancel) override;
    // The wheel scrolls the rows, a row a notch, over the port box and the
    // scroll bar too; the port box therefore never changes its port under a
    // wheel meant for the list.
    void wheelEvent(QWheelEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A refused OK: the message, and the box it is about, which is scrolled
    // into view and gets the focus before (focusFirst) or after the message;
    // the web port's box leaves the focus where it is.
    struct Refusal {
        QString message;
        QWidget *box = nullptr;
        bool focusFirst = false;
        bool takesFocus = true;
    };

    void buildRows();
    void buildBoxes();
    void scrollByWheel(const QWheelEvent &event);
    void fillBoxes();
    void placeRows();
    void showPort(qint16 port);
    // A picture button usable or not: its released face and white caption,
    // or the face in grey and a dimmed caption.
    static void showUsable(korva::PictureBox &button, korva::Label &caption, const QImage &face, int sourceWidth,
                           bool usable);

    void Text1_KeyPress(int &KeyAscii);
    void Text1_Change();
    void Text2_KeyPress(int Index, int &KeyAscii);
    void Text2_Change(int Index);
    void Picture1_MouseDown(int Index);
    void Picture1_MouseUp(int Index);
    void Picture6_Click();

    // The first check of OK that fails, in the order of the checks. A rule
    // about a shutdown time holds while its switch is on; every time must
    // be one the core carries out.
    std::optional<Refusal> firstRefusal() const;
    // The two delays always; a shutdown time while its switch is on.
    bool timeInUse(int box) const;
    void tell(const Refusal &refusal);
    // Scrolls the rows so that the row holding `box` stands whole above
    // the OK bar, as far as the scroll bar reaches.
    void scrollIntoView(const QWidget &box);
    // The ports OK takes: the port box's items, and the port the link
    // stands on when the box has no item for it.
    QStringList offeredPorts() const;
    void storeBoxes();

    // Set while loading puts the settings into the boxes: a stored value is
    // shown whole; only typed input is cut to the boxes' lengths.
    bool m_filling = false;
    QImage m_rowStrip;
    QImage m_searchFaces[2];   // released, pressed
    QImage m_okFace;
};
