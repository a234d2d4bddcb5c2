/*
 * Turns a voice modem's caller-ID report into rows of the callerid table. start must succeed
 * before pump is called, because it opens the serial line and switches the report on. pump then
 * feeds the modem's lines to a parser held as a member, so a report may span two calls, and stores
 * each completed call through recordCall under the configured line number.
 */
#include "CallerIdRecorder.h"

#include <Database.h>

#include <QElapsedTimer>
#include <QSqlQuery>

namespace zz {

std::optional<RecorderLine> ReadRecorderLine(QSqlDatabase db, int codePerson)
{
    QSqlQuery q = Db::exec(db,
                           QStringLiteral("SELECT recorder_device, recorder_line FROM callerid_setting "
                                          "WHERE code_person = ?"),
                           {codePerson});
    // A null or blank device means no recorder is set up; a null line number falls back to 1.
    if (!q.next() || q.value(0).toString().trimmed().isEmpty())
        return std::nullopt;
    RecorderLine line;
    line.device = q.value(0).toString().trimmed();
    line.line = q.value(1).isNull() ? 1 : q.value(1).toInt();
    return line;
}

CallerIdRecorder::CallerIdRecorder(QSqlDatabase db, RecorderLine line) : m_db(db), m_line(std::move(line)) {}

// Reads lines until OK or ERROR; other lines, such as an echo of the command, are passed over. The
// 5000 ms limit applies to each line, not to the whole answer.
bool CallerIdRecorder::command(const QByteArray& at)
{
    m_serial.write(at + "\r");
    for (;;) {
        const QByteArray answer = m_serial.readLine(5000);
        if (answer.isNull() || answer == "ERROR")
            return false;
        if (answer == "OK")
            return true;
    }
}

bool CallerIdRecorder::start(QString* error)
{
    if (!m_serial.open(m_line.device, m_line.baud)) {
        *error = m_serial.errorString();
        return false;
    }
    if (command("AT+VCID=1") || command("AT#CID=1"))
        return true;
    *error = QStringLiteral("%1: the modem accepted neither AT+VCID=1 nor AT#CID=1").arg(m_line.device);
    return false;
}

qint64 CallerIdRecorder::recordCall(QSqlDatabase db, int line, const QString& number)
{
    return Db::scalar(
               db,
               QStringLiteral("INSERT INTO callerid (line, number, code_person, done) VALUES (?, ?, 0, 0) "
                              "RETURNING id"),
               {line, number})
        .toLongLong();
}

int CallerIdRecorder::pump(int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    int recorded = 0;
    while (clock.elapsed() < timeoutMs) {
        // Wait no longer than what is left of timeoutMs: after 300 ms of 500, 200 ms remain.
        const QByteArray line = m_serial.readLine(int(timeoutMs - clock.elapsed()));
        if (line.isNull())
            break;
        if (const std::optional<ModemTexts::CallRecord> call = m_parser.feed(line)) {
            const qint64 id = recordCall(m_db, m_line.line, call->number);
            qInfo("call %lld on line %d from %s", id, m_line.line,
                  call->number.isEmpty() ? "a withheld number" : qPrintable(call->number));
            ++recorded;
        }
    }
    return recorded;
}

} // namespace zz
