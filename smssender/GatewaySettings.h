#pragma once

#include <QString>
#include <QtGlobal>

namespace txtsend {

// Where the two SMS gateways are reached. The services' addresses are not
// part of the program: they come from the file txtsend.ini beside it.
//
//   [Gateway0]            ; the form-post gateway
//   Address=192.0.2.10    ; IPv4 address (or name) to connect to
//   HostName=sms.example  ; named in the Host line as "<HostName>:5566"
//   Port=5566             ; optional, default 5566 (the Host line keeps 5566)
//   [Gateway1]            ; the Clickatell HTTP interface
//   Host=api.clickatell.com ; connected to and named in the Host line
//   Port=80               ; optional, default 80
//
// A missing file or an empty address leaves that gateway unconfigured; a
// send through it then fails at once. A port that is not a number from 1 to
// 65535 counts as unconfigured too.
struct GatewaySettings
{
    static constexpr quint16 Gateway0DefaultPort = 5566;
    static constexpr quint16 Gateway1DefaultPort = 80;

    QString gateway0Address;
    QString gateway0HostName;
    quint16 gateway0Port = Gateway0DefaultPort;
    QString gateway1Host;
    quint16 gateway1Port = Gateway1DefaultPort;

    // The file name in the program folder.
    static QString fileName();
    static GatewaySettings load(const QString &path);
};

} // namespace txtsend
