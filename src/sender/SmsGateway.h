#pragma once

#include <QString>

namespace zz {

// What a gateway answered for one message.
struct DeliveryResult
{
    bool ok = false;
    QString error; // the gateway's or the modem's answer when not ok
};

// Something that delivers one text message to one mobile number.
class SmsGateway
{
public:
    virtual ~SmsGateway() = default;
    virtual DeliveryResult deliver(const QString& number, const QString& message) = 0;
};

} // namespace zz
