#pragma once

#include "SmsGateway.h"

#include <SerialLine.h>

namespace zz {

// Delivers through a GSM modem on a serial port in text mode: AT+CMGF=1, the
// character set (GSM for plain ASCII text, UCS-2 for anything else, Persian
// included; the number is then sent in UCS-2 hex as well), AT+CSMP with the
// matching data coding, then AT+CMGS="<number>", the text after the modem's
// "> " prompt and Ctrl+Z. A long message goes as several messages of 160
// (GSM) or 70 (UCS-2) characters, in order.
class ModemGateway : public SmsGateway
{
public:
    explicit ModemGateway(QString device, int baud = 115200, int answerTimeoutMs = 30000);

    DeliveryResult deliver(const QString& number, const QString& message) override;

private:
    bool command(const QByteArray& at, QString* error);
    bool ensureOpen(QString* error);

    QString m_device;
    int m_baud;
    int m_timeoutMs;
    SerialLine m_line;
    bool m_ready = false;
};

} // namespace zz
