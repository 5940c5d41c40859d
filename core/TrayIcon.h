#pragma once
// The tray icon of the monitor: added by the controller's one-second timer
// until a tray accepts it, its picture and tip following the UPS state
// code, removed by the orderly end. The icon itself is behind TrayBackend
// so that a desktop without a tray (and tests) can stand in.

#include <QIcon>
#include <QObject>
#include <QString>
#include <QSystemTrayIcon>
#include <functional>
#include <memory>

class QMenu;

// What the tray offers: add an icon (refused while no tray exists),
// change it, remove it, and the user's activations.
class TrayBackend : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool add(const QIcon &icon, const QString &tip) = 0;
    virtual void modify(const QIcon &icon, const QString &tip) = 0;
    virtual void remove() = 0;
    // Whether a tray is there now to take an icon (taken so where the
    // backend cannot tell).
    virtual bool trayExists() const { return true; }

signals:
    void activated(QSystemTrayIcon::ActivationReason reason);
};

// The desktop's notification area through QSystemTrayIcon, with the tray
// menu as its context menu.
class SystemTrayBackend : public TrayBackend
{
    Q_OBJECT
public:
    // Whether a tray can ever appear on this platform: on a desktop it may
    // come later (a panel started after the monitor), never without a
    // display (offscreen: the service, a console log-in).
    static bool canAppear();

    explicit SystemTrayBackend(QMenu *menu, QObject *parent = nullptr);
    bool add(const QIcon &icon, const QString &tip) override;
    void modify(const QIcon &icon, const QString &tip) override;
    void remove() override;
    bool trayExists() const override;

private:
    QSystemTrayIcon m_icon;
};

// The tray state of the program (TrayID, TrayIco) and the calls that add,
// change and remove the icon. One for the whole run; the controller's
// Timer1 adds the icon, the status evaluation changes it (ReNewIco), the
// orderly end removes it.
class TrayIcon : public QObject
{
    Q_OBJECT
public:
    static constexpr int MaxTipLength = 63;

    static TrayIcon &instance();

    // The tray to use; the controller installs the desktop's when none was
    // installed before (tests install their own).
    void setBackend(std::unique_ptr<TrayBackend> backend);
    bool hasBackend() const { return m_backend != nullptr; }

    // A desktop (someone to see windows) on which no tray is there to take
    // the icon: the main window is then the only way to the monitor.
    bool desktopWithoutTray() const;
    // A desktop on which the icon is not in a tray (none there, or not
    // added yet): closing the main window would leave no way back to the
    // monitor but a second start, and none to its end.
    bool desktopWithoutIcon() const;

    // The program's name in the tip, and the state texts after it.
    void setAppName(const QString &name) { m_appName = name; }
    void setStateText(std::function<QString(int)> stateText) { m_stateText = std::move(stateText); }

    // Loads TrayIco from a picture of the program folder ("\Image\ico1.ico").
    // Throws std::runtime_error when the file is missing or unreadable.
    void loadPicture(const QString &relative);

    // Adds the icon; 1 when the tray took it, else 0.
    qint32 AddIcon(const QIcon &icon, const QString &tip);
    void ModifyIcon(qint32 id, const QIcon &icon, const QString &tip);
    void DeleteIcon(qint32 id);

    // The picture and tip of state code n; before the icon exists only the
    // picture the icon will get changes, and without a tray to add it to
    // nothing changes. A missing picture file keeps the previous one.
    void ReNewIco(qint16 state);

    // "Korva(<state text>)", at most 63 characters.
    QString tipFor(int state) const;

    qint32 TrayID = 0;
    QIcon TrayIco;

signals:
    // Left double click, or the single activation of trays that send no
    // double click: the main window is to be shown with the focus.
    void showRequested();

private:
    TrayIcon() = default;

    std::unique_ptr<TrayBackend> m_backend;
    QString m_appName;
    std::function<QString(int)> m_stateText;
};
