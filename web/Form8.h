#pragma once
// Form8: the web server's hidden window. It owns the listener and up to 100
// client connections (slots 1-100), answers one request per connection and
// then closes it, and carries the members the pages use: the header texts,
// the five latest events, the charts, the page builders of the data, event
// and schedule pages, and the remote control. It is loaded by the server's
// start or stop and refuses to unload until the program ends.
//
// A page builder writes the page (or picture) that the answer then carries.
// Posted texts are the form field after "T1=" or "T2=" as the browser sent
// it ("/" as "%2F", blanks as "+"). A builder throws for a post that is no
// such text, that ends before a part its page needs, or whose date the
// calendar does not have (PostedText.h: year 100-9999, month 1-12, a day of
// that month; the year and month 0 stand for today on the month pages and
// the schedule day page): the request gets the 400 answer and an error
// line.

#include "platform/TcpListener.h"
#include "platform/forms/Form.h"
#include "platform/forms/Timer.h"
#include "scheduler/ScheduleDay.h"
#include "scheduler/ScheduleStore.h"
#include "web/CommandAnswer.h"
#include "web/HourSeconds.h"
#include "web/HttpAnswer.h"
#include "web/HttpRequest.h"
#include "web/GuessPace.h"
#include "web/LoginAddresses.h"
#include "web/LoginThrottle.h"
#include "web/WebSever.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <array>
#include <memory>
#include <vector>

namespace korva {
class PictureBox;
class TcpConnection;
} // namespace korva

class Form8 : public korva::Form
{
    Q_OBJECT
public:
    static constexpr int Number = 8;
    static constexpr int FiveEvents = 5;
    // The language row of what a table without rows shows.
    static constexpr int NoDataRow = 280;

    // Connections: slots 1-100 (fewer where the handle limit leaves too few
    // handles free at the start: the server leaves HandleReserve of them to
    // the rest of the monitor). While every slot is in use, a new connection
    // takes the slot of one that waits on its peer (SlotChoice.h), or is
    // closed at once when none does. A request must have arrived whole
    // RequestMs after its connection was accepted; an answer must be written
    // within AnswerMs; a peer that does not close within LingerMs after the
    // answer is dropped.
    static constexpr qint64 RequestMs = 5'000;
    static constexpr qint64 AnswerMs = 30'000;
    static constexpr qint64 LingerMs = 2'000;
    static constexpr int SweepMs = 500;
    static constexpr int HandleReserve = 64;
    // Answers to failed logins and wrong control passwords that wait for
    // their time (LoginThrottle.h, GuessPace.h) hold no slot; at most this
    // many wait at once, from one address and in all. A request whose
    // passwords (its login hashes, the control password's proof it posts)
    // would have their answer wait, were they wrong, is looked at for no
    // login and no session while its address has its share waiting, while
    // all are taken, or while that answer would go out beyond the horizon
    // of its address (GuessPace::horizonMs). It is answered at once: with
    // the login page saying there were too many attempts when its own
    // address's failures would have slowed it, and in how many seconds a
    // request from there would be looked at, else with the busy answer.
    static constexpr int MaxWaitingPerAddress = 4;
    static constexpr int MaxWaiting = 32;

    Form8();
    ~Form8() override;

    // Listens on the port for every IPv4 address (WebSever.StartWebServer),
    // knowing the addresses of the latest logins from the access log, read
    // again after each purge of the log until closeAll().
    bool listen(int port, QString *error);
    // Closes the listener and drops every connection.
    void closeAll();
    bool isListening() const { return Winsock1.isListening(); }
    // The last listen failed because another program holds the port.
    bool portInUse() const { return Winsock1.portInUse(); }
    // Connections open now (being received, answered, waiting or closed).
    int connectionCount() const;
    // The slot carries a connection now.
    bool slotInUse(int slot) const;
    // Slots of this run, and answers that may wait at once.
    int slotCount() const { return m_slotCount; }
    int waitingCount() const { return m_waitingCount; }
    // Answers to failed logins waiting for their time now.
    int answersWaiting() const;

