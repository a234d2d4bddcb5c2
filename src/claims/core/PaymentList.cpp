#include "PaymentList.h"

#include "ClaimTexts.h"

#include <Clock.h>
#include <Database.h>
#include <SmsQueue.h>

#include <QDir>
#include <QSaveFile>
#include <QSqlQuery>
#include <QSqlRecord>

#include <iconv.h>

namespace zz {

namespace PaymentList {

namespace {

const QString kList =
    QStringLiteral("SELECT s.code_person, s.mobil, p.national_id, p.name_person, l.name_location, p.acc_num, "
                   "FLOOR(SUM(s.m_repare)) AS s_m_repare, FLOOR(SUM(s.m_damage)) AS s_m_damage "
                   "FROM sup_ins_itm_view s "
                   "LEFT JOIN person p ON p.code_person = s.code_person "
                   "LEFT JOIN service_location l ON l.code_location = p.code_location "
                   "WHERE 1 > 0");

const QString kCrLf = QStringLiteral("\r\n");

// An account number a line can carry: not empty, nothing that splits a field or a line.
bool usableField(const QString& text, bool blanksAllowed)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (c == QLatin1Char(',') || c == QLatin1Char('\r') || c == QLatin1Char('\n') ||
            (!blanksAllowed && c.isSpace()))
            return false;
    }
    return true;
}

bool writeFile(const QString& path, const QByteArray& bytes, QString& error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        error = path + QStringLiteral(" : ") + file.errorString();
        return false;
    }
    return true;
}

} // namespace

QString statement(const ReportRange& range)
{
    return kList + range.sql +
           QStringLiteral(" GROUP BY s.code_person, s.mobil, p.national_id, p.name_person, l.name_location, "
                          "p.acc_num ORDER BY s_m_repare DESC, s.code_person");
}

void open(QSqlQueryModel& model, const ReportRange& range)
{
    model.setQuery(Db::exec(statement(range), range.params));
    while (model.canFetchMore())
        model.fetchMore();
}

bool ReadBankSettings(BankSettings& out, QString& message)
{
    QSqlQuery q = Db::exec(QStringLiteral("SELECT hesab_bardasht, name_str_bank, count(*) OVER () "
                                          "FROM sup_ins_itm_setting"));
    if (!q.next() || q.value(2).toInt() != 1) {
        message = ClaimTexts::kSettingsRows;
        return false;
    }
    out.account = q.value(0).toString().trimmed();
    out.bankName = q.value(1).toString().trimmed();
    if (!usableField(out.account, false) || !usableField(out.bankName, true)) {
        message = ClaimTexts::kSettingsEmpty;
        return false;
    }
    return true;
}

bool encodeBankText(const QString& text, QByteArray& out, bool& windows1256)
{
    bool ascii = true;
    for (QChar c : text)
        if (c.unicode() > 0x7f) {
            ascii = false;
            break;
        }
    windows1256 = !ascii;
    if (ascii) {
        out = text.toLatin1();
        return true;
    }
    QString shown = text;
    shown.replace(QChar(0x06CC), QChar(0x064A)); // Persian yeh: the code page's yeh
    QByteArray utf8 = shown.toUtf8();
    iconv_t cd = iconv_open("CP1256", "UTF-8");
    if (cd == iconv_t(-1))
        return false;
    out.resize(utf8.size() * 2 + 16);
    char* in = utf8.data();
    size_t inLeft = size_t(utf8.size());
    char* outPtr = out.data();
    size_t outLeft = size_t(out.size());
    const size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (r == size_t(-1) || inLeft != 0)
        return false;
    out.resize(out.size() - int(outLeft));
    return true;
}

