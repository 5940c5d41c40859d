/*
 * Puts the monitor's icon in the tray through a replaceable backend. TrayIcon keeps the picture
 * and the id and forwards add, modify and remove to the backend, doing nothing when none is set.
 * SystemTrayBackend carries these out with a QSystemTrayIcon. readIcon throws when a picture
 * cannot be read; loadPicture passes that on and ReNewIco swallows it. Activations arrive through
 * the backend's activated signal and become showRequested.
 */
#include "core/TrayIcon.h"

#include "platform/MsgBox.h"
#include "platform/ProgramFolder.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QMenu>
#include <QPixmap>
#include <stdexcept>

namespace {

// Reads through QImageReader so that a failure carries the reader's error text in the exception.
QIcon readIcon(const QString &relative)
{
    const QString path = korva::ProgramFolder::resolve(relative);
    QImageReader reader(path);
    const QImage image = reader.read();
    if (image.isNull())
        throw std::runtime_error((path + QStringLiteral(": ") + reader.errorString()).toStdString());
    return QIcon(QPixmap::fromImage(image));
}

} // namespace

bool SystemTrayBackend::canAppear()
{
    const QString platform = QGuiApplication::platformName();
    // The prefix test also accepts Wayland variants such as "wayland-egl". Any other platform,
    // offscreen included, gives false.
    return platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland"));
}

SystemTrayBackend::SystemTrayBackend(QMenu *menu, QObject *parent) : TrayBackend(parent)
{
    m_icon.setContextMenu(menu);
    connect(&m_icon, &QSystemTrayIcon::activated, this, &TrayBackend::activated);
}

bool SystemTrayBackend::add(const QIcon &icon, const QString &tip)
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return false;
    m_icon.setIcon(icon);
    m_icon.setToolTip(tip);
    m_icon.show();
    // Reports whether the icon is actually shown after show(), which decides the id AddIcon
    // returns.
    return m_icon.isVisible();
}

void SystemTrayBackend::modify(const QIcon &icon, const QString &tip)
{
    m_icon.setIcon(icon);
    m_icon.setToolTip(tip);
}

void SystemTrayBackend::remove()
{
    m_icon.hide();
}

bool SystemTrayBackend::trayExists() const
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

TrayIcon &TrayIcon::instance()
{
    static TrayIcon *tray = new TrayIcon; // lives to the end of the process
    return *tray;
}

void TrayIcon::setBackend(std::unique_ptr<TrayBackend> backend)
{
    m_backend = std::move(backend);
    if (m_backend) {
        // Both Trigger and DoubleClick show the window; other reasons, such as the context menu,
        // are ignored.
        connect(m_backend.get(), &TrayBackend::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
            if (r == QSystemTrayIcon::DoubleClick || r == QSystemTrayIcon::Trigger)
                emit showRequested();
        });
    }
}

bool TrayIcon::desktopWithoutTray() const
{
    return !korva::isHeadless() && !(m_backend && m_backend->trayExists());
}

bool TrayIcon::desktopWithoutIcon() const
{
    return !korva::isHeadless() && TrayID == 0;
}

void TrayIcon::loadPicture(const QString &relative)
{
    TrayIco = readIcon(relative);
}

qint32 TrayIcon::AddIcon(const QIcon &icon, const QString &tip)
{
    // 1 is the only id ever handed out, and ModifyIcon and DeleteIcon ignore the id they are
    // given.
    return m_backend && m_backend->add(icon, tip) ? 1 : 0;
}

void TrayIcon::ModifyIcon(qint32, const QIcon &icon, const QString &tip)
{
    if (m_backend)
        m_backend->modify(icon, tip);
}

void TrayIcon::DeleteIcon(qint32)
{
    if (m_backend)
        m_backend->remove();
}

void TrayIcon::ReNewIco(qint16 state)
{
    if (!m_backend)
        return;
    try {
        TrayIco = readIcon(QStringLiteral("\\Image\\Ico%1.ico").arg(state));
    } catch (const std::runtime_error &) {
        // Keep the previous picture.
    }
    // With TrayID 0 the icon is not in a tray, so only TrayIco changes and the next AddIcon uses
    // it.
    if (TrayID != 0)
        ModifyIcon(TrayID, TrayIco, tipFor(state));
}

QString TrayIcon::tipFor(int state) const
{
    const QString stateText = m_stateText ? m_stateText(state) : QString();
    // For example, name Korva and state text Online give "Korva(Online)". Anything past 63
    // characters, the closing parenthesis included, is cut.
    return (m_appName + QLatin1Char('(') + stateText + QLatin1Char(')')).left(MaxTipLength);
}
