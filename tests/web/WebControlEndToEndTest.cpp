// The remote control of the real monitor against the UPS simulator, over
// HTTP as a browser posts it: commands given while the UPS is silent, and a
// computer shutdown given from the web while the battery is low for a while
// on mains.

#include "WebMonitor.h"

#include "web/MD5BAS.h"

#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <gtest/gtest.h>

using korva::testing::TestProgram;
using korva::testing::UpsSimProcess;
using namespace webtest;

namespace {

// A logged-in browser without the browser: the session's cookie on every
// request, the control page's key for the shutdowns.
class WebClient
{
public:
    explicit WebClient(int port) : m_base(QStringLiteral("http://127.0.0.1:%1").arg(port)) {}

    QString get(const QString &path) { return finish(m_net.get(request(path))); }

    // Posts one command of the control page ("T1=" and the text) and gives
    // the page that answers it.
    QString command(const QString &text)
    {
        QNetworkRequest r = request(QStringLiteral("/controlmain.htm"));
        r.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
        return finish(m_net.post(r, "T1=" + text.toLatin1()));
    }

    // A shutdown command with the hash of the control password and the key
    // of a control page served just before.
    QString shutdown(const QString &letter)
    {
        const QString key = valueOf(get(QStringLiteral("/controlmain.htm")), QStringLiteral("control-key"));
        return command(letter + QLatin1Char('+') + MD5BAS::MD5Hex(MD5BAS::MD5Hex(BrowserControlPassword) + key));
    }

    bool logIn()
    {
        const QString key = valueOf(get(QStringLiteral("/login.htm")), QStringLiteral("key"));
        m_cookie = sessionCookie(key);
        return get(QStringLiteral("/index.htm")).contains(QStringLiteral("id=\"state\""));
    }

private:
    static QString valueOf(const QString &page, const QString &id)
    {
        const QRegularExpression input(QStringLiteral("id=\"%1\" value=\"([^\"]*)\"").arg(id));
        return input.match(page).captured(1);
    }

    QNetworkRequest request(const QString &path) const
    {
        QNetworkRequest r(QUrl(m_base + path));
        if (!m_cookie.isEmpty())
            r.setRawHeader("Cookie", m_cookie.toLatin1());
        return r;
    }

    static QString finish(QNetworkReply *reply)
    {
        if (!reply->isFinished()) {
            QEventLoop loop;
            QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
            loop.exec();
        }
        reply->deleteLater();
        return QString::fromUtf8(reply->readAll());
    }

    QNetworkAccessManager m_net;
    QString m_base;
    QString m_cookie;
};

// A text of the web pages (data/web/strings.tsv) in language 0, 1 or 2.
QString pageText(const char *key, int language)
{
    QFile strings(QStringLiteral(KORVA_SOURCE_DIR "/data/web/strings.tsv"));
    if (!strings.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : strings.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.value(0) == key)
            return QString::fromUtf8(fields.value(1 + language));
    }
    return {};
}

// The answer a control page gives: the code it shows, and its line's text.
struct Answer {
    QString code;
    QString text;
};

Answer answerOf(const QString &page)
{
    const QString code = QRegularExpression(QStringLiteral("data-answer=\"([^\"]*)\"")).match(page).captured(1);
    const QRegularExpression line(QStringLiteral("data-code=\"%1\" hidden>([^<]*)</p>").arg(code));
    return {code, line.match(page).captured(1)};
}

struct Monitor {
    UpsSimProcess ups;
    TestProgram program;
    QProcess process;
    int port = 0;

    bool start(int language, QByteArray *why)
    {
        if (!ups.start()) {
            *why = ups.errorText().toUtf8();
            return false;
        }
        return startWebMonitor(language, ups, program, process, &port, why);
    }
    void control(const char *command) { ASSERT_EQ(ups.control(QLatin1String(command)), QStringLiteral("ok")) << command; }
    int count(int event) const { return int(program.eventTypes().count(event)); }
    ~Monitor() { TestProgram::terminate(process); }
};

} // namespace

