/*
 * Follows payments from the typed report range to what leaves the program: the list per person,
 * the two bank text files and the queued SMS messages. A small set of rows is stored before each
 * run; month() gives the range that selects the wanted ones, and PaymentList::open fills the model
 * that the file writer and the SMS queue both take. The amounts are chosen so that each row kept
 * out, rounded down or paid nothing changes a total if it is handled differently. The failure
 * tests also check that a refused export leaves no file in the folder.
 */
#include "ClaimFixture.h"
#include "TestRegistry.h"

#include <ClaimReportRange.h>
#include <ClaimTexts.h>
#include <PaymentList.h>

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

using namespace zz;
using F = zz::test::ClaimFixture;

namespace {

// Four persons paid in documents 20 and 21 (type 2) of 1403/04: 300 gets
// 1,500,000, 100 gets 1,250,000 (two rows), 400 gets 750,000.5 (floored), 500
// gets 0; a row of another month and one of type 1 stay out.
void paymentRows()
{
    test::person(300)
        .name(QStringLiteral("سارا یگانه"))
        .nationalId(QStringLiteral("0000000300"))
        .asHead()
        .with("acc_num", QStringLiteral("3003003003"))
        .mobile(QStringLiteral("09120000300"))
        .store();
    // The mobile number is too short, so this person is paid and gets a bank line but no SMS.
    test::person(400)
        .name(QStringLiteral("کامران نیک"))
        .nationalId(QStringLiteral("0000000400"))
        .asHead()
        .with("acc_num", QStringLiteral("4004004004"))
        .mobile(QStringLiteral("0912"))
        .store();
    // Account and mobile are complete, so only the paid amount of 0 can keep this person out of
    // the files and messages.
    test::person(500)
        .name(QStringLiteral("نادر صفر"))
        .nationalId(QStringLiteral("0000000500"))
        .asHead()
        .with("acc_num", QStringLiteral("5005005005"))
        .mobile(QStringLiteral("09120000500"))
        .store();
    // The head, code 100, is already there after F::prepare(), so only the account and the mobile
    // are filled in.
    Db::exec(QStringLiteral(
                 "UPDATE person SET acc_num = '1001001001', mobil = '09120000100' WHERE code_person = ?"),
             {F::kHead});
    F::header(20, 20, 2, 1);
    F::header(21, 21, 2, 1);
    F::header(22, 22, 1, 1);
    // The arguments are row id, header id, head, dependant (0 for the head himself), service and
    // paid amount.
    F::row(1, 20, 300, 0, F::kService, 1500000);
    F::row(2, 20, F::kHead, 0, F::kService, 1000000);
    // Paid for the dependant but summed under the head: 1,000,000 + 250,000 = 1,250,000 for person
    // 100.
    F::row(3, 21, F::kHead, F::kDependant, F::kService2, 250000);
    F::row(4, 21, 400, 0, F::kService, 750000);
    F::row(5, 21, 500, 0, F::kService, 0);
    F::row(6, 22, 300, 0, F::kService, 999);
    // Document 21 fits the number and the type, so only the date set below keeps this row out. If
    // it were counted, person 300 would show 1,500,777.
    F::row(7, 21, 300, 0, F::kService, 777);
    // Half a rial, to show that the amount is cut and not rounded up: list and files must both
    // give 750000.
    Db::exec(QStringLiteral("UPDATE sup_ins_itm SET m_repare = 750000.5 WHERE id_sup_ins_itm = 4"));
    // The header id can serve as document number because headers 20 to 22 were stored with both
    // equal. This update dates all rows, so it has to run before the one that moves row 7 to
    // another month.
    Db::exec(QStringLiteral("UPDATE sup_ins_itm SET num_doc = id_sup_ins_hdr, sdate = '1403/04/15'"));
    Db::exec(QStringLiteral("UPDATE sup_ins_itm SET sdate = '1403/05/15' WHERE id_sup_ins_itm = 7"));
}

ReportRange month()
{
    // Both ends and the type are given, which selects rows 1 to 5: row 6 fails on number and type,
    // row 7 on the date.
    return BuildReportRange(QStringLiteral("1403/04/01"), QStringLiteral("1403/04/31"), QStringLiteral("20"),
                            QStringLiteral("21"), QStringLiteral("2"));
}

// The one settings row (the new database has it) with these bank fields.
void settingsRow(const QString& account, const QString& bank)
{
    // There is no WHERE clause, so this relies on the table holding its single row; with an empty
    // table nothing would be stored.
    Db::exec(QStringLiteral("UPDATE sup_ins_itm_setting SET hesab_bardasht = ?, name_str_bank = ?"),
             {account, bank});
}

QByteArray contents(const QString& path)
{
    // Opened without text mode, so the \r\n line ends are compared as they are on disk on every
    // platform. A file that cannot be opened gives an empty array, which fails the comparison.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestPaymentList : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        F::prepare();
        paymentRows();
    }

