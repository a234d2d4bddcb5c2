#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace zz::ModemTexts {

// ---- SMS (GSM modem, text mode) ------------------------------------------------

// True when every character can go in the GSM default alphabet as plain ASCII
// (letters, digits, blanks and common signs); anything else (Persian) goes as UCS-2.
bool fitsGsmAscii(const QString& text);

// The parts of a message: up to 160 characters each for GSM text, 70 for UCS-2
// text, cut at a blank when one is near the end of a part. Parts are sent as
// separate messages in order.
QStringList splitMessage(const QString& text);

// The UTF-16 big-endian hex text ("سلام" -> "0633064406270645").
QByteArray ucs2Hex(const QString& text);
// Back from hex; nullopt for text that is not whole UTF-16 hex.
std::optional<QString> fromUcs2Hex(const QByteArray& hex);

// ---- caller ID (voice modem, AT+VCID=1) ----------------------------------------

// One call as the modem reports it: "DATE = 1214", "TIME = 1030",
// "NMBR = 09121234567", "NAME = ...". A withheld or unknown number ("P", "O")
// gives an empty number.
struct CallRecord
{
    QString date; // MMDD as reported
    QString time; // HHMM
    QString number;
    QString name;
};

// Collects the caller-ID lines of one call. feed() returns a record once its
// NMBR line has come (RING, OK and unknown or garbled lines are ignored; a
// number with characters other than digits, "+", "#" and "*" is garbled).
class CallerIdParser
{
public:
    std::optional<CallRecord> feed(const QByteArray& line);

private:
    CallRecord m_current;
};

} // namespace zz::ModemTexts
