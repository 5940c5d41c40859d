#pragma once
// Form8: the web server's hidden window. It owns the listener and up to 100
// client connections (slots 1-100), answers one request per connection and
// then closes it, and carries the members the pages use: the header texts,
// the five latest events, the status charts and the remote control. It is
// loaded by the server's start or stop and refuses to unload until the
// program ends.

#include "platform/TcpListener.h"
#include "platform/forms/Form.h"
#include "platform/forms/Timer.h"
#include "web/HttpAnswer.h"
#include "web/HttpRequest.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <memory>

namespace korva { class TcpConnection; }

class Form8 : public korva::Form
{
    Q_OBJECT
public:
    static constexpr int Number = 8;
    static constexpr int FiveEvents = 5;

    // A request must have arrived whole this long after its connection was
    // accepted; an answer must be written within AnswerMs; a peer that
    // does not close within LingerMs after the answer is dropped.
    static constexpr qint64 RequestMs = 10'000;
    static constexpr qint64 AnswerMs = 30'000;
    static constexpr qint64 LingerMs = 2'000;
    static constexpr int SweepMs = 500;

    Form8();
    ~Form8() override;

    // Listens on the port for every IPv4 address (WebSever.StartWebServer).
    bool listen(int port, QString *error);
    // Closes the listener and drops every connection.
    void closeAll();
    bool isListening() const { return Winsock1.isListening(); }
    // Connections open now (being received, answered or closed).
    int connectionCount() const;
    // The slot carries a connection now.
    bool slotInUse(int slot) const;

    // The five latest events (entry 0 the newest), refreshed by getFiveEvent.
    std::array<QString, FiveEvents> FiveEventText;
    std::array<QString, FiveEvents> FiveEventTime;
    void getFiveEvent();

    // Draws status chart n (1 battery, 2 temperature) into the web folder.
    void makepic(int n);
    // Start and end of the time window charted last.
    QString Outstrtime;
    QString Outendtime;

    // The remote control: the posted text after "T1=".
    void AnyControl(const QString &OptionTxt);

    HttpAnswer::Headers headers;
    korva::TcpListener Winsock1;
    korva::Timer *Timer1;

protected:
    void onLoad() override;
    void onUnload(bool &cancel) override;

private:
    struct Connection;
    using ConnectionPtr = std::shared_ptr<Connection>;

    void Winsock1_ConnectionRequest();
    void Winsock1_DataArrival(const ConnectionPtr &c);
    void Winsock1_Error(int index, int number);
    void Timer1_Timer();
    void answer(const ConnectionPtr &c, const QByteArray &reply);
    void respondTo(const ConnectionPtr &c, qsizetype length);
    QByteArray reply(Connection &c, const HttpRequest::Request &request);
    QByteArray servedFile(const QString &path);
    bool isExamined(const HttpRequest::Request &request) const;
    void release(ConnectionPtr c);
    int freeSlot() const;

    // Slot 0 is the listener's; 1-100 carry connections.
    std::array<ConnectionPtr, 101> m_slots;
};
