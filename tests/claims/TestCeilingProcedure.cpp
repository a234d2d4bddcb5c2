/*
 * Tests the ceiling check that stored operation 4141 answers, and the data module's handling of
 * the indemnity field when the clerk leaves it. The helpers build the twelve values, run the
 * operation and copy its rows out. Each test seeds ceilings, and where needed a document and a
 * paid row, through the fixture before it makes the call. Messages go through Prompt: answers are
 * queued before a call that asks, and the shown texts are compared afterwards.
 */
#include "ClaimFixture.h"
#include "TestRegistry.h"

#include <ClaimTexts.h>
#include <StoredProcedure.h>
#include <TSup_Ins_DMF.h>

#include <QSqlRecord>
#include <QTest>

using namespace zz;
using F = zz::test::ClaimFixture;

namespace {

// Runs operation 4141 with the twelve values and returns its rows.
QList<QSqlRecord> run4141(const QStringList& values)
{
    // The model is reached through this local object, so the records are copied into a list before
    // it goes out of scope. A row count of 0 or less gives an empty list, which the callers' size
    // checks report.
    StoredProcedure procedure;
    const int rows =
        procedure.run(kExecProc, QStringLiteral("4141"), QStringLiteral("1"), QuotedParams(values));
    QList<QSqlRecord> out;
    for (int i = 0; i < rows; ++i)
        out << procedure.model()->record(i);
    return out;
}

// The values are read by position, so their order is the contract: the dependant stands at places
// 3 and 5, the center at 4 and 6. A sub of 0 asks for the head himself. The amount stays text so
// that grouped or unreadable input arrives as typed.
QStringList values(const QString& rowId, int person, int sub, int service, const QString& amount)
{
    const QString s = QString::number(sub);
    const QString c = QString::number(F::kCenter);
    return {rowId,
            QString::number(person),
            s,
            c,
            s,
            c,
            QStringLiteral("501"),
            QString::number(service),
            QStringLiteral("1403/05/01"),
            amount,
            QStringLiteral("1"),
            QStringLiteral("1")};
}

// Going through Money lets the expected amounts be written as plain digits, whatever form the
// field has in the record.
QString plain(const QVariant& v)
{
    return Money::fromField(v).toString();
}

} // namespace

