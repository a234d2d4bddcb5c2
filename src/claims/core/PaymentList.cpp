/*
 * Sums claim payments per person and turns the list into two bank text files and a queue of text
 * messages. open fills a model with the grouped rows, ReadBankSettings supplies the paying account
 * and bank name, and WriteBankFiles and QueueSms then walk that model by column name.
 * WriteBankFiles goes over the list twice: first to find faults, totals and encodings, then to
 * write, so that a bad account is found before a file is begun. Both files are written as
 * temporaries and kept as a pair.
 */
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

#include <optional>

namespace zz {

namespace PaymentList {

namespace {

// FLOOR is applied to the sum, not to each claim: 10.6 and 10.6 give 21, not 20. The LEFT JOINs
// keep persons missing from the register, whose empty account then shows up as a fault. The
// condition that is always true lets the range text begin with " AND".
const QString kList =
    QStringLiteral("SELECT s.code_person, s.mobil, p.national_id, p.name_person, l.name_location, p.acc_num, "
                   "FLOOR(SUM(s.m_repare)) AS s_m_repare, FLOOR(SUM(s.m_damage)) AS s_m_damage "
                   "FROM sup_ins_itm_view s "
                   "LEFT JOIN person p ON p.code_person = s.code_person "
                   "LEFT JOIN service_location l ON l.code_location = p.code_location "
                   "WHERE 1 > 0");

// Written out because the files are opened without text mode, so Qt does not translate line ends.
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

} // namespace

// The mobile number is part of the grouping, so a person whose claims carry two numbers gets two
// rows, each with its own sum. The person code settles the order of equal amounts.
QString statement(const ReportRange& range)
{
    return kList + range.sql +
           QStringLiteral(" GROUP BY s.code_person, s.mobil, p.national_id, p.name_person, l.name_location, "
                          "p.acc_num ORDER BY s_m_repare DESC, s.code_person");
}

void open(QSqlQueryModel& model, const ReportRange& range)
{
    model.setQuery(Db::exec(statement(range), range.params));
    // A query model may load its rows in batches, and rowCount() counts the loaded ones. The bank
    // files and messages loop up to rowCount(), so without this a long list could be cut short.
    while (model.canFetchMore())
        model.fetchMore();
}

// The window count puts the total on the first row, so one fetch tells apart none, one and
// several; anything but exactly one row is refused. `out` is filled before its fields are tested,
// so use it only when the result is true.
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
    // The account must hold no blanks because blanks separate the fields of the BankA file. The
    // bank name goes into the comma-separated file alone, so blanks are allowed there.
    if (!usableField(out.account, false) || !usableField(out.bankName, true)) {
        message = ClaimTexts::kSettingsEmpty;
        return false;
    }
    return true;
}

namespace {

bool isAscii(QStringView text)
{
    for (QChar c : text)
        if (c.unicode() > 0x7f)
            return false;
    return true;
}

// Turns the texts of one bank file into its bytes: as they are when the file
// is ASCII, else in Windows-1256 (the Persian yeh written as the code page's
// yeh). The converter is opened once for the whole file.
class BankEncoder
{
public:
    explicit BankEncoder(bool windows1256) : m_windows1256(windows1256)
    {
        if (m_windows1256)
            m_cd = iconv_open("CP1256", "UTF-8");
    }
    ~BankEncoder()
    {
        // iconv_t(-1) marks both a converter that was not needed and one that failed to open;
        // neither may be closed.
        if (m_cd != iconv_t(-1))
            iconv_close(m_cd);
    }
    // Not copyable: two copies would close the same converter twice.
    BankEncoder(const BankEncoder&) = delete;
    BankEncoder& operator=(const BankEncoder&) = delete;

    // False when a character has no place in the code page.
    bool encode(const QString& text, QByteArray& out)
    {
        if (!m_windows1256) {
            // Relies on the caller having found the text to be ASCII; toLatin1() would replace
            // characters outside Latin-1 without reporting it.
            out = text.toLatin1();
            return true;
        }
        if (m_cd == iconv_t(-1))
            return false;
        QString shown = text;
        shown.replace(QChar(0x06CC), QChar(0x064A)); // Persian yeh: the code page's yeh
        QByteArray utf8 = shown.toUtf8();
        // Windows-1256 takes one byte per character, so this is ample. Ten Persian letters are 20
        // bytes of UTF-8 and get a buffer of 56; 10 are used, 46 are left over, and the resize
        // below trims it to 10.
        out.resize(utf8.size() * 2 + 16);
        char* in = utf8.data();
        size_t inLeft = size_t(utf8.size());
        char* outPtr = out.data();
        size_t outLeft = size_t(out.size());
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr); // a fresh start for each text
        const size_t r = iconv(m_cd, &in, &inLeft, &outPtr, &outLeft);
        // The converter was opened without transliteration, so a character missing from the code
        // page ends in an error here instead of being replaced by a similar one.
        if (r == size_t(-1) || inLeft != 0)
            return false;
        out.resize(out.size() - int(outLeft));
        return true;
    }

private:
    bool m_windows1256;
    iconv_t m_cd = iconv_t(-1);
};

// One bank file being written: the text goes to a temporary file line by line,
// and the file takes its name only at commit.
class BankFileWriter
{
public:
    BankFileWriter(const QString& path, bool windows1256) : m_file(path), m_encoder(windows1256) {}

    // failed() stores the message and returns false, so `|| failed()` records the reason and keeps
    // the result false.
    bool open() { return m_file.open(QIODevice::WriteOnly) || failed(); }
    bool write(const QString& text)
    {
        if (!m_encoder.encode(text, m_bytes)) {
            m_error = QStringLiteral("Windows-1256");
            return false;
        }
        return m_file.write(m_bytes) == m_bytes.size() || failed();
    }
    bool commit() { return m_file.commit() || failed(); }
    const QString& error() const { return m_error; }

private:
    // Keeps the file's error (its name and the reason); false.
    bool failed()
    {
        m_error = m_file.fileName() + QStringLiteral(" : ") + m_file.errorString();
        return false;
    }