    void theRangeRule_data()
    {
        QTest::addColumn<QStringList>("typed"); // date from, to, number from, to, type
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("dateLabel");
        QTest::addColumn<QString>("numberLabel");
        QTest::addColumn<QString>("error");
        // One end alone means exactly that day and that number, not "from there on", and the
        // labels name a single value.
        QTest::newRow("only from") << QStringList{"1403/04/01", "", "20", "", ""}
                                   << " AND s.sdate = ? AND s.num_doc = ?"
                                   << " تاریخ  : 1403/04/01"
                                   << " شماره سند  : 20"
                                   << "";
        // The upper end alone is treated the same way. Its number is typed in Persian digits and
        // must come out as 21.
        QTest::newRow("only to") << QStringList{"", "1403/04/31", "", "۲۱", ""}
                                 << " AND s.sdate = ? AND s.num_doc = ?"
                                 << " تاریخ  : 1403/04/31"
                                 << " شماره سند  : 21"
                                 << "";
        // The placeholders stand in a fixed order: two dates, two numbers, then the type. Values
        // typed by the user do not become part of the SQL text.
        QTest::newRow("both and type")
            << QStringList{"1403/04/01", "1403/04/31", "20", "21", "2"}
            << " AND s.sdate BETWEEN ? AND ? AND s.num_doc BETWEEN ? AND ? AND s.code_type = ?"
            << "  تاریخ از : 1403/04/01 تا  1403/04/31"
            << " شماره سند از   : 20 تا : 21"
            << "";
        // One bad field empties the SQL and both labels, although the date and the number are
        // valid.
        QTest::newRow("letter in the type") << QStringList{"1403/04/01", "", "20", "", "2x"} << ""
                                            << ""
                                            << "" << ClaimTexts::kTypeNotANumber;
        // The message repeats the refused text as typed, so the user can see which field is meant.
        QTest::newRow("quote in a number") << QStringList{"1403/04/01", "", "20' --", "", ""} << ""
                                           << ""
                                           << "" << ClaimTexts::kNotANumber + "20' --";
    }

    void theRangeRule()
    {
        QFETCH(QStringList, typed);
        QFETCH(QString, sql);
        QFETCH(QString, dateLabel);
        QFETCH(QString, numberLabel);
        QFETCH(QString, error);
        // The five texts are taken by position, so a data row must supply all of them, with "" for
        // a field left blank.
        const ReportRange r = BuildReportRange(typed[0], typed[1], typed[2], typed[3], typed[4]);
        QCOMPARE(r.error, error);
        QCOMPARE(r.sql, sql);
        QCOMPARE(r.dateLabel, dateLabel);
        QCOMPARE(r.numberLabel, numberLabel);
    }

    void theListIsPerPersonLargestFirst()
    {
        QSqlQueryModel list;
        PaymentList::open(list, month());
        QStringList got;
        for (int r = 0; r < list.rowCount(); ++r)
            got << list.record(r).value(QStringLiteral("code_person")).toString() + QLatin1Char('=') +
                       Money::fromField(list.record(r).value(QStringLiteral("s_m_repare"))).toString();
        // Person 500 stays in the list with 0; leaving out persons paid nothing is left to the
        // files and the messages.
        QCOMPARE(got, (QStringList{"300=1500000", "100=1250000", "400=750000", "500=0"}));
    }