class TestCeilingProcedure : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init before each data row, not once per function, so every row seeds its
    // ceilings and payments after its own prepare.
    void init() { F::prepare(); }
    void cleanup() { Clock::reset(); }

    void answersWithOneRow_data()
    {
        QTest::addColumn<qint64>("serviceCap");
        QTest::addColumn<qint64>("typeCap");
        QTest::addColumn<qint64>("paid"); // by the head, service kService
        QTest::addColumn<QString>("rowId");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<bool>("hasService");
        QTest::addColumn<bool>("hasType");
        QTest::addColumn<bool>("allow");
        QTest::addColumn<QString>("difference");
        QTest::addColumn<QString>("used");
        QTest::addColumn<QString>("messageHas"); // empty: no message
        QTest::newRow("no ceiling") << qint64(0) << qint64(0) << qint64(0) << ""
                                    << "1500000" << false << false << true << "1500000"
                                    << "0"
                                    << "";
        // 5,000,000 less the 4,000,000 paid leaves exactly 1,000,000, and an amount equal to the
        // rest is still allowed.
        QTest::newRow("within the service ceiling") << qint64(5000000) << qint64(0) << qint64(4000000) << ""
                                                    << "1,000,000" << true << false << true << "1000000"
                                                    << "4000000"
                                                    << "";
        QTest::newRow("past the service ceiling") << qint64(5000000) << qint64(0) << qint64(4000000) << ""
                                                  << "1500000" << true << false << false << "1000000"
                                                  << "4000000"
                                                  << "سقف سرویس";
        // 5,000,000 less 5,200,000 would be -200,000; the answer stops at 0, in the message as
        // well.
        QTest::newRow("paid past the ceiling: nothing left")
            << qint64(5000000) << qint64(0) << qint64(5200000) << ""
            << "1" << true << false << false << "0"
            << "5200000"
            << "مبلغ مانده از سقف : 0";
        QTest::newRow("the section-type ceiling of the family")
            << qint64(0) << qint64(3000000) << qint64(2500000) << ""
            << "600000" << false << true << false << "500000"
            << "2500000"
            << "سقف نوع بخش";
        // Row 1 is the row being edited, so its own 1,000,000 is not counted as used. Counted, it
        // would leave nothing and the unchanged amount would be refused.
        QTest::newRow("the edited row is left out") << qint64(1000000) << qint64(0) << qint64(1000000) << "1"
                                                    << "1000000" << true << false << true << "1000000"
                                                    << "0"
                                                    << "";
        QTest::newRow("an unreadable amount") << qint64(1000000) << qint64(0) << qint64(0) << ""
                                              << "۱۲x" << true << false << false << "0"
                                              << "0"
                                              << "معتبر نیست";
    }

    void answersWithOneRow()
    {
        QFETCH(qint64, serviceCap);
        QFETCH(qint64, typeCap);
        QFETCH(qint64, paid);
        QFETCH(QString, rowId);
        QFETCH(QString, amount);
        QFETCH(bool, hasService);
        QFETCH(bool, hasType);
        QFETCH(bool, allow);
        QFETCH(QString, difference);
        QFETCH(QString, used);
        QFETCH(QString, messageHas);
        if (serviceCap)
            F::serviceLimit(F::kService, serviceCap);
        if (typeCap)
            F::typeLimit(501, typeCap);
        F::header(1, 1, 1, 1);
        // For a section-type ceiling the earlier row belongs to the dependant while the call asks
        // for the head, so the used 2,500,000 can only come from a sum over the family.
        if (paid)
            F::row(1, 1, F::kHead, typeCap ? F::kDependant : 0, F::kService, paid);
        const QList<QSqlRecord> rows = run4141(values(rowId, F::kHead, 0, F::kService, amount));
        QCOMPARE(rows.size(), 1);
        const QSqlRecord r = rows.first();
        QCOMPARE(r.count(), 8);
        // The order matters as much as the names, because the values below are read by index.
        // Columns limit_repare and temporary_pre_payment are checked by name only.
        const QStringList columns{"has_limit_service",     "has_limit_type_service",
                                  "allow_continue",        "difference_repare",
                                  "limit_repare",          "use_repare",
                                  "temporary_pre_payment", "sp_message"};
        for (int i = 0; i < columns.size(); ++i)
            QCOMPARE(r.fieldName(i), columns.at(i));
        QCOMPARE(r.value(0).toBool(), hasService);
        QCOMPARE(r.value(1).toBool(), hasType);
        QCOMPARE(r.value(2).toBool(), allow);
        QCOMPARE(plain(r.value(3)), difference);
        QCOMPARE(plain(r.value(5)), used);
        if (messageHas.isEmpty())
            QCOMPARE(r.value(7).toString(), QString());
        else
            QVERIFY2(r.value(7).toString().contains(messageHas), qPrintable(r.value(7).toString()));
    }

    // Values are data: a quote or a statement inside a value changes nothing.
    void valuesAreNeverRun()
    {
        F::serviceLimit(F::kService, 1000);
        const int persons = Db::scalar(QStringLiteral("SELECT count(*) FROM person")).toInt();
        const QList<QSqlRecord> rows = run4141(values(QStringLiteral("1); DELETE FROM person; --"), F::kHead,
                                                      0, F::kService, QStringLiteral("5' OR '1'='1")));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value(QStringLiteral("allow_continue")).toBool(), false);
        QCOMPARE(Db::scalar(QStringLiteral("SELECT count(*) FROM person")).toInt(), persons);
        // Too few values still give one row.
        QCOMPARE(run4141({QStringLiteral("")}).size(), 1);
    }

    // Leaving the indemnity field: the window's rule around the call.
    void leavingTheIndemnity_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("repare");    // the row's indemnity afterwards
        QTest::addColumn<QStringList>("shown"); // messages, each compared by its start
        const QString limit = ClaimTexts::kCeilingProcedure;
        QTest::newRow("within: unchanged") << true << "300"
                                           << "300" << QStringList{};
        // The ceiling is 1000 and the row's own stored 700 is not counted, so 1500 is cut to 1000
        // and not to 300.
        QTest::newRow("past: what is left")
            << true << "1500"
            << "1000" << QStringList{QStringLiteral("مبلغ غرامت از سقف سرویس"), limit};
        // 2500 is above the damage of 2000. This sets 0 with a single message, and the ceiling
        // messages do not follow.
        QTest::newRow("above the damage: 0") << true << "2500"
                                             << "0" << QStringList{ClaimTexts::kRepareAboveDamageField};
        QTest::newRow("not being edited: the stored amount stays")
            << false << "1500"
            << "700" << QStringList{QStringLiteral("مبلغ غرامت از سقف سرویس"), limit};
        QTest::newRow("unreadable") << true << "12x"
                                    << "700" << QStringList{ClaimTexts::kNotAnAmount};
    }

    void leavingTheIndemnity()
    {
        QFETCH(bool, editing);
        QFETCH(QString, typed);
        QFETCH(QString, repare);
        QFETCH(QStringList, shown);
        F::serviceLimit(F::kService, 1000);
        F::header(1, 1, 1, 1);
        F::row(1, 1, F::kHead, 0, F::kService, 700);
        // The damage must lie above the ceiling of 1000, so that 1500 is within the damage and
        // still past the ceiling.
        Db::exec(QStringLiteral("UPDATE sup_ins_itm SET m_damage = 2000"));
        TSup_Ins_DMF dm;
        dm.Open();
        QVERIFY(dm.SelectHeader(0));
        QVERIFY(dm.SelectRow(0));
        if (editing) {
            Prompt::queueAnswers({true});
            QVERIFY(dm.EditClaimRow());
        }
        Prompt::clearShown();
        dm.LeaveIndemnity(typed, QStringLiteral("2,000"));
        QCOMPARE(dm.row().repare.toString(), repare);
        const QStringList got = Prompt::shown();
        QCOMPARE(got.size(), shown.size());
        for (int i = 0; i < shown.size(); ++i)
            QVERIFY2(got.at(i).startsWith(shown.at(i)), qPrintable(got.at(i)));
        // Leaving the field changes at most the row in memory; the stored indemnity is still 700.
        QCOMPARE(F::repareOf(1), QStringLiteral("700"));
    }
};

ZZ_REGISTER_TEST(TestCeilingProcedure)

#include "TestCeilingProcedure.moc"
