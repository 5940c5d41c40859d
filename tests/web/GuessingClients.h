#pragma once
// What the tests of the real monitor's web server under guessing share:
// one request from a chosen loopback address, the owner's login, made-up
// hashes, what an answer told, guessing clients in a thread of their own
// and their tally, and the monitor under the handle limit a service gets.

#include "WebMonitor.h"

#include <QByteArray>
#include <QProcess>
#include <QString>

#include <atomic>
#include <functional>
#include <thread>

namespace webtest {

// The handle limit a service gets.
inline constexpr int ServiceHandleLimit = 1024;

// One request from `from`, and its answer up to the server's close; with
// `endSending` the client ends its sending side after the request.
QByteArray exchange(int port, const QByteArray &request, const QString &from, bool endSending = false);

// The status page (or the login page standing in for it) with `cookie`.
QByteArray statusPage(int port, const QString &cookie, const QString &from);

// The cookie of the right password and the key of the login page shown now.
QString rightCookie(int port, const QString &from);

// A logged-in session's cookie from `from`: the login page's key, then the
// status page with the hash of the password and that key; empty when either
// page did not come.
QString logIn(int port, const QString &from = QStringLiteral("127.0.0.1"));

// 32 random hex digits: a made-up hash.
QByteArray madeUpHash();

// What the login page answers when it stands in for a request (the seconds
// until a request would be looked at follow), and when it looked at it.
inline constexpr const char *TooManyAttempts = "data-answer=\"too-many-attempts ";
inline constexpr const char *LookedAt = "data-answer=\"\"";

// The answer code of a page (its tag GETANSWER).
QString answerCode(const QByteArray &page);

// What a guessing request was told.
enum class Told {
    Wrong,      // its password was wrong: a login page that looked at it, or a control page saying so
    TooMany,    // not looked at: too many attempts from its address
    Busy,       // not looked at: the server is busy
    Served,     // anything else: a page served, a login that held
    Nothing,    // no answer (the connection failed)
};

Told told(const QByteArray &answer);

// Guessing clients in a thread of their own: `concurrent` connections at a
// time, the n-th from the loopback address from(n), sending request(n) once
// connected and reading the answer up to the server's close, which goes to
// answered(n, answer); then the next.
class Guessing
{
public:
    Guessing(int port, int concurrent, std::function<QByteArray(int)> from, std::function<QByteArray(int)> request,
             std::function<void(int, const QByteArray &)> answered);
    ~Guessing();

private:
    void run(int port, int concurrent, const std::function<QByteArray(int)> &from, const std::function<QByteArray(int)> &request,
             const std::function<void(int, const QByteArray &)> &answered);

    std::atomic<bool> m_stop = false;
    std::thread m_thread;
};

// The answers guessing requests were told, counted from any thread.
struct Tally {
    std::atomic<int> wrong = 0;
    std::atomic<int> notLookedAt = 0;   // too many attempts, or busy
    std::atomic<int> served = 0;
    std::atomic<int> nothing = 0;
    void count(const QByteArray &answer);
    int answered() const { return wrong + notLookedAt + served; }
};

// Raises this process's limit of open files for `connections` of its own;
// false when the hard limit is too low.
bool roomForConnections(int connections);

// The monitor under the handle limit a service gets.
struct ServiceMonitor {
    korva::testing::UpsSimProcess ups;
    korva::testing::TestProgram program;
    QProcess monitor;
    int port = 0;

    bool start(QByteArray *why);
    // Ends the monitor and starts it again on the same program folder.
    bool restart(QByteArray *why);
    int readings() const;
    ~ServiceMonitor();
};

} // namespace webtest
