/*
 * Tests the insert helpers for SMS gateways and message kinds: how they choose the next key, which
 * defaults they fill in and what the caller's values override. Each test starts on a new database,
 * so the exact keys and counts depend on nothing but the rows inserted within that test. Results
 * are read back with plain SQL, which checks the stored row and not just the returned key.
 */
#include "TestDatabase.h"
#include "TestRegistry.h"

#include <Database.h>
#include <ScrambleText.h>
#include <SmsGatewayRows.h>

#include <QSqlQuery>
#include <QTest>

using namespace zz;

// The gateway rows and message kinds: numbering and the values a new row gets.
class TestSmsRows : public QObject
{
    Q_OBJECT

private slots:
    void init() { test::TestDatabase::createFresh(); }

    // Ids are largest + 1, not the row count + 1 (a deleted row leaves a gap).
    void gatewayIdIsLargestPlusOne()
    {
        // With ids 1 and 5 the row count would give 3, while the largest id gives 6. Both rows are
        // inactive, so they do not add to activeCount() below.
        Db::exec(QStringLiteral("INSERT INTO sms_parameter (id, active) VALUES (1, 0), (5, 0)"));
        const qint64 id =
            SmsGatewayRows::insert({{QStringLiteral("sms_host"), QStringLiteral("https://gw.example/send")}});
        QCOMPARE(id, 6);
        QSqlQuery row = Db::exec(QStringLiteral("SELECT active, name_sms_company, sms_password, sms_host "
                                                "FROM sms_parameter WHERE id = 6"));
        QVERIFY(row.next());
        // The caller passed just the host. A new gateway starts active, with its column's name as
        // the company name and a placeholder password.
        QCOMPARE(row.value(0).toInt(), 1);
        QCOMPARE(row.value(1).toString(), QStringLiteral("name_sms_company"));
        QCOMPARE(row.value(2).toString(), SmsGatewayRows::kPlaceholderPassword);
        QCOMPARE(row.value(3).toString(), QStringLiteral("https://gw.example/send"));
        QCOMPARE(SmsGatewayRows::activeCount(), 1);
        // An empty value list is allowed. The second insert also leaves the first one active, so
        // the count rises to 2.
        QCOMPARE(SmsGatewayRows::insert({}), 7);
        QCOMPARE(SmsGatewayRows::activeCount(), 2);
    }

    void gatewayPasswordIsStoredScrambled()
    {
        const qint64 id = SmsGatewayRows::insert({});
        // Letters outside Latin and a quote check both the scrambling and the way the value is
        // passed to the database.
        const QString password = QStringLiteral("رمز'1");
        SmsGatewayRows::setPassword(id, password);
        const QString stored =
            Db::scalar(QStringLiteral("SELECT sms_password FROM sms_parameter WHERE id = ?"), {id})
                .toString();
        QVERIFY(stored != password);
        // Unscrambling the stored text must give back exactly what was set.
        QCOMPARE(ScrambleText(stored, kUnscramble), password);
    }

    void titleCodeAndWindow()
    {
        // On an empty table numbering starts at 1; after a row with code 40 is added, the next
        // code is 41.
        QCOMPARE(SmsTitleRows::insert({{QStringLiteral("name_sms"), QStringLiteral("نوبت")}}), 1);
        Db::exec(QStringLiteral("INSERT INTO sms_title (code_sms, name_sms) VALUES (40, 'x')"));
        QCOMPARE(SmsTitleRows::insert({}), 41);
        QSqlQuery row =
            Db::exec(QStringLiteral("SELECT name_sms, stime, etime FROM sms_title WHERE code_sms = 1"));
        QVERIFY(row.next());
        QCOMPARE(row.value(0).toString(), QStringLiteral("نوبت"));
        // No hours were given, so the sending window falls back to 08:00 to 20:00.
        QCOMPARE(row.value(1).toString(), QStringLiteral("08:00"));
        QCOMPARE(row.value(2).toString(), QStringLiteral("20:00"));
        // The values also carry a code_sms of 9, but the key must not move: the row is still found
        // under code 1, with its new end time.
        SmsTitleRows::update(
            1, {{QStringLiteral("etime"), QStringLiteral("21:30")}, {QStringLiteral("code_sms"), 9}});
        QCOMPARE(Db::scalar(QStringLiteral("SELECT etime FROM sms_title WHERE code_sms = 1")).toString(),
                 QStringLiteral("21:30"));
    }
};

ZZ_REGISTER_TEST(TestSmsRows)
#include "TestSmsRows.moc"