    // The five latest events (entry 0 the newest) of a known type, refreshed
    // by getFiveEvent, which reads only those rows; with none the entries
    // keep what they held. Throws when the event table cannot be read.
    std::array<QString, FiveEvents> FiveEventText;
    std::array<QString, FiveEvents> FiveEventTime;
    void getFiveEvent();

    // Draws status chart n of the last hour of today's day table into the
    // web folder: 1 bettery.bmp (battery capacity), 2 temperature.bmp (the
    // no-data picture while the UPS reports no temperature). The window runs
    // from an hour before now (00:00:01 in the day's first hour) to now,
    // both left out; no day table yet gives a chart without a line. The
    // hour is read once for both charts, and each picture drawn once, for
    // the pages of one second. Throws when the table cannot be read or the
    // picture not written.
    void makepic(int n);
    // Start and end of the time window charted last.
    QString Outstrtime;
    QString Outendtime;

    // The data page. QueryDataHour("yyyy%2Fmm%2Fdd+hh") writes Mundata.htm:
    // the rows of that hour, h:00:00 to the next hour's start (hour 23 to
    // the day's end). QueryChartHour("...+hh+mask") writes chart.bmp with
    // the quantities of mask bits 0-5. An hour outside 0-23 or a day without
    // a table gives NO DATA or the no-data picture.
    void QueryDataHour(const QString &text);
    void QueryChartHour(const QString &text);

    // The event-log pages. EventMonthPost("y%2Fm") and MakeEventSelectPage
    // write eventselect.htm, the month with one picture per event type and
    // day; QueryEventDay("y%2Fm%2Fd+mask") writes eventdata.htm, the day's
    // events of the types of mask bits 0-11.
    void EventMonthPost(const QString &text);
    void MakeEventSelectPage(qint16 year, qint16 month);
    void QueryEventDay(const QString &text);

    // The schedule pages. MakeScheduleShowPage and ScheduleMonthPost("y%2Fm")
    // write scheduleshow.htm, the month with one picture per action kind
    // and day; MakeeventPage("y%2Fm%2Fd") and MakeEventPage1 write
    // scheduleevent.htm, the day's actions with their delete buttons;
    // AddEventPage (ten fields, see SchedulePost.h) adds or deletes rows
    // first and answers what it did; a change refused or failed leaves the
    // table, adds an error line and writes the page anew. Every load of a
    // month rebuilds today's run list; a day past 100 actions adds an error
    // line and leaves the month without pictures.
    void ScheduleMonthPost(const QString &text);
    void MakeScheduleShowPage(qint16 year, qint16 month);
    void MakeeventPage(const QString &text);
    CommandAnswer AddEventPage(const QString &text);
    void MakeEventPage1(qint16 year, qint16 month, qint16 day);
    // GET /scheduleevent.htm: today's day page, its month loaded first.
    void MakeTodayEventPage();

    // The remote control: the posted text after "T1="; what it did.
    CommandAnswer AnyControl(const QString &OptionTxt);

    HttpAnswer::Headers headers;
    korva::TcpListener Winsock1;
    korva::Timer *Timer1;

protected:
    void onLoad() override;
    void onUnload(bool &cancel) override;

private:
    // Charts.
    void createChartSurfaces();
    void loadStatusHour(const QDateTime &now);
    void DrawHourChart(int kind, int series, const QString &file);
    void DrawDataChart();
    void saveNoData(const QString &file);
    // Schedule pages.
    void reloadmon(qint16 year, qint16 month);
    // Event pages.
    void reloadmon1(qint16 year, qint16 month);
    // The cell a data or event table without rows shows.
    static QString noDataCell();

