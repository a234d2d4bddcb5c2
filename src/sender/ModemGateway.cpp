/*
 * Talks to a modem by AT commands, one at a time, each waiting for its final answer. ensureOpen()
 * opens and prepares the line once, and m_ready lets later messages reuse it. When the state of
 * the line is in doubt, m_ready is cleared, so that the next delivery opens and prepares it again.
 */
#include "ModemGateway.h"

#include <ModemTexts.h>

namespace zz {

ModemGateway::ModemGateway(QString device, int baud, int answerTimeoutMs)
    : m_device(std::move(device)), m_baud(baud), m_timeoutMs(answerTimeoutMs)
{
}

bool ModemGateway::command(const QByteArray& at, QString* error)
{
    if (!m_line.write(at + "\r")) {
        *error = QStringLiteral("%1: cannot write: %2").arg(QString::fromLatin1(at), m_line.errorString());
        return false;
    }
    for (;;) {
        // The timeout applies to each line, so a modem that keeps sending other lines can stretch
        // the whole wait beyond it.
        const QByteArray line = m_line.readLine(m_timeoutMs);
        if (line.isNull()) {
            *error = QStringLiteral("%1: no answer from the modem").arg(QString::fromLatin1(at));
            return false;
        }
        if (line == "OK")
            return true;
        if (line == "ERROR" || line.startsWith("+CME ERROR") || line.startsWith("+CMS ERROR")) {
            *error = QStringLiteral("%1: %2").arg(QString::fromLatin1(at), QString::fromLatin1(line));
            return false;
        }
        // An echo of the command or an unsolicited line: read on.
    }
}

bool ModemGateway::ensureOpen(QString* error)
{
    if (m_ready && m_line.isOpen() && !m_line.hungUp())
        return true;
    m_ready = false;
    if (!m_line.open(m_device, m_baud)) {
        *error = m_line.errorString();
        return false;
    }
    // Echo goes off first so that later answers are not mixed with the commands; text mode must be
    // on before deliver() sends AT+CMGS.
    if (!command("ATE0", error) || !command("AT+CMGF=1", error))
        return false;
    m_ready = true;
    return true;
}

DeliveryResult ModemGateway::deliver(const QString& number, const QString& message)
{
    QString error;
    if (!ensureOpen(&error))
        return {false, error};
    const bool ascii = ModemTexts::fitsGsmAscii(message);
    // The character set and the last number of AT+CSMP must change together: 0 goes with GSM and 8
    // with UCS2. Both are sent for each message because the one before may have used the other
    // set.
    const bool ok = ascii ? command("AT+CSCS=\"GSM\"", &error) && command("AT+CSMP=17,167,0,0", &error)
                          : command("AT+CSCS=\"UCS2\"", &error) && command("AT+CSMP=17,167,0,8", &error);
    if (!ok) {
        m_ready = false;
        return {false, error};
    }
    const QByteArray to = ascii ? number.toLatin1() : ModemTexts::ucs2Hex(number);
    // The result covers all parts: it is true only after the modem has accepted the last one.
    for (const QString& part : ModemTexts::splitMessage(message)) {
        if (!m_line.write("AT+CMGS=\"" + to + "\"\r")) {
            m_ready = false;
            return {false, QStringLiteral("AT+CMGS: cannot write: ") + m_line.errorString()};
        }
        // The prompt comes without a line end, so readLine() could not be used to wait for it.
        if (!m_line.waitForPrompt("> ", m_timeoutMs)) {
            m_line.write("\x1B"); // leave the text prompt, if the modem is in it
            m_ready = false;
            const QByteArray answer = m_line.readLine(1000);
            return {false,
                    QStringLiteral("AT+CMGS: no prompt from the modem") +
                        (answer.isEmpty() ? QString() : QStringLiteral(": ") + QString::fromLatin1(answer))};
        }
        m_line.write((ascii ? part.toLatin1() : ModemTexts::ucs2Hex(part)) + "\x1A");
        bool accepted = false;
        for (;;) {
            const QByteArray line = m_line.readLine(m_timeoutMs);
            if (line.isNull()) {
                m_ready = false;
                return {false, QStringLiteral("AT+CMGS: no answer from the modem")};
            }
            // An OK counts only after +CMGS:, so one left over from an earlier command does not
            // pass for this part.
            if (line.startsWith("+CMGS:"))
                accepted = true;
            else if (line == "OK" && accepted)
                break;
            else if (line == "ERROR" || line.startsWith("+CMS ERROR") || line.startsWith("+CME ERROR"))
                return {false, QStringLiteral("AT+CMGS: ") + QString::fromLatin1(line)};
        }
    }
    return {true, {}};
}

} // namespace zz
