#include "web/WebSever.h"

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
    try {
        DefaultPage = QStringLiteral("login.htm");
        if (port >= FirstPort && port <= LastPort && korva::form<Form8>().listen(port, &error)) {
            const QString address = korva::localIPv4() + QLatin1Char(':') + QString::number(port) + QStringLiteral("/index.htm");
            ServerURL = QStringLiteral("http://") + address;
            DataCenter::AddRecentEvent(now + QStringLiteral("HTTP URL : ") + QStringLiteral(" http://") + address);
            WebLogin::reportUnusablePasswords();
            return;
        }
    } catch (const std::exception &e) {
        error = QString::fromLocal8Bit(e.what());
    }
    ServerURL.clear();
    // A notice: the line stays in sight past the program start and the link.
    UserNotice::tell(QStringLiteral("web server: cannot listen: ") + error,
                     now + QStringLiteral("HTTP Fail ,  Port") + QString::number(port) + QStringLiteral("Error"));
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
