#pragma once
// The remote control of the real monitor, as a browser uses it, for the
// tests that run it against the UPS simulator: a logged-in client, the
// monitor and the simulator together, and the steps most of them share.

#include "WaitFor.h"
#include "WebMonitor.h"
#include "web/MD5BAS.h"

#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <optional>

namespace webtest {

using korva::testing::TestProgram;
using korva::testing::UpsSimProcess;


// A logged-in browser without the browser: the session's cookie on every
// request, the control page's key for the shutdowns.
class WebClient
{
public:
    explicit WebClient(int port) : m_base(QStringLiteral("http://127.0.0.1:%1").arg(port)) {}

    QString get(const QString &path) { return finish(m_net.get(request(path))); }

    // Posts one command of the control page ("T1=" and the text) and gives
    // the page that answers it.
    QString command(const QString &text) { return finish(post(text)); }

    // The same, without waiting for the answer: finish() gives it.
    QNetworkReply *post(const QString &text)
    {
        QNetworkRequest r = request(QStringLiteral("/controlmain.htm"));
        r.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
        return m_net.post(r, "T1=" + text.toLatin1());
    }

    // A shutdown command with the hash of the control password and the key
    // of a control page served just before.
    QString shutdown(const QString &letter) { return command(hashed(letter)); }
    // The text of a shutdown command, hashed with a fresh page's key.
    QString hashed(const QString &letter) { return letter + QLatin1Char('+') + controlHash(pageKey(QStringLiteral("/controlmain.htm"))); }
    // The key of a page that carries one (the control page, a schedule day page).
    QString pageKey(const QString &path) { return valueOf(get(path), QStringLiteral("control-key")); }
    static QString controlHash(const QString &key) { return MD5BAS::MD5Hex(MD5BAS::MD5Hex(BrowserControlPassword) + key); }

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

public:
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

private:
    QNetworkAccessManager m_net;
    QString m_base;
    QString m_cookie;
};

// A text of the web pages (data/web/strings.tsv) in language 0, 1 or 2.
inline QString pageText(const char *key, int language)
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

inline Answer answerOf(const QString &page)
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
    // Started, with a browser logged in as `web`.
    bool startLoggedIn(int language, QByteArray *why)
    {
        if (!start(language, why))
            return false;
        return logIn(why);
    }
    // Ends the monitor, its standard error kept in `ended`, and starts it
    // again on the same folder and UPS, linked, with the browser logged in
    // anew.
    bool restartLoggedIn(int language, QByteArray *ended, QByteArray *why)
    {
        end(ended);
        return startKorvaLoggedIn(language, why);
    }
    // Ends the monitor; its standard error in `ended`.
    void end(QByteArray *ended)
    {
        TestProgram::terminate(process);
        *ended = process.readAllStandardError();
        web.reset();
    }
    // Starts the monitor (again) on the simulator already running, and
    // waits until it is linked, with the browser logged in anew.
    bool startKorvaLoggedIn(int language, QByteArray *why)
    {
        const int links = count(3);
        if (!startWebMonitor(language, ups, program, process, &port, why))
            return false;
        *why = "the monitor did not link";
        return waitFor([&] { return count(3) > links; }) && logIn(why);
    }
    bool logIn(QByteArray *why)
    {
        web.emplace(port);
        *why = "the browser did not log in";
        return web->logIn();
    }
    std::optional<WebClient> web;
    void control(const char *command) { ASSERT_EQ(ups.control(QLatin1String(command)), QStringLiteral("ok")) << command; }
    int count(int event) const { return int(program.eventTypes().count(event)); }
    // The UPS holds a shutdown command: status bit 1 of the simulator, which
    // acts on what it received while it answers.
    bool upsShuttingDown()
    {
        const QString state = ups.control(QStringLiteral("state"));
        return state.size() >= 2 && state.at(state.size() - 2) == QLatin1Char('1');
    }
    // The simulator's output voltage is above 0.
    bool upsOutputOn() { return ups.control(QStringLiteral("state")).split(u' ').value(3).toDouble() > 0; }
    // The commands the UPS received from entry `from` of its log on.
    QStringList receivedSince(qsizetype from) const { return ups.loggedCommands().mid(from); }
    ~Monitor() { TestProgram::terminate(process); }
};

// The real monitor on the UPS simulator, with a browser logged in.
class WebControlProcess : public ::testing::Test
{
protected:
    void startLoggedIn(int language)
    {
        QByteArray why;
        ASSERT_TRUE(m.startLoggedIn(language, &why)) << why.toStdString();
    }

    Monitor m;
};

// The status page's line of a pending shutdown ("pc" or "ups"), not
// commented out.
inline bool pendingOnStatusPage(WebClient &web, const char *which)
{
    const QRegularExpression line(
        QStringLiteral("(<!--)?<p class=\"warn\" id=\"%1-shutdown-pending\">").arg(QLatin1String(which)));
    const QRegularExpressionMatch found = line.match(web.get(QStringLiteral("/index.htm")));
    return found.hasMatch() && found.captured(1).isEmpty();
}

// Korva has seen the UPS answer after `command` (from entry `from` of the
// UPS's log on): a status query written after it was answered, so the
// next one went out.
inline bool answeredAfter(const Monitor &m, qsizetype from, const QString &command)
{
    const QStringList got = m.receivedSince(from);
    const qsizetype at = got.lastIndexOf(command);
    return at >= 0 && got.mid(at).count(QStringLiteral("Q1")) >= 2;
}

// Linked for the `links`th time, with the UPS answering again since entry
// `from` of its log: the first command steps of the new link have run (the
// rating query that follows every new link comes only when no command
// waits, and a status query after it was answered).
inline bool linkedAgainSince(const Monitor &m, qsizetype from, int links)
{
    const QStringList got = m.receivedSince(from);
    const qsizetype rating = got.indexOf(QStringLiteral("F"));
    return m.count(3) == links && rating >= 0 && got.mid(rating).count(QStringLiteral("Q1")) >= 2;
}

// A UPS shutdown posted from the web, and the UPS seen answering after its
// command.
inline void shutdownOverTheLink(Monitor &m, WebClient &web)
{
    const qsizetype start = m.ups.loggedCommands().size();
    ASSERT_EQ(answerOf(web.shutdown(QStringLiteral("S"))).code.toStdString(), "ups-shutdown");
    ASSERT_TRUE(waitFor([&] { return answeredAfter(m, start, QStringLiteral("S01R0001")); }));
}

// The UPS's shutdown cancelled from the web over the link, and seen done.
inline void cancelOverTheLink(Monitor &m, WebClient &web)
{
    ASSERT_EQ(answerOf(web.command(QStringLiteral("C"))).code.toStdString(), "cancelled");
    ASSERT_TRUE(waitFor([&] { return !m.upsShuttingDown(); })) << "the UPS keeps its shutdown";
}

} // namespace webtest
