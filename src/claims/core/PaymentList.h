#pragma once

#include "ClaimReportRange.h"

#include <Money.h>

#include <QSqlQueryModel>
#include <QString>
#include <QStringList>

namespace zz {

// The payment list to persons (Q_Sum_m_repare_person): per main person of the
// range, his mobile, national id, name, workplace, account number and the
// floored totals of indemnity and damage; largest payment first.
namespace PaymentList {

QString statement(const ReportRange& range);
// Opens the list into the model (every row read).
void open(QSqlQueryModel& model, const ReportRange& range);

// The settings the bank files need (the one row of sup_ins_itm_setting).
struct BankSettings
{
    QString account;  // hesab_bardasht (A)
    QString bankName; // name_str_bank (B)
};
// The settings row; false with the message when the table does not hold exactly
// one row or a field is empty.
bool ReadBankSettings(BankSettings& out, QString& message);

struct BankFiles
{
    bool written = false;
    QString message;    // why nothing was written
    QStringList faults; // the persons at fault ("code name")
    QString bankPath;   // Bank_<stamp>.TXT
    QString bankAPath;  // BankA_<stamp>.TXT
    int lines = 0;      // detail lines in each file (N)
    Money total;        // S
    bool windows1256 = false;
};

// Writes Bank_<stamp>.TXT and BankA_<stamp>.TXT into the folder (created when
// missing) from the list's rows: one detail line per person with a total above
// 0, in the list's order; N and S count and add those lines. Every line ends in
// CR LF. Nothing is written when a person to be paid has no usable account
// number (empty, or holding a comma, a blank or a line break) or a negative
// total, or when the settings would break a line; each file goes to a
// temporary name and is renamed when complete.
BankFiles WriteBankFiles(const QSqlQueryModel& list, const BankSettings& settings, const QString& folder,
                         const QString& stamp);

// The bytes of a bank file's text: ASCII when every character is, otherwise
// Windows-1256 (the workstations' Arabic code page; the Persian yeh is written
// as the Arabic yeh it shows as there). False when a character has no place in
// that code page.
bool encodeBankText(const QString& text, QByteArray& out, bool& windows1256);

// The payment message of one person: the greeting, the whole rials paid, the
// closing sentence and the report title.
QString smsText(const Money& paid, const QString& reportTitle);
// Queues one message per person of the list paid more than 0 whose mobile
// number has 11 characters, through the shared SMS queue, in one transaction.
// Returns the number queued.
int QueueSms(const QSqlQueryModel& list, const QString& reportTitle, int userCode);

} // namespace PaymentList

} // namespace zz
