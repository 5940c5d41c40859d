#pragma once

#include "smssender/GatewaySettings.h"
#include "smssender/SmsOptions.h"

#include <QByteArray>
#include <QString>

namespace txtsend {

// The one request TXTSEND sends: its bytes, written by hand line for line
// (the gateways speak this exact dialect, odd header spellings included),
// and where it goes. Every field value goes percent-encoded (EncodeMsg).
struct GatewayRequest
{
    QByteArray RequestText;
    QString host;      // empty: the gateway is unknown or not configured
    quint16 port = 0;

    static GatewayRequest build(const SmsOptions &options, const GatewaySettings &settings);

    // Gateway 0's form body: empty unless the phone number starts with
    // "+" (which is then replaced by "%2B") or "8" (which keeps its digit).
    static QString gateway0Body(const SmsOptions &options);
};

} // namespace txtsend