    QSaveFile m_file;
    BankEncoder m_encoder;
    QByteArray m_bytes;
    QString m_error;
};

} // namespace

// windows1256 is an output: it tells which encoding the text needed, and is set even when the
// conversion then fails.
bool encodeBankText(const QString& text, QByteArray& out, bool& windows1256)
{
    windows1256 = !isAscii(text);
    return BankEncoder(windows1256).encode(text, out);
}

// `written` is the sign of success; the paths may already be filled in when a later step fails.
// The settings are tested again because they can be handed in without passing through
// ReadBankSettings.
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
    // A person's line: the account and whole rials paid; none for a person paid nothing.
    struct Payment
    {
        QString account;
        Money paid;
    };
    // Used by both passes, so the persons counted in the first are exactly those written in the
    // second and the header's count and total fit the lines.
    auto paymentOf = [&](int r) -> std::optional<Payment> {
        const Money paid = Money::fromField(list.data(list.index(r, fRepare))).floor();
        if (paid.units() == 0)
            return std::nullopt;
        return Payment{list.data(list.index(r, fAccount)).toString().trimmed(), paid};
    };

    // First pass: the persons at fault, N and S, and the code page of each file.
    bool accountsAscii = true;
    for (int r = 0; r < list.rowCount(); ++r) {
        const auto payment = paymentOf(r);
        if (!payment)
            continue;
        // Faults are collected to the end, so the user sees all the persons concerned at once. A
        // negative sum is a fault, while a zero sum was already passed over.
        if (payment->paid.units() < 0 || !usableField(payment->account, false)) {
            result.faults << list.data(list.index(r, fCode)).toString() + QLatin1Char(' ') +
                                 list.data(list.index(r, fName)).toString();
            continue;
        }
        accountsAscii = accountsAscii && isAscii(payment->account);
        ++result.lines;
        result.total = result.total + payment->paid;
    }
    if (!result.faults.isEmpty()) {
        result.message =
            ClaimTexts::kBankRowsAtFault + QLatin1Char('\n') + result.faults.join(QLatin1Char('\n'));
        result.lines = 0;
        result.total = Money();
        return result;
    }
    const bool settingsAscii = isAscii(settings.account);
    // The bank name appears only on the persons' lines of the Bank file, so it does not matter
    // when there are none. With ASCII accounts and a Persian bank name, Bank is written in
    // Windows-1256 and BankA stays ASCII.
    result.windows1256 =
        !(settingsAscii && accountsAscii && (result.lines == 0 || isAscii(settings.bankName)));
    const bool bankAWide = !(settingsAscii && accountsAscii);

    if (!QDir().mkpath(folder)) {
        result.message = ClaimTexts::kBankFileFailed + folder;
        return result;
    }
    result.bankPath = QDir(folder).filePath(QStringLiteral("Bank_") + stamp + QStringLiteral(".TXT"));
    result.bankAPath = QDir(folder).filePath(QStringLiteral("BankA_") + stamp + QStringLiteral(".TXT"));

    // Second pass: both files line by line; a failure leaves neither (an
    // uncommitted file is removed).
    BankFileWriter bank(result.bankPath, result.windows1256);
    BankFileWriter bankA(result.bankAPath, bankAWide);
    const QString n = QString::number(result.lines);
    const QString s = result.total.toString();
    // For two persons paid 1500 and 500, n is 2 and s is 2000: the Bank file opens with a count
    // line and a debit line for 2000, BankA with a single N line. The chain stops at the first
    // failure.
    bool ok = bank.open() && bankA.open() &&
              bank.write(QStringLiteral("1,") + n + QLatin1Char(',') + s + kCrLf + settings.account +
                         QLatin1Char(',') + s + QStringLiteral(",D") + kCrLf) &&
              bankA.write(QStringLiteral("N ") + n + QLatin1Char(' ') + settings.account + QLatin1Char(' ') +
                          s + kCrLf);
    for (int r = 0; ok && r < list.rowCount(); ++r) {
        const auto payment = paymentOf(r);
        if (!payment)
            continue;
        const QString amount = payment->paid.toString();
        ok = bank.write(payment->account + QLatin1Char(',') + amount + QStringLiteral(",C,") +
                        settings.bankName + kCrLf) &&
             bankA.write(payment->account + QLatin1Char(' ') + amount + kCrLf);
    }
    // If the Bank writer has no error, the failure came from BankA. On return both writers are
    // destroyed, which discards their temporary files.
    if (!ok || !bank.commit()) {
        result.message =
            ClaimTexts::kBankFileFailed + (bank.error().isEmpty() ? bankA.error() : bank.error());
        return result;
    }
    // By now the Bank file already carries its final name, so it has to be removed by hand.
    if (!bankA.commit()) {
        QFile::remove(result.bankPath); // the pair or nothing
        result.message = ClaimTexts::kBankFileFailed + bankA.error();
        return result;
    }
    result.written = true;
    return result;
}

QString smsText(const Money& paid, const QString& reportTitle)
{
    return ClaimTexts::kSmsGreeting + paid.floor().toString() + ClaimTexts::kSmsClosing + reportTitle;
}

// Returns how many messages were accepted into the queue. They share one transaction, so an
// exception part way leaves none of them queued.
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
        // Rows without an 11-character number or a positive amount are passed over silently;
        // unlike in the bank files, a negative sum stops nothing here.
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
