#include "web/WebSever.h"

#include "core/CoreTexts.h"
#include "core/DataCenterEvents.h"
#include "core/Settings.h"
#include "core/UserNotice.h"
#include "platform/Clock.h"
#include "platform/DateText.h"
#include "platform/LocalAddress.h"
#include "platform/VbRuntime.h"
#include "platform/forms/FormRegistry.h"
#include "web/ControlKeys.h"
#include "web/Form8.h"
#include "web/WebLogin.h"

#include <QRandomGenerator>
#include <exception>

namespace WebSever {

namespace {

// The ports a start accepts; any other WebPort fails as a taken port does.
constexpr int FirstPort = 1;
constexpr int LastPort = 32767;

} // namespace

QString MakeRandomKey()
{
    static const QString table = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
    QString key;
    key.reserve(31);
    for (int i = 0; i < 31; ++i) {
        const double r = QRandomGenerator::system()->generateDouble();
        key += table[korva::vb::CInt(r * 61)];
    }
    return key;
}

void StartWebServer()
{
    SocketCount = 0;
    PrevSessionKey = MakeRandomKey();
    SessionKey = MakeRandomKey();
    LastLoginIP.clear();
    WebLogin::forgetEndedSessions();
    ControlKeys::clear();
    const int port = DataCenter::settings().WebPort;
    const QString now = korva::generalDateText(korva::Clock::now());
    QString error = QStringLiteral("port %1 is outside %2-%3").arg(port).arg(FirstPort).arg(LastPort);
    bool portInUse = false;
    try {
        DefaultPage = QStringLiteral("login.htm");
        Form8 &server = korva::form<Form8>();
        const bool inRange = port >= FirstPort && port <= LastPort;
        if (inRange && server.listen(port, &error)) {
            const QString address = korva::localIPv4() + QLatin1Char(':') + QString::number(port) + QStringLiteral("/index.htm");
            ServerURL = QStringLiteral("http://") + address;
            // The message line's entry carries the time twice; standard
            // error has a time of its own.
            const QString url = QStringLiteral("HTTP URL : ") + QStringLiteral(" http://") + address;
            DataCenter::AddRecentEvent(now + url, url);
            WebLogin::reportUnusablePasswords();
            return;
        }
        portInUse = inRange && server.portInUse();
    } catch (const std::exception &e) {
        error = QString::fromLocal8Bit(e.what());
    }
    ServerURL.clear();
    // A notice: the line stays in sight past the program start and the
    // link. It says why in the user's language: another program holds the
    // port, or the system's reason.
    const QString line = QStringLiteral("web server: cannot listen on port %1: %2").arg(port).arg(error);
    UserNotice::tell(line, DataCenter::NoticeText(portInUse ? DataCenter::WebPortInUseRow : DataCenter::WebNotStartedRow,
                                                  line, portInUse ? QString::number(port) : error));
}

void StopWebServer()
{
    // A server window never loaded has nothing open: the orderly end does
    // not build it only to close nothing.
    if (auto *server = dynamic_cast<Form8 *>(korva::forms().loadedForm(Form8::Number)))
        server->closeAll();
    SocketCount = 0;
    ServerURL.clear();   // nothing serves any more (an alert mail links to no server)
}

} // namespace WebSever
