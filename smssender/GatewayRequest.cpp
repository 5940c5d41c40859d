/*
 * Builds the request for the gateway named in the options. Gateway 0 gets a POST whose form body
 * gateway0Body writes; gateway 1 gets a GET with every field in its query string and no body. Each
 * header list is joined with CR LF and closed by a blank line. The connection target is copied
 * from the settings only when both host and port are set; otherwise host stays empty.
 */
#include "smssender/GatewayRequest.h"

#include "smssender/EncodeMsg.h"

#include <QStringList>

namespace txtsend {

namespace {

const QString CrLf = QStringLiteral("\r\n");

QString headerBlock(const QStringList &lines)
{
    // For example, {"A", "B"} becomes A CR LF B CR LF CR LF, the blank line ending the header.
    return lines.join(CrLf) + CrLf + CrLf;
}

GatewayRequest gateway0Request(const SmsOptions &options, const GatewaySettings &settings)
{
    const QByteArray body = GatewayRequest::gateway0Body(options).toUtf8();
    // The length counts the CR LF that stands before the body as well; the
    // CR LF after the body is sent but not counted.
    const QString header = headerBlock({
        QStringLiteral("POST /EUMPS/SendMsg HTTP/1.1"),
        QStringLiteral("Content-Type: application/x-www-form-urlencoded"),
        QStringLiteral("Accept -encoding: gzip , deflate"),
        QStringLiteral("User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; .NET CLR 1.1.4322)"),
        QStringLiteral("Host: ") + settings.gateway0HostName + QStringLiteral(":5566"),
        QStringLiteral("Content-Length:") + QString::number(body.size() + 2),
        QStringLiteral("Connection: Keep -Alive"),
        QStringLiteral("cache -Control: no -cache"),
    });
    GatewayRequest request;
    // When the phone number has neither prefix the body is empty, yet the request is still built,
    // with Content-Length reading 2.
    request.RequestText = (header + CrLf).toUtf8() + body + CrLf.toUtf8();
    if (!settings.gateway0Address.isEmpty() && settings.gateway0Port != 0) {
        request.host = settings.gateway0Address;
        request.port = settings.gateway0Port;
    }
    return request;
}

GatewayRequest gateway1Request(const SmsOptions &options, const GatewaySettings &settings)
{
    // Each value is encoded so that "&", "=" or blanks in a password or message cannot split the
    // query.
    const QString query = QStringLiteral("api_id=") + EncodeMsg(options.apiId)
        + QStringLiteral("&user=") + EncodeMsg(options.account)
        + QStringLiteral("&password=") + EncodeMsg(options.password)
        + QStringLiteral("&to=") + EncodeMsg(options.phone)
        + QStringLiteral("&text=") + EncodeMsg(options.message);
    const QString header = headerBlock({
        QStringLiteral("GET /http/sendmsg?") + query + QStringLiteral(" HTTP/1.1"),
        QStringLiteral("Host: ") + settings.gateway1Host,
        QStringLiteral("User-Agent: Mozilla/5.0 (Windows; U; Windows NT 5.1; rv:1.8.0.6) Gecko/20060728 Firefox/1.5.0.6"),
        QStringLiteral("Accept: text/xml,application/xml,application/xhtml+xml,text/html;q=0.9,text/plain;q=0.8,image/png,*/*;q=0.5"),
        QStringLiteral("Accept-Language: zh-tw,en-us;q=0.7,en;q=0.3"),
        QStringLiteral("Accept -Encoding: gzip , deflate"),
        QStringLiteral("Accept-Charset: utf-8;q=0.7,*;q=0.7"),
        QStringLiteral("Keep-Alive: 300"),
        QStringLiteral("Connection: keep -alive"),
    });
    GatewayRequest request;
    request.RequestText = header.toUtf8();
    // The Host line names gateway1Host even when this check leaves the target unset.
    if (!settings.gateway1Host.isEmpty() && settings.gateway1Port != 0) {
        request.host = settings.gateway1Host;
        request.port = settings.gateway1Port;
    }
    return request;
}

} // namespace

QString GatewayRequest::gateway0Body(const SmsOptions &options)
{
    const QString &phone = options.phone;
    QString number;
    // For example, "+85291234567" and "85291234567" both give DA=%2B85291234567, since "%2B" is
    // always written before the number.
    if (phone.startsWith(QLatin1Char('+')))
        number = phone.mid(1);
    else if (phone.startsWith(QLatin1Char('8')))
        number = phone;
    else
        return QString();
    return QStringLiteral("WR=1&MT=0&UID=") + EncodeMsg(options.account)
        + QStringLiteral("&PW=") + EncodeMsg(options.password)
        + QStringLiteral("&DA=%2B") + EncodeMsg(number)
        + QStringLiteral("&SM=") + EncodeMsg(options.message);
}

GatewayRequest GatewayRequest::build(const SmsOptions &options, const GatewaySettings &settings)
{
    switch (options.gateway) {
    case 0: return gateway0Request(options, settings);
    case 1: return gateway1Request(options, settings);
    // Any other gateway number gives an empty request with no host, which reads as unconfigured.
    default: return GatewayRequest();
    }
}

} // namespace txtsend