    // The example users know (three persons, 3,500,000), plus a person paid nothing.
    void bothBankFilesByteForByte()
    {
        settingsRow(QStringLiteral("0109876543"), QStringLiteral("Bank Melli Markazi"));
        PaymentList::BankSettings settings;
        QString message;
        QVERIFY(PaymentList::ReadBankSettings(settings, message));
        QSqlQueryModel list;
        PaymentList::open(list, month());
        QTemporaryDir dir;
        // Neither folder level exists in the new temporary directory, so the writer has to create
        // both.
        const QString folder = dir.filePath(QStringLiteral("Export/Sup_Ins"));
        const PaymentList::BankFiles files =
            PaymentList::WriteBankFiles(list, settings, folder, QStringLiteral("2024731930"));
        QVERIFY2(files.written, qPrintable(files.message));
        // Four persons are listed but three are paid: 1,500,000 + 1,250,000 + 750,000 = 3,500,000.
        QCOMPARE(files.lines, 3);
        QCOMPARE(files.total.toString(), QStringLiteral("3500000"));
        // The bank name is plain ASCII here, so no code page is needed.
        QVERIFY(!files.windows1256);
        QCOMPARE(files.bankPath, folder + QStringLiteral("/Bank_2024731930.TXT"));
        // The first line holds the number of persons and the total, the second the account debited
        // with that total, then one line per person in the order of the list. The account is text
        // throughout, which keeps its leading zero.
        QCOMPARE(contents(files.bankPath), QByteArray("1,3,3500000\r\n"
                                                      "0109876543,3500000,D\r\n"
                                                      "3003003003,1500000,C,Bank Melli Markazi\r\n"
                                                      "1001001001,1250000,C,Bank Melli Markazi\r\n"
                                                      "4004004004,750000,C,Bank Melli Markazi\r\n"));
        // The second file carries the same accounts and amounts separated by blanks, with count,
        // account and total in one heading line and no bank name.
        QCOMPARE(contents(files.bankAPath), QByteArray("N 3 0109876543 3500000\r\n"
                                                       "3003003003 1500000\r\n"
                                                       "1001001001 1250000\r\n"
                                                       "4004004004 750000\r\n"));
        // No temporary file is left beside them.
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 2);
    }

    void aPersianBankNameIsWrittenInTheArabicCodePage()
    {
        settingsRow(QStringLiteral("0109876543"), QStringLiteral("بانک ملی"));
        PaymentList::BankSettings settings;
        QString message;
        QVERIFY(PaymentList::ReadBankSettings(settings, message));
        QSqlQueryModel list;
        PaymentList::open(list, month());
        QTemporaryDir dir;
        const PaymentList::BankFiles files =
            PaymentList::WriteBankFiles(list, settings, dir.path(), QStringLiteral("1"));
        QVERIFY(files.written);
        QVERIFY(files.windows1256);
        // ب ا ن ک (keheh 0x98) blank م ل ی (written as the Arabic yeh 0xED)
        const QByteArray name("\xC8\xC7\xE4\x98\x20\xE3\xE1\xED");
        // Only one person's line is searched for, up to its line end, so the test is about the
        // bytes of the name and not the layout checked above.
        QVERIFY(contents(files.bankPath).contains(QByteArray("3003003003,1500000,C,") + name + "\r\n"));
        QVERIFY(!files.windows1256 || !contents(files.bankAPath).isEmpty());
        QByteArray bytes;
        bool wide = false;
        // A character that the Arabic code page lacks makes the encoder return false instead of
        // writing a substitute such as "?".
        QVERIFY(!PaymentList::encodeBankText(QStringLiteral("漢"), bytes, wide));
    }

    // The files are written line by line: a bank name the code page cannot hold
    // is found only then, and leaves neither file behind.
    void aBankNameOutsideTheCodePageLeavesNoFile()
    {
        QSqlQueryModel list;
        PaymentList::open(list, month());
        QTemporaryDir dir;
        // The settings are given directly as account and bank name, so ReadBankSettings plays no
        // part in this failure.
        const PaymentList::BankFiles files = PaymentList::WriteBankFiles(
            list, {QStringLiteral("0109876543"), QStringLiteral("بانک 漢")}, dir.path(), QStringLiteral("1"));
        QVERIFY(!files.written);
        QCOMPARE(files.message, ClaimTexts::kBankFileFailed + QStringLiteral("Windows-1256"));
        // Hidden files are listed too, so a temporary file with a leading dot would also be
        // noticed.
        QVERIFY(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }

    void settingsThatAreNotOneRowAreRefused_data()
    {
        // This is the number of settings rows in the table when the settings are read.
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("message");
        QTest::newRow("no row") << 0 << "0109876543" << ClaimTexts::kSettingsRows;
        QTest::newRow("two rows") << 2 << "0109876543" << ClaimTexts::kSettingsRows;
        QTest::newRow("empty account") << 1 << "" << ClaimTexts::kSettingsEmpty;
        // A comma inside the account would split it into two fields of the comma-separated file.
        QTest::newRow("account with a comma") << 1 << "0109,876543" << ClaimTexts::kSettingsEmpty;
    }

    void settingsThatAreNotOneRowAreRefused()
    {
        QFETCH(int, rows);
        QFETCH(QString, account);
        QFETCH(QString, message);
        // This must come first: the case of two rows is made by copying the row written here.
        settingsRow(account, QStringLiteral("Bank"));
        if (rows == 0)
            Db::exec(QStringLiteral("DELETE FROM sup_ins_itm_setting"));
        // The table holds one row at this point, so inserting its own contents gives exactly two.
        if (rows == 2)
            Db::exec(QStringLiteral("INSERT INTO sup_ins_itm_setting (hesab_bardasht, name_str_bank) "
                                    "SELECT hesab_bardasht, name_str_bank FROM sup_ins_itm_setting"));
        PaymentList::BankSettings settings;
        QString shown;
        QVERIFY(!PaymentList::ReadBankSettings(settings, shown));
        QCOMPARE(shown, message);
    }

    void aPaidPersonWithoutAccountStopsBothFiles()
    {
        Db::exec(QStringLiteral("UPDATE person SET acc_num = NULL WHERE code_person = 400"));
        // A blank inside the account is a fault as well; it is the separator of the second file.
        Db::exec(QStringLiteral("UPDATE person SET acc_num = '1001 001' WHERE code_person = ?"), {F::kHead});
        Db::exec(QStringLiteral(
            "UPDATE person SET acc_num = NULL WHERE code_person = 500")); // paid nothing: no line
        // Opened after the updates, so the model cannot hold the earlier accounts.
        QSqlQueryModel list;
        PaymentList::open(list, month());
        QTemporaryDir dir;
        const PaymentList::BankFiles files = PaymentList::WriteBankFiles(
            list, {QStringLiteral("0109876543"), QStringLiteral("Bank")}, dir.path(), QStringLiteral("1"));
        QVERIFY(!files.written);
        // All persons at fault are reported together, as code and name in the order of the list:
        // 100 with 1,250,000 before 400 with 750,000. Person 500 has no account either but is paid
        // nothing and is not a fault.
        QCOMPARE(files.faults, (QStringList{"100 علی رضایی", "400 کامران نیک"}));
        QVERIFY(files.message.startsWith(ClaimTexts::kBankRowsAtFault));
        // Person 300 is in order, yet nothing is written for him: the export is all or nothing.
        QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    }

    void aFolderThatCannotBeWrittenIsAFailure()
    {
        QSqlQueryModel list;
        PaymentList::open(list, month());
        QTemporaryDir dir;
        // An ordinary file takes the place of the parent folder, so "file/sub" cannot be created
        // whatever rights the test runs with.
        QFile blocker(dir.filePath(QStringLiteral("file")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const PaymentList::BankFiles files =
            PaymentList::WriteBankFiles(list, {QStringLiteral("0109876543"), QStringLiteral("Bank")},
                                        dir.filePath(QStringLiteral("file/sub")), QStringLiteral("1"));
        QVERIFY(!files.written);
        QVERIFY(files.message.startsWith(ClaimTexts::kBankFileFailed));
    }

    void smsForPaidPersonsWithAMobile()
    {
        QSqlQueryModel list;
        PaymentList::open(list, month());
        // Persons 100 and 300 are left of the four. The last argument is the user code, found
        // again in code_user_ins.
        QCOMPARE(PaymentList::QueueSms(list, QStringLiteral("صندوق رفاه"), 1), 2);
        // Sorted by person, since the list itself is ordered by amount and has 300 before 100.
        QSqlQuery q = Db::exec(QStringLiteral(
            "SELECT code_person, sms_num, sms_msg, code_user_ins FROM sms ORDER BY code_person"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), F::kHead);
        QCOMPARE(q.value(1).toString(), QStringLiteral("09120000100"));
        QCOMPARE(
            q.value(2).toString(),
            QStringLiteral(" همکار محترم مبلغ1250000ریال بابت خدمات تکمیل درمان واریز گردید.صندوق رفاه"));
        QCOMPARE(q.value(3).toInt(), 1);
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 300);
        QVERIFY(!q.next()); // 400: a short mobile; 500: paid nothing
    }
};

ZZ_REGISTER_TEST(TestPaymentList)

#include "TestPaymentList.moc"
