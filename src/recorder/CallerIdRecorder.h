#pragma once

#include <ModemTexts.h>
#include <SerialLine.h>

#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace zz {

// Where a recorder listens: the modem's serial device and the telephone line
// number its calls are recorded with.
struct RecorderLine
{
    QString device;
    int line = 1;
    int baud = 115200;
};

// The recorder's line settings kept in a user's callerid_setting row
// (recorder_device, recorder_line); nullopt when the row has no device.
std::optional<RecorderLine> ReadRecorderLine(QSqlDatabase db, int codePerson);

// Reads a voice modem's caller-ID report (AT+VCID=1: DATE, TIME, NMBR, NAME
// lines) and writes one callerid row per call with its line number. The
// database matches the number to a person (mobile or telephone) and announces
// the row to the monitors.
class CallerIdRecorder
{
public:
    CallerIdRecorder(QSqlDatabase db, RecorderLine line);

    // Opens the device and switches caller ID on (AT+VCID=1, else AT#CID=1);
    // false with error when the device cannot be opened or neither command is accepted.
    bool start(QString* error);
    // Reads the modem for up to timeoutMs; returns the number of calls recorded.
    // Unknown and garbled lines are skipped.
    int pump(int timeoutMs);
    bool hungUp() const { return m_serial.hungUp(); }

    // Writes one call (number empty for a withheld number); returns its id.
    static qint64 recordCall(QSqlDatabase db, int line, const QString& number);

private:
    bool command(const QByteArray& at);

    QSqlDatabase m_db;
    RecorderLine m_line;
    SerialLine m_serial;
    ModemTexts::CallerIdParser m_parser;
};

} // namespace zz
