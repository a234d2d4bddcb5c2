/*
 * Tests how vouchers are numbered, summed, saved and deleted, first through VoucherStore and then
 * through the TAcc_F window. init() provides a fresh database with the accounts 10 and 20, which
 * the voucher lines refer to. One test saves from two threads at once, each with its own
 * connection. The window tests count the rows of acchdr and accitm to tell what was really stored
 * from what is merely on screen.
 */
#include "ClinicFixture.h"
#include "Rows.h"
#include "TestDatabase.h"
#include "TestRegistry.h"
#include "WidgetDriver.h"

#include <Clock.h>
#include <Database.h>
#include <Prompt.h>
#include <SessionState.h>
#include <TAcc_F.h>
#include <VoucherStore.h>

#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent>

using namespace zz;

namespace {

// A table name cannot be bound as a parameter, so it is joined into the statement. The callers
// pass fixed literals.
qint64 count(const char* table)
{
    return Db::scalar(QStringLiteral("SELECT count(*) FROM ") + QLatin1String(table)).toLongLong();
}

template <typename T> T* child(QWidget& w, const char* name)
{
    return test::child<T>(&w, QLatin1String(name));
}

} // namespace

class TestVouchers : public QObject
{
    Q_OBJECT

    QTemporaryDir m_appFolder;

private slots:
    void init()
    {
        test::TestDatabase::createFresh();
        resetSession();
        session().UserCode = 1;
        // The same day as the fixed clock: 10 Ordibehesht 1402 is 30 April 2023.
        session().TodayDate = QStringLiteral("1402/02/10");
        session().AppFolder = m_appFolder.path() + QLatin1Char('/');
        Clock::setFixed(QDateTime(QDate(2023, 4, 30), QTime(9, 0, 0)));
        // The window test expects the name of account 10 to appear beside its code, so these rows
        // must exist before a window opens.
        Db::exec(QStringLiteral(
            "INSERT INTO acc_total (code_total, name_total) VALUES (10, 'صندوق'), (20, 'درآمد')"));
        Prompt::clearShown();
    }

    void cleanup() { Clock::reset(); }

    void numbersSumsAndLineDates()
    {
        // The two values differ on an empty database: NextVoucherNumber() gives 0, while a new
        // draft already carries 1.
        QCOMPARE(NextVoucherNumber(), 0);
        VoucherDraft v = VoucherStore::newVoucher(session().TodayDate);
        QCOMPARE(v.number, 1);
        // newLine() takes the voucher's date at this moment and does not add the line to the
        // voucher; the caller appends it.
        VoucherLine a = v.newLine();
        a.codeTotal = 10;
        a.debtor = test::money("250000");
        v.lines << a;
        // The voucher's date changes after the line was made: the line keeps its own.
        v.sdate = QStringLiteral("1402/02/11");
        VoucherLine b = v.newLine();
        b.codeTotal = 20;
        b.creditor = test::money("200000");
        v.lines << b;
        // 250000 debtor less 200000 creditor leaves 50000. The difference does not prevent saving.
        QCOMPARE(v.imbalance(), test::money("50000"));
        QVERIFY(VoucherStore::save(v).ok);
        QCOMPARE(v.number, 1);
        const auto reread = VoucherStore::read(v.id);
        QCOMPARE(reread->lines.at(0).sdate, QStringLiteral("1402/02/10"));
        QCOMPARE(reread->lines.at(1).sdate, QStringLiteral("1402/02/11"));
        // The header row holds the sums of its lines. The query has no WHERE clause, so it must
        // run while a single voucher exists, before the second one below is saved.
        QCOMPARE(Money::fromField(Db::scalar(QStringLiteral("SELECT debtor FROM acchdr"))),
                 test::money("250000"));
        QCOMPARE(Money::fromField(Db::scalar(QStringLiteral("SELECT creditor FROM acchdr"))),
                 test::money("200000"));

        // A voucher without lines can be saved too, and takes the next number.
        VoucherDraft second = VoucherStore::newVoucher(session().TodayDate);
        QVERIFY(VoucherStore::save(second).ok);
        QCOMPARE(second.number, 2);
    }