BankFiles WriteBankFiles(const QSqlQueryModel& list, const BankSettings& settings, const QString& folder,
                         const QString& stamp)
{
    BankFiles result;
    if (!usableField(settings.account, false) || !usableField(settings.bankName, true)) {
        result.message = ClaimTexts::kSettingsEmpty;
        return result;
    }
    const QSqlRecord fields = list.record();
    const int fCode = fields.indexOf(QStringLiteral("code_person"));
    const int fName = fields.indexOf(QStringLiteral("name_person"));
    const int fAccount = fields.indexOf(QStringLiteral("acc_num"));
    const int fRepare = fields.indexOf(QStringLiteral("s_m_repare"));
    QString details;
    QString detailsA;
    for (int r = 0; r < list.rowCount(); ++r) {
        const QSqlRecord row = list.record(r);
        const Money paid = Money::fromField(row.value(fRepare)).floor();
        if (paid.units() == 0)
            continue;
        const QString account = row.value(fAccount).toString().trimmed();
        if (paid.units() < 0 || !usableField(account, false)) {
            result.faults << row.value(fCode).toString() + QLatin1Char(' ') + row.value(fName).toString();
            continue;
        }
        const QString amount = paid.toString();
        details += account + QLatin1Char(',') + amount + QStringLiteral(",C,") + settings.bankName + kCrLf;
        detailsA += account + QLatin1Char(' ') + amount + kCrLf;
        ++result.lines;
        result.total = result.total + paid;
    }
    if (!result.faults.isEmpty()) {
        result.message =
            ClaimTexts::kBankRowsAtFault + QLatin1Char('\n') + result.faults.join(QLatin1Char('\n'));
        result.lines = 0;
        result.total = Money();
        return result;
    }
    const QString n = QString::number(result.lines);
    const QString s = result.total.toString();
    const QString bank = QStringLiteral("1,") + n + QLatin1Char(',') + s + kCrLf + settings.account +
                         QLatin1Char(',') + s + QStringLiteral(",D") + kCrLf + details;
    const QString bankA = QStringLiteral("N ") + n + QLatin1Char(' ') + settings.account + QLatin1Char(' ') +
                          s + kCrLf + detailsA;
    QByteArray bankBytes;
    QByteArray bankABytes;
    bool wideA = false;
    if (!encodeBankText(bank, bankBytes, result.windows1256) || !encodeBankText(bankA, bankABytes, wideA)) {
        result.message = ClaimTexts::kBankFileFailed + QStringLiteral("Windows-1256");
        return result;
    }
    if (!QDir().mkpath(folder)) {
        result.message = ClaimTexts::kBankFileFailed + folder;
        return result;
    }
    result.bankPath = QDir(folder).filePath(QStringLiteral("Bank_") + stamp + QStringLiteral(".TXT"));
    result.bankAPath = QDir(folder).filePath(QStringLiteral("BankA_") + stamp + QStringLiteral(".TXT"));
    QString error;
    if (!writeFile(result.bankPath, bankBytes, error)) {
        result.message = ClaimTexts::kBankFileFailed + error;
        return result;
    }
    if (!writeFile(result.bankAPath, bankABytes, error)) {
        QFile::remove(result.bankPath); // the pair or nothing
        result.message = ClaimTexts::kBankFileFailed + error;
        return result;
    }
    result.written = true;
    return result;
}

QString smsText(const Money& paid, const QString& reportTitle)
{
    return ClaimTexts::kSmsGreeting + paid.floor().toString() + ClaimTexts::kSmsClosing + reportTitle;
}

int QueueSms(const QSqlQueryModel& list, const QString& reportTitle, int userCode)
{
    const QSqlRecord fields = list.record();
    const int fCode = fields.indexOf(QStringLiteral("code_person"));
    const int fMobile = fields.indexOf(QStringLiteral("mobil"));
    const int fRepare = fields.indexOf(QStringLiteral("s_m_repare"));
    int queued = 0;
    Transaction tx;
    for (int r = 0; r < list.rowCount(); ++r) {
        const QSqlRecord row = list.record(r);
        const QString mobile = row.value(fMobile).toString().trimmed();
        const Money paid = Money::fromField(row.value(fRepare)).floor();
        if (mobile.size() != 11 || paid.units() <= 0)
            continue;
        SmsRow sms;
        sms.number = mobile;
        sms.message = smsText(paid, reportTitle);
        sms.codePerson = row.value(fCode).toLongLong();
        sms.codeUserIns = userCode;
        sms.insTime = Clock::now();
        if (InsertSmsRow(sms))
            ++queued;
    }
    tx.commit();
    return queued;
}

} // namespace PaymentList

} // namespace zz
