// The least a program can do for the monitor's idle work, as the yardstick
// bench_idle measures Korva against beside Network UPS Tools: on the same
// 500 ms grid, a status query every other second, its reply read 500 ms
// later, and a readings row each second on the receive step, each row its
// own transaction in a WAL database; between the steps it sleeps in ppoll
// on a loopback listening socket and a wake-up descriptor, as an event loop
// with a web server does. Nothing else: no parsing, no timers, no toolkit.
//
//   idle_baseline <serial link> <database file> <loopback port>
#include <sqlite3.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <initializer_list>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr long StepNs = 500'000'000;

[[noreturn]] void fail(const char *what, const char *why)
{
    std::fprintf(stderr, "idle_baseline: %s: %s\n", what, why);
    std::exit(1);
}

int openLink(const char *path)
{
    const int fd = ::open(path, O_RDWR | O_NOCTTY | O_NONBLOCK);
    termios mode{};
    if (fd < 0 || ::tcgetattr(fd, &mode) != 0)
        fail(path, std::strerror(errno));
    ::cfmakeraw(&mode);
    ::tcsetattr(fd, TCSANOW, &mode);
    return fd;
}

int listenOnLoopback(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(fd, 8) != 0)
        fail("loopback port", std::strerror(errno));
    return fd;
}

sqlite3_stmt *prepareRows(const char *file)
{
    sqlite3 *db = nullptr;
    sqlite3_stmt *insert = nullptr;
    const char *setup = "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                        "CREATE TABLE IF NOT EXISTS [baseline] ([date] TEXT, [Input voltage] REAL, [Output voltage] REAL,"
                        " [Load] INTEGER, [Frequency] REAL, [Battery capacious] INTEGER, [Temperature] REAL)";
    if (sqlite3_open(file, &db) != SQLITE_OK || sqlite3_exec(db, setup, nullptr, nullptr, nullptr) != SQLITE_OK
        || sqlite3_prepare_v2(db, "INSERT INTO [baseline] VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)", -1, &insert, nullptr)
               != SQLITE_OK)
        fail(file, sqlite3_errmsg(db));
    return insert;
}

void writeRow(sqlite3_stmt *insert)
{
    sqlite3_bind_text(insert, 1, "1899-12-30 00:00:00", 19, SQLITE_STATIC);
    for (int field : {2, 3, 5, 7})
        sqlite3_bind_double(insert, field, 230.0);
    for (int field : {4, 6})
        sqlite3_bind_int(insert, field, 50);
    if (sqlite3_step(insert) != SQLITE_DONE)
        fail("row", sqlite3_errstr(sqlite3_reset(insert)));
    sqlite3_reset(insert);
}

void readReply(int link)
{
    pollfd readable{link, POLLIN, 0};
    char reply[1024];
    if (::poll(&readable, 1, 0) > 0 && ::read(link, reply, sizeof reply) < 0)
        fail("reply", std::strerror(errno));
}

timespec plus(timespec at, long ns)
{
    at.tv_nsec += ns;
    at.tv_sec += at.tv_nsec / 1'000'000'000;
    at.tv_nsec %= 1'000'000'000;
    return at;
}

// Sleeps until `at` on the monotonic clock, in ppoll as an event loop does.
void sleepUntil(const timespec &at, pollfd (&watched)[2])
{
    for (;;) {
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        const long long left = (at.tv_sec - now.tv_sec) * 1'000'000'000LL + (at.tv_nsec - now.tv_nsec);
        if (left <= 0)
            return;
        const timespec wait{time_t(left / 1'000'000'000), long(left % 1'000'000'000)};
        ::ppoll(watched, 2, &wait, nullptr);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4)
        fail("usage", "idle_baseline <serial link> <database file> <loopback port>");
    const int link = openLink(argv[1]);
    sqlite3_stmt *insert = prepareRows(argv[2]);
    pollfd watched[2] = {{listenOnLoopback(std::atoi(argv[3])), POLLIN, 0}, {::eventfd(0, EFD_NONBLOCK), POLLIN, 0}};

    // Four steps of 500 ms make the two-second cycle: the query, its reply
    // and a row, the passed-over query step (no wake-up), a row.
    timespec at{};
    ::clock_gettime(CLOCK_MONOTONIC, &at);
    for (long step = 1;; ++step) {
        at = plus(at, StepNs);
        if (step % 4 == 3)
            continue;
        sleepUntil(at, watched);
        if (step % 4 == 1) {
            if (::write(link, "Q1\r", 3) != 3)
                fail("query", std::strerror(errno));
            continue;
        }
        readReply(link);
        writeRow(insert);
    }
}
