/*
 * Checks the person lookups against one small database that initTestCase fills for the whole
 * class, so the later slots must leave its rows unchanged. The tests compare a returned code or
 * text exactly, for found, missing, duplicate and SQL-like input. Before each data row init resets
 * the session and the recorded prompts, so a prompt compared later comes from that row's own
 * lookup.
 */
#include "Rows.h"
#include "TestDatabase.h"
#include "TestRegistry.h"

#include <Database.h>
#include <PersonLookups.h>
#include <Prompt.h>
#include <SessionState.h>

#include <QTest>

using namespace zz;

class TestPersonLookups : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        test::TestDatabase::createFresh();
        test::location(3, QStringLiteral("انبار")).store();
        test::person(20)
            .name(QStringLiteral("زهرا"))
            .nationalId(QStringLiteral("2000000000"))
            .location(3)
            .store();
        test::person(21).name(QStringLiteral("پرویز")).nationalId(QStringLiteral("2100000000")).store();
        // Persons 22 and 23 share one number, so the "first of two" row can show that a duplicate
        // yields 22 and not 0 or 23.
        test::person(22).name(QStringLiteral("دو")).nationalId(QStringLiteral("2200000000")).store();
        test::person(23).name(QStringLiteral("دو دیگر")).nationalId(QStringLiteral("2200000000")).store();
    }

    void init()
    {
        resetSession();
        Prompt::clearShown();
    }

    void findCodeByNationalId_data()
    {
        QTest::addColumn<QString>("nationalId");
        QTest::addColumn<qint64>("code");
        QTest::newRow("found") << "2000000000" << qint64(20);
        QTest::newRow("first of two") << "2200000000" << qint64(22);
        QTest::newRow("none") << "9999999999" << qint64(0);
        QTest::newRow("quote") << "' OR '1'='1" << qint64(0);
        // Taken as a LIKE pattern, "2%" would match the four stored numbers; 0 shows that it is
        // compared as plain text.
        QTest::newRow("pattern characters") << "2%" << qint64(0);
    }

    void findCodeByNationalId()
    {
        QFETCH(QString, nationalId);
        QFETCH(qint64, code);
        QCOMPARE(FindPersonCodeByNationalId(nationalId), code);
    }

    void describeByNationalId()
    {
        QCOMPARE(DescribePersonByNationalId(QStringLiteral("2000000000")),
                 QStringLiteral(" کد برنامه \n\r20\n\r\n\rزهرا\n\r\n\rکد ملی  \n\r2000000000"));
        QVERIFY(DescribePersonByNationalId(QStringLiteral("' OR ''='")).isEmpty());
    }

    void describeByCode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("with workplace")
            << "20" << QStringLiteral(" کلید : 2000000000  :  زهرا  :   انبار") << QStringList{};
        QTest::newRow("without workplace")
            << "21" << QStringLiteral(" کلید : 2100000000  :  پرویز  :   ") << QStringList{};
        QTest::newRow("Persian digits")
            << QStringLiteral("۲۰") << QStringLiteral(" کلید : 2000000000  :  زهرا  :   انبار")
            << QStringList{};
        QTest::newRow("no such person")
            << "77" << QString() << QStringList{QStringLiteral("Record Count person <> 1  77")};
        // The text begins with a valid code, so a conversion that stops at the first non-digit
        // would wrongly find person 20.
        QTest::newRow("not a number")
            << "20 or 1=1" << QString() << QStringList{QStringLiteral("Record Count person <> 1  20 or 1=1")};
    }

    void describeByCode()
    {
        QFETCH(QString, code);
        QFETCH(QString, text);
        QFETCH(QStringList, shown);
        // The lookup has to run before the prompts are read, because it is what records them.
        QCOMPARE(DescribePersonByCode(code), text);
        QCOMPARE(Prompt::shown(), shown);
    }
};

ZZ_REGISTER_TEST(TestPersonLookups)
#include "TestPersonLookups.moc"