    void twoStationsGetDifferentNumbers()
    {
        // Runs on a worker thread. Qt allows a connection to be used just in the thread that
        // opened it, so it is opened here. The inner block destroys the handle before the
        // connection is closed by name, as Qt wants no copy alive when a connection is removed.
        auto station = [](int n) {
            const QString name = QStringLiteral("acc_station_%1").arg(n);
            QList<int> got;
            {
                QSqlDatabase db = test::TestDatabase::openSecond(name);
                for (int i = 0; i < 10; ++i) {
                    VoucherDraft v;
                    v.sdate = QStringLiteral("1402/02/10");
                    // The number is read after save(), which assigns it. A failure is recorded as
                    // -1, because QtTest's checks return without a value and cannot be used in a
                    // function that returns a list.
                    got << (VoucherStore::save(v, db).ok ? v.number : -1);
                }
            }
            Db::closeNamed(name);
            return got;
        };
        QFuture<QList<int>> a = QtConcurrent::run(station, 1);
        QFuture<QList<int>> b = QtConcurrent::run(station, 2);
        QSet<int> all;
        // result() waits for its thread to finish. A number given out twice would collapse in the
        // set and leave fewer than 20 entries.
        for (int n : a.result() + b.result())
            all << n;
        QCOMPARE(all.size(), 20);
        // Needed beside the size: 19 different numbers and one failure would also make 20 entries.
        QVERIFY(!all.contains(-1));
    }

    void windowShowsSumsAndSavesOnlyAtSave()
    {
        TAcc_F w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.BB_AddClick();
        QVERIFY(w.editing());
        QCOMPARE(count("acchdr"), 0); // nothing stored before Save
        w.addLine();
        w.addLine();
        auto* grid = child<QTableView>(w, "DBG_accitm");
        QAbstractItemModel* m = grid->model();
        // Column 0 is the account code. Persian digits are accepted, and column 1 then shows the
        // name of account 10.
        QVERIFY(m->setData(m->index(0, 0), QStringLiteral("۱۰")));
        QCOMPARE(m->index(0, 1).data().toString(), QStringLiteral("صندوق"));
        // Column 7 feeds the debtor sum and column 8 the creditor sum, as the fields below show.
        QVERIFY(m->setData(m->index(0, 7), QStringLiteral("1,000")));
        QVERIFY(m->setData(m->index(1, 8), QStringLiteral("400")));
        // The negative amount is refused and the 400 entered before stays, which the creditor sum
        // below confirms.
        QVERIFY(!m->setData(m->index(1, 8), QStringLiteral("-5")));
        // Said once the grid's editor has closed.
        QTRY_COMPARE(Prompt::shown(), QStringList{QStringLiteral("مبلغ «-5» درست نیست")});
        Prompt::clearShown();
        QCOMPARE(child<QLineEdit>(w, "DBE_debtor")->text(), QStringLiteral("1,000"));
        QCOMPARE(child<QLineEdit>(w, "DBE_creditor")->text(), QStringLiteral("400"));
        // 1,000 debtor less 400 creditor gives 600. Saving succeeds in spite of it.
        QCOMPARE(child<QLabel>(w, "LB_Imbalance")->text(), QStringLiteral("اختلاف: 600"));
        QVERIFY(w.BB_SaveClick());
        QCOMPARE(count("acchdr"), 1);
        QCOMPARE(count("accitm"), 2);
        QCOMPARE(child<QLineEdit>(w, "DBE_num_acchdr")->text(), QStringLiteral("1"));

        // Delete asks, then removes the lines and the voucher.
        Prompt::queueAnswers({false});
        w.BB_DelClick();
        QCOMPARE(count("accitm"), 2);
        Prompt::queueAnswers({true});
        w.BB_DelClick();
        // The question appears once for No and once for Yes, with the voucher's number and line
        // count. The first answer left both lines in place.
        QCOMPARE(Prompt::shown(), QStringList(2, QStringLiteral("سند شماره 1 با 2 ردیف حذف شود؟")));
        QCOMPARE(count("accitm"), 0);
        QCOMPARE(count("acchdr"), 0);
    }

    void closingWithUnsavedLinesAsks()
    {
        auto* w = new TAcc_F;
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->BB_AddClick();
        w->addLine();
        // The question here is whether to save, so No still closes the window and drops the
        // voucher. In the service window No keeps it open.
        Prompt::queueAnswers({false});
        QVERIFY(w->close());
        QCOMPARE(Prompt::shown(), QStringList{QStringLiteral("تغییرات این سند ذخیره نشده است. ذخیره شود؟")});
        QCOMPARE(count("acchdr"), 0);
    }
};

ZZ_REGISTER_TEST(TestVouchers)
#include "TestVouchers.moc"