    // The per-second arrays of the chart drawn last, the window's start and
    // the axis tops.
    HourSeconds::Arrays SecondData;
    int ChartStartHour = 0;
    int ChartStartMinute = 0;
    int ChartStartSecond = 0;
    qint16 BatteryScale = 0;
    qint16 TemperatureScale = 0;
    qint16 ChartScale = 0;
    std::array<bool, HourSeconds::Quantities> ChartSeriesOn{};
    // The status charts' window SecondData holds (empty after a data chart),
    // and the window, file and kind of the two status pictures drawn last.
    QString m_statusHour;
    std::array<QString, 2> m_statusDrawn;
    // Drawing surfaces, measured in pixels: the status chart (216 x 141)
    // and its plot (176 x 116), the data chart (385 x 270) and its plot
    // (360 x 251), and the no-data picture (117 x 37).
    korva::PictureBox *Picture1;
    korva::PictureBox *Picture2;
    korva::PictureBox *Picture3;
    korva::PictureBox *Picture4;
    korva::PictureBox *Picture5;

    // The schedule month loaded last (index = day - 1), the rows it was
    // expanded from, and the schedule table.
    schedule::MonthLists WebScheduleDay;
    QList<schedule::ScheduleRow> m_scheduleRows;
    schedule::ScheduleStore Data3;
    // The event-log month shown last: flag k of a day is set when an event
    // of type k + 1 happened on it.
    std::array<std::array<bool, 12>, 31> EventDayFlags{};

    struct Connection;
    using ConnectionPtr = std::shared_ptr<Connection>;

    void Winsock1_ConnectionRequest();
    void Winsock1_DataArrival(const ConnectionPtr &c);
    void Winsock1_Error(int number);
    void Timer1_Timer();
    // Something the sweep (Timer1) looks after: a connection, a run of
    // failed passwords, the pace over all addresses, a halted listener.
    // Without one the sweep stops, until a connection or a failed accept
    // comes: an idle server does not wake the monitor.
    bool hasSomethingToSweep() const;
    void takeConnection(korva::TcpConnection *socket);
    int yieldedSlot();
    void answer(const ConnectionPtr &c, const QByteArray &reply);
    void respondTo(const ConnectionPtr &c, qsizetype length);
    QByteArray reply(Connection &c, const HttpRequest::Request &request);
    bool isExamined(const HttpRequest::Request &request) const;
    enum class Look {
        Checked,            // its passwords are checked
        TooManyFromHere,    // not: its address's own failures would slow it
        Busy,               // not: the guessing of all addresses would
    };
    struct Looked {
        Look look = Look::Checked;
        // TooManyFromHere: the tick from which the same request would be
        // looked at, were nothing else to come meanwhile.
        qint64 from = 0;
    };
    Looked lookAt(const QString &address, const QStringList &hashes, const QStringList &proofs, qint64 now) const;
    // Where a request from `address` carrying `hashes` stands.
    GuessPace::Standing standingOf(const QString &address, const QStringList &hashes, qint64 now) const;
    // Counts `tried`, wrong, in `throttle` and in the pace of all
    // addresses: the tick their answer goes out at.
    qint64 failed(LoginThrottle &throttle, const QString &address, const QStringList &tried, qint64 now);
    void holdAnswer(const ConnectionPtr &c, const QByteArray &reply);
    // Answers that wait go out at their time (m_answerTimer), not at the
    // next sweep.
    void armAnswerTimer();
    void sendDueAnswers();
    void sweep(const ConnectionPtr &c, qint64 now);
    void release(ConnectionPtr c);
    int freeSlot() const;

    // Slot 0 is the listener's; 1-m_slotCount carry connections. Answers
    // that wait for their time leave their slot for m_waiting.
    std::array<ConnectionPtr, 101> m_slots;
    std::vector<ConnectionPtr> m_waiting;
    QTimer m_answerTimer;
    int m_slotCount = WebSever::MaxSockets;
    int m_waitingCount = MaxWaiting;
    bool m_listenerFailing = false;   // an accept failed; said once until one works
    LoginThrottle m_logins{LoginThrottle::Counts::Logins};
    LoginThrottle m_controlPasswords{LoginThrottle::Counts::ControlPasswords};
    GuessPace m_pace;
    LoginAddresses m_loginAddresses;
};