// With the UPS silent ("Not connected" on the status page), every command
// for it is answered, in the page's language, as not sent, and none reaches
// the UPS when it answers again; standard error names each.
TEST(WebControlProcess, CommandsWhileTheUpsIsSilentAreRefusedAndNeverSentLater)
{
    constexpr int Language = 1;
    Monitor m;
    QByteArray why;
    ASSERT_TRUE(m.start(Language, &why)) << why.toStdString();
    WebClient web(m.port);
    ASSERT_TRUE(web.logIn());
    m.control("silent on");
    ASSERT_TRUE(waitFor([&] { return m.count(4) == 1; })) << "no link loss";

    const struct {
        const char *posted;
        const char *command;
    } commands[] = {{"T", "T"}, {"L", "TL"}, {"D5", "T5"}, {"P", "CT"}, {"Q", "Q"}};
    const QString notLinked = pageText("ans_not_linked", Language);
    ASSERT_FALSE(notLinked.isEmpty());
    for (const auto &c : commands) {
        const Answer answer = answerOf(web.command(QLatin1String(c.posted)));
        EXPECT_EQ(answer.code.toStdString(), "not-linked") << c.posted;
        EXPECT_EQ(answer.text.toStdString(), notLinked.toStdString()) << c.posted;
    }

    const qsizetype before = m.ups.loggedCommands().size();
    m.control("silent off");
    ASSERT_TRUE(waitFor([&] { return m.count(3) == 2; })) << "no link again";
    // A command left in the slot would go out at the first command step,
    // before the rating query that follows every new link.
    ASSERT_TRUE(waitFor([&] { return m.ups.loggedCommands().mid(before).contains(QStringLiteral("F")); }));
    const QStringList sent = m.ups.loggedCommands().mid(before);
    for (const auto &c : commands)
        EXPECT_FALSE(sent.contains(QLatin1String(c.command))) << c.command << " in " << sent.join(u',').toStdString();

    EXPECT_EQ(TestProgram::terminate(m.process), 0);
    const QByteArray errors = m.process.readAllStandardError();
    for (const auto &c : commands)
        EXPECT_TRUE(errors.contains(QByteArray("web control: ") + c.command + " not sent: the UPS is not connected"))
            << c.command << "\n" << errors.toStdString();
}

// A computer shutdown given from the web counts down; the UPS reports its
// battery low for a while on mains, then no more. The shutdown runs on: no
// "C" reaches the UPS and the status page still shows it pending.
TEST(WebControlProcess, BatteryLowClearingOnMainsLeavesAWebShutdownRunning)
{
    Monitor m;
    QByteArray why;
    ASSERT_TRUE(m.start(0, &why)) << why.toStdString();
    WebClient web(m.port);
    ASSERT_TRUE(web.logIn());
    // The status page's line of a pending computer shutdown, not commented out.
    const auto pending = [&] {
        const QRegularExpression line(QStringLiteral("(<!--)?<p class=\"warn\" id=\"pc-shutdown-pending\">"));
        const QRegularExpressionMatch found = line.match(web.get(QStringLiteral("/index.htm")));
        return found.hasMatch() && found.captured(1).isEmpty();
    };
    ASSERT_EQ(answerOf(web.shutdown(QStringLiteral("M"))).code.toStdString(), "pc-shutdown");
    ASSERT_TRUE(pending());
    const qsizetype before = m.ups.loggedCommands().size();

    m.control("battery low");
    ASSERT_TRUE(waitFor([&] { return m.count(7) == 1; }));
    m.control("battery ok");
    // Rows of readings read after the battery-low cleared: the evaluation of
    // their seconds has seen it clear.
    const QDate today = QDate::currentDate();
    for (const int volts : {201, 202}) {
        m.control(QStringLiteral("set input %1").arg(volts).toLatin1().constData());
        ASSERT_TRUE(waitFor([&] {
            return m.program.readingInputVolts(today).contains(volts) || m.program.readingInputVolts(today.addDays(1)).contains(volts);
        }));
    }
    EXPECT_TRUE(pending()) << "the computer shutdown was cancelled";
    EXPECT_FALSE(m.ups.loggedCommands().mid(before).contains(QStringLiteral("C")))
        << m.ups.loggedCommands().mid(before).join(u',').toStdString();
}

// With the UPS silent, the status page shows "Not connected" and what the
// UPS reported before as not known (in the page's language): no mode, mains
// state or reading of the time before the link was lost.
TEST(WebControlProcess, TheStatusPageKnowsNoReadingWhileTheUpsIsSilent)
{
    constexpr int Language = 2;
    Monitor m;
    QByteArray why;
    ASSERT_TRUE(m.start(Language, &why)) << why.toStdString();
    WebClient web(m.port);
    ASSERT_TRUE(web.logIn());
    const QString notKnown = pageText("not_known", Language);
    ASSERT_FALSE(notKnown.isEmpty());
    // The texts of a status page's cells, comments left out.
    const auto cells = [&] {
        static const QRegularExpression comment(QStringLiteral("<!--.*?-->"), QRegularExpression::DotMatchesEverythingOption);
        static const QRegularExpression cell(QStringLiteral("id=\"(mode|mains|input-voltage|battery|rated-voltage|model)\">(.*?)</td>"),
                                             QRegularExpression::DotMatchesEverythingOption);
        static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
        QStringList texts;
        const QString page = web.get(QStringLiteral("/index.htm")).remove(comment);
        for (QRegularExpressionMatchIterator it = cell.globalMatch(page); it.hasNext();)
            texts << it.next().captured(2).remove(tag).trimmed();
        return texts;
    };
    ASSERT_TRUE(waitFor([&] { return cells().size() == 6 && !cells().contains(notKnown) && !cells().contains(QStringLiteral("0 V")); }))
        << cells().join(u'|').toStdString();

    m.control("silent on");
    ASSERT_TRUE(waitFor([&] { return m.count(4) == 1; })) << "no link loss";
    EXPECT_EQ(cells(), QStringList(6, notKnown));
}
