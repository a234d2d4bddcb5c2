/*
 * Runs the main window's register repairs against a real database and checks what they leave in
 * the rows and what they say to the user. Before each case the session is reset, the database is
 * created anew, seven persons in known households are inserted and the Prompt script is started. A
 * case then adds its own rows, starts the repair through a menu action, a button or a direct call,
 * and reads back both the stored values and the list of shown prompts. The session, the database
 * and the Prompt script are shared state, which is why the per-case setup and its order matter to
 * every test.
 */
#include "TestDatabase.h"
#include "TestRegistry.h"

#include <Database.h>
#include <MaintenanceCommands.h>
#include <MaintenanceRepairs.h>
#include <Mastdata.h>
#include <Prompt.h>
#include <ReportRunner.h>
#include <SessionState.h>
#include <TMainForm.h>
#include <TmastdataWindow.h>

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

using namespace zz;

// The main window's repairs: dependant re-assignment, the registration-date
// repair of one document, and the registration-date fill.
class TestMaintenance : public QObject
{
    Q_OBJECT

    struct Member
    {
        // The fee as whole-number text, so that expected values can be written as plain digits
        // such as 800000.
        QString fee;
        QVariant support;
    };
    // Reads back the two columns the re-assignment writes. For an unknown code both members stay
    // empty: the support code would then read as 0, which is also a valid result, so it is the
    // comparison of the fee that exposes a missing row.
    static Member memberOf(int code)
    {
        QSqlQuery q = Db::exec(
            QStringLiteral(
                "SELECT Membership_Fee::bigint, under_support_code FROM person WHERE code_person = ?"),
            {code});
        if (!q.next())
            return {};
        return {q.value(0).toString(), q.value(1)};
    }
    // The defaults 5 and 7 are values the repair does not give (it gives fees of 0, 800000 or
    // 1000000 and support codes of -1, 0 or a head's code), so a row still holding 5 and 7 was
    // left alone. The ids and the insurance number are variants so that a caller can store NULL.
    static void addPerson(int code, int relation, const QVariant& nationalId, const QVariant& up,
                          const QVariant& insNum, int fee = 5, int support = 7)
    {
        Db::exec(QStringLiteral("INSERT INTO person (code_person, name_person, code_relation, national_id, "
                                "up_national_id, ins_num, Membership_Fee, under_support_code) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                 {code, QStringLiteral("شخص %1").arg(code), relation, nationalId, up, insNum, fee, support});
    }

    // A household with a head (who names itself as head), a member with the
    // head's insurance number, one without any and one with another; a head
    // with no insurance number and its member; an unrelated person.
    static void households()
    {
        addPerson(10, 0, QStringLiteral("0011"), QStringLiteral("0011"), QStringLiteral("A1"));
        addPerson(11, 1, QStringLiteral("0012"), QStringLiteral("0011"), QStringLiteral("A1"));
        // A null variant of string type is bound as SQL NULL, which is a different case from an
        // empty insurance number.
        addPerson(12, 2, QStringLiteral("0013"), QStringLiteral("0011"),
                  QVariant(QMetaType::fromType<QString>()));
        addPerson(13, 2, QStringLiteral("0014"), QStringLiteral("0011"), QStringLiteral("B2"));
        addPerson(20, 0, QStringLiteral("0022"), QStringLiteral("0022"),
                  QVariant(QMetaType::fromType<QString>()));
        addPerson(21, 1, QStringLiteral("0023"), QStringLiteral("0022"), QStringLiteral("X"));
        // This person shares number A1 with head 10 but names no head. The row shows that an equal
        // insurance number alone does not make someone a dependant; the link goes through
        // up_national_id.
        addPerson(30, 1, QStringLiteral("0031"), QVariant(QMetaType::fromType<QString>()),
                  QStringLiteral("A1"));
    }

private slots:
    // Qt Test calls this before every test function and again before every data row, so no case
    // sees rows or prompts left by another.
    void init()
    {
        resetSession();
        test::TestDatabase::createFresh();
        // Frees the codes the households use, so the inserts cannot collide with persons the fresh
        // database may already hold.
        Db::exec(QStringLiteral("DELETE FROM person WHERE code_person BETWEEN 10 AND 30"));
        households();
        // Started last, so the list of shown prompts begins empty for the test itself.
        Prompt::startScript();
    }
    // Runs after a failed case too, so a scripted answer that was not used does not reach the next
    // one.
    void cleanup() { Prompt::stopScript(); }

    void reassignmentIsForItsUserAndAdministrators_data()
    {
        QTest::addColumn<int>("userCode");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<bool>("runs");
        // Neither the special user code nor the administrator flag: the command must do nothing.
        // The next two rows each meet just one of the two conditions, which shows that either is
        // enough.
        QTest::newRow("other user") << 4 << false << false;
        QTest::newRow("re-assignment user") << MaintenanceRepairs::kReassignUserCode << false << true;
        QTest::newRow("administrator") << 1 << true << true;
    }
    void reassignmentIsForItsUserAndAdministrators()
    {
        QFETCH(int, userCode);
        QFETCH(bool, admin);
        QFETCH(bool, runs);
        // The rights are set before the window is built, so the result does not depend on whether
        // the window reads them on construction or on the click.
        session().UserCode = userCode;
        session().IsAdmin = admin;
        TMainForm form;
        QAction* n3 = form.popupMenu()->findChild<QAction*>(QStringLiteral("N3"));
        QVERIFY(n3);
        QCOMPARE(n3->text(), QStringLiteral("اختصاص تحت تکفل و غیر تکفل"));
        // The yes for the confirming question. In the refused case no question comes and the
        // answer stays in the queue.
        Prompt::queueAnswers({true});
        n3->trigger();
        if (!runs) {
            // The refusal is silent: the user sees neither a question nor a message, and the fee
            // keeps its seeded value.
            QVERIFY(Prompt::shown().isEmpty());
            QCOMPARE(memberOf(11).fee, QStringLiteral("5"));
            return;
        }
        const QStringList shown = Prompt::shown();
        // In order: the question, the text of the heads statement and the closing message.
        QCOMPARE(shown.size(), 3);
        QCOMPARE(shown.at(1), MaintenanceRepairs::headsStatementText());
        QCOMPARE(shown.at(2), QStringLiteral(" بازسازی اطلاعات به اتمام رسید"));
        QCOMPARE(memberOf(11).fee, QStringLiteral("800000"));
    }

    void reassignmentAnsweredNoChangesNothing()
    {
        session().IsAdmin = true;
        Prompt::queueAnswers({false});
        // The handler is called without a window, so this covers the question itself and not the
        // user check of the test above.
        N3Click(nullptr);
        // Only the question was shown. A second prompt would mean that the work had started in
        // spite of the no.
        QCOMPARE(Prompt::shown().size(), 1);
        QCOMPARE(memberOf(10).fee, QStringLiteral("5"));
        QCOMPARE(memberOf(11).fee, QStringLiteral("5"));
    }

    void reassignmentGivesTheFees_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("fee");
        QTest::addColumn<int>("support");
        // Three outcomes are expected. A head gets fee 0 and support -1; a member whose number
        // equals the head's gets 800000 and the head's code; a member with a different or missing
        // number gets 1000000 and 0. Person 10 also names itself as head with an equal number, so
        // it would pass for its own dependant if the head rule did not win.
        QTest::newRow("head, also named as its own head") << 10 << QStringLiteral("0") << -1;
        QTest::newRow("member with the head's number") << 11 << QStringLiteral("800000") << 10;
        QTest::newRow("member without a number") << 12 << QStringLiteral("1000000") << 0;
        QTest::newRow("member with another number") << 13 << QStringLiteral("1000000") << 0;
        QTest::newRow("head without a number") << 20 << QStringLiteral("0") << -1;
        // Head 20 has no insurance number to compare with, so member 21 is put in neither group
        // and keeps 5 and 7, although it has a number of its own.
        QTest::newRow("member of a head without a number") << 21 << QStringLiteral("5") << 7;
        QTest::newRow("no head named") << 30 << QStringLiteral("5") << 7;
    }
    void reassignmentGivesTheFees()
    {
        QFETCH(int, code);
        QFETCH(QString, fee);
        QFETCH(int, support);
        const MaintenanceRepairs::ReassignCounts counts = MaintenanceRepairs::ReassignDependants();
        // The counts cover the whole run and are therefore the same for every data row: person 11
        // is the one dependant, persons 12 and 13 are the others.
        QCOMPARE(counts.dependants, qint64(1));
        QCOMPARE(counts.others, qint64(2));
        const Member m = memberOf(code);
        QCOMPARE(m.fee, fee);
        QCOMPARE(m.support.toInt(), support);
    }

    // A second run finds every row as it should be and writes none.
    void reassignmentRunTwiceWritesNothing()
    {
        MaintenanceRepairs::ReassignDependants();
        // The counts are of rows written, not of rows matched, so a register that is already right
        // must give zero for all three groups.
        const MaintenanceRepairs::ReassignCounts again = MaintenanceRepairs::ReassignDependants();
        QCOMPARE(again.heads, qint64(0));
        QCOMPARE(again.dependants, qint64(0));
        QCOMPARE(again.others, qint64(0));
        QCOMPARE(memberOf(11).fee, QStringLiteral("800000"));
    }

    // Two heads with one national id: the smaller code decides, as when the
    // heads were gone through from the largest code down.
    void duplicateHeadsSmallestCodeDecides()
    {
        // Head 9 shares national id 0011 with head 10 but has number B2. Member 13 (B2) therefore
        // becomes a dependant of 9, while member 11 (A1), who matched head 10, now differs from
        // the deciding head and pays the full 1000000.
        addPerson(9, 0, QStringLiteral("0011"), QStringLiteral("0011"), QStringLiteral("B2"));
        MaintenanceRepairs::ReassignDependants();
        QCOMPARE(memberOf(13).fee, QStringLiteral("800000"));
        QCOMPARE(memberOf(13).support.toInt(), 9);
        QCOMPARE(memberOf(11).fee, QStringLiteral("1000000"));
        // Head 10 names head 9's national id as its head, with another number.
        QCOMPARE(memberOf(10).fee, QStringLiteral("1000000"));
    }

    // The re-assignment rewrites most of the register in one transaction: each
    // changed row stays on its own page (an in-place update, with no new entry
    // in the indexes of person), since every page keeps room for it.
    void reassignmentRewritesRowsInPlace()
    {
        // 150 households of a head and three members with other numbers, each
        // row holding what the re-assignment changes; the rows fill their pages
        // as an import or the demo data leaves them.
        Db::exec(QStringLiteral(
            "INSERT INTO person (code_person, name_person, father, address1, code_relation, national_id, "
            "up_national_id, ins_num, Membership_Fee, under_support_code) "
            "SELECT 1000 + g, 'شخص ' || g, 'پدر ' || g, repeat('خیابان ', 20), "
            "CASE WHEN g % 4 = 0 THEN 0 ELSE 2 END, 'n' || g, 'n' || (g - g % 4), 'i' || g, 5, 7 "
            "FROM generate_series(0, 599) AS g"));
        // A ctid is a pair of page and position. Cast to a point, its element 0 is the page
        // number. Only the page is compared, because an update writes a new row version and so
        // changes the position even when the row stays on its page. Ordering by code_person makes
        // the two strings comparable row by row.
        const QString blocks = QStringLiteral(
            "SELECT string_agg(((ctid::text)::point)[0]::text, ',' ORDER BY code_person) FROM person "
            "WHERE code_person >= 1000");
        const QString before = Db::scalar(blocks).toString();
        // The rows must spread over at least five pages; on one or two pages, staying in place
        // would prove little.
        QVERIFY(Db::scalar(QStringLiteral("SELECT count(DISTINCT ((ctid::text)::point)[0]) FROM person "
                                          "WHERE code_person >= 1000"))
                    .toInt() > 4);
        const MaintenanceRepairs::ReassignCounts counts = MaintenanceRepairs::ReassignDependants();
        // Of the 600 generated rows every fourth is a head, leaving 450 members. For g = 5 the
        // head is n4 and the numbers are i5 and i4, so each member counts as having another
        // number. The 2 are persons 12 and 13 of the fixed households.
        QCOMPARE(counts.others, qint64(450 + 2));
        QCOMPARE(memberOf(1001).fee, QStringLiteral("1000000"));
        QCOMPARE(memberOf(1000).support.toInt(), -1);
        QCOMPARE(Db::scalar(blocks).toString(), before);
    }

    // The hidden design item: the statement, the template path, then the
    // editor on the shipped template with row 466 as its data set.
    void introductionLetterDesign()
    {
        QTemporaryDir folder;
        // The template path is built from AppFolder, which needs its trailing slash. The temporary
        // folder is removed when the test ends.
        session().AppFolder = folder.path() + QLatin1Char('/');
        Db::exec(QStringLiteral(
            "INSERT INTO sup_ins_hdr (id_sup_ins_hdr, sdate, code_type) VALUES (46, '1403/02/10', 2)"));
        Db::exec(
            QStringLiteral("INSERT INTO sup_ins_itm (id_sup_ins_itm, id_sup_ins_hdr, code_person) VALUES "
                           "(466, 46, 11)"));
        // From here on report output is collected as records, which the checks below read in place
        // of looking at an editor window.
        ReportOutput::startRecording(folder.path());
        TMainForm form;
        QMenu* letters = form.popupMenu()->findChild<QMenu*>(QStringLiteral("N1"));
        QVERIFY(letters);
        // The menu is hidden but not disabled, so its action can still be triggered from code.
        QVERIFY(!letters->menuAction()->isVisible());
        QAction* design = nullptr;
        // Looks through the menu's own actions, so N11 must really be an entry of this menu and
        // not merely some object of that name in the window.
        for (QAction* a : letters->actions())
            if (a->objectName() == QLatin1String("N11"))
                design = a;
        QVERIFY(design);
        design->trigger();
        // The records are copied before recording stops, so the checks do not depend on what
        // stopping does to the list.
        const QList<ReportOutput::Record> records = ReportOutput::records();
        ReportOutput::stopRecording();
        const QString path = folder.path() + QStringLiteral("/FR/Sup_Ins/Moarefi_single1.html");
        QCOMPARE(Prompt::shown().size(), 2);
        QCOMPARE(Prompt::shown().at(0), IntroductionLetterDesignSql());
        QVERIFY(Prompt::shown().at(1).contains(QStringLiteral("Moarefi_single1.html")));
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.first().mode, int(kReportDesign));
        QCOMPARE(records.first().designPath, path);
        // The test puts no template into the folder, so the text found here comes from the
        // program. The section name ties the template to the data set it is filled from.
        QVERIFY(records.first().source.contains(QStringLiteral("{{#frxDB_Design}}")));
    }

    void regDatePanel_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("panelStays");
        QTest::addColumn<QString>("rowDate"); // the registration date of row 501 afterwards
        // Document 50 has two item rows, yet the message says 1, so the number shown is not the
        // count of its items. The second message follows only when something was found to repair.
        QTest::newRow("type 2") << QStringLiteral("50")
                                << QStringList{QStringLiteral("تعداد1"), QStringLiteral("ok")} << false
                                << QStringLiteral("1403/02/10");
        // Same outcome as for 50 in Latin digits: the number is read from either script.
        QTest::newRow("Persian digits")
            << QStringLiteral("۵۰") << QStringList{QStringLiteral("تعداد1"), QStringLiteral("ok")} << false
            << QStringLiteral("1403/02/10");
        // A document of type 3 is answered like a missing one: a count of 0, no second message and
        // no change to any date.
        QTest::newRow("type 3") << QStringLiteral("60") << QStringList{QStringLiteral("تعداد0")} << false
                                << QStringLiteral("1400/01/01");
        QTest::newRow("no such document") << QStringLiteral("70") << QStringList{QStringLiteral("تعداد0")}
                                          << false << QStringLiteral("1400/01/01");
        // An empty entry closes the panel without a message.
        QTest::newRow("empty") << QString() << QStringList{} << false << QStringLiteral("1400/01/01");
    }
    void regDatePanel()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, messages);
        QFETCH(bool, panelStays);
        QFETCH(QString, rowDate);
        Db::exec(QStringLiteral("INSERT INTO sup_ins_hdr (id_sup_ins_hdr, sdate, code_type) VALUES "
                                "(50, '1403/02/10', 2), (60, '1403/03/11', 3)"));
        Db::exec(
            QStringLiteral("INSERT INTO sup_ins_itm (id_sup_ins_itm, id_sup_ins_hdr, Itm_RegDate) VALUES "
                           "(501, 50, '1400/01/01'), (502, 50, NULL), (601, 60, '1400/01/01')"));
        TMainForm form;
        form.show();
        auto* open = form.findChild<QPushButton*>(QStringLiteral("BitBtn3"));
        // The button exists but is hidden even in a shown window. A click from code still works,
        // since only a disabled button ignores it.
        QVERIFY(open && !open->isVisible());
        open->click();
        auto* panel = form.findChild<QFrame*>(QStringLiteral("pnlSetRegDate"));
        auto* edit = form.findChild<QLineEdit*>(QStringLiteral("edtid_sup_ins_hdr"));
        QVERIFY(panel && panel->isVisible());
        QVERIFY(edit->text().isEmpty());
        // Each character is sent as the text of a key event, because QTest::keyClicks takes its
        // characters through Latin-1, which has no Persian digits.
        for (const QChar c : typed)
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
        // The field keeps the characters as typed, so Persian digits are converted when the value
        // is read and not while typing.
        QCOMPARE(edit->text(), typed);
        form.findChild<QPushButton*>(QStringLiteral("BitBtn4"))->click();
        QCOMPARE(Prompt::shown(), messages);
        QCOMPARE(panel->isVisible(), panelStays);
        QCOMPARE(Db::scalar(QStringLiteral("SELECT Itm_RegDate FROM sup_ins_itm WHERE id_sup_ins_itm = 501"))
                     .toString(),
                 rowDate);
        // Row 601 belongs to the type 3 document and must keep its date in every case, even when
        // 60 itself is entered.
        QCOMPARE(Db::scalar(QStringLiteral("SELECT Itm_RegDate FROM sup_ins_itm WHERE id_sup_ins_itm = 601"))
                     .toString(),
                 QStringLiteral("1400/01/01"));
    }

    // Text that is not a whole number reaches no statement: a message, and
    // the panel stays with the text selected for correction.
    void regDatePanelRefusesText_data()
    {
        QTest::addColumn<QString>("typed");
        // Begins with a valid document number, so reading only the leading digits would repair
        // document 50. The unchanged date of row 501 below shows that the entry is refused as a
        // whole.
        QTest::newRow("statement") << QStringLiteral("50 or 1=1");
        QTest::newRow("letters") << QStringLiteral("abc");
        QTest::newRow("fraction") << QStringLiteral("50.5");
    }
    void regDatePanelRefusesText()
    {
        QFETCH(QString, typed);
        Db::exec(QStringLiteral(
            "INSERT INTO sup_ins_hdr (id_sup_ins_hdr, sdate, code_type) VALUES (50, '1403/02/10', 2)"));
        Db::exec(
            QStringLiteral("INSERT INTO sup_ins_itm (id_sup_ins_itm, id_sup_ins_hdr, Itm_RegDate) VALUES "
                           "(501, 50, '1400/01/01')"));
        TMainForm form;
        form.show();
        form.findChild<QPushButton*>(QStringLiteral("BitBtn3"))->click();
        auto* edit = form.findChild<QLineEdit*>(QStringLiteral("edtid_sup_ins_hdr"));
        // The text is set directly and not typed, so nothing that filters keystrokes can help; the
        // check behind the BitBtn4 button has to refuse it.
        edit->setText(typed);
        form.findChild<QPushButton*>(QStringLiteral("BitBtn4"))->click();
        QCOMPARE(Prompt::shown().size(), 1);
        // The message repeats the refused text, so the user sees what was not understood.
        QVERIFY(Prompt::lastShown().contains(typed));
        QVERIFY(form.findChild<QFrame*>(QStringLiteral("pnlSetRegDate"))->isVisible());
        QCOMPARE(Db::scalar(QStringLiteral("SELECT Itm_RegDate FROM sup_ins_itm WHERE id_sup_ins_itm = 501"))
                     .toString(),
                 QStringLiteral("1400/01/01"));
        // Cancel hides it.
        form.findChild<QPushButton*>(QStringLiteral("BitBtn5"))->click();
        QVERIFY(!form.findChild<QFrame*>(QStringLiteral("pnlSetRegDate"))->isVisible());
    }

    // The date tool fills registration dates from the entry time with the
    // converter; a row without an entry time keeps what it had.
    void regDateFill_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("persons") << QStringLiteral("start_RegDate_person");
        QTest::newRow("claim rows") << QStringLiteral("Start_RegDate_Itm");
    }
    void regDateFill()
    {
        QFETCH(QString, button);
        // One minute before midnight on the first day of 1403. If the conversion moved the time
        // forward, the result would be 1403/01/02.
        const QDateTime newYear(QDate(2024, 3, 20), QTime(23, 59));
        const QDateTime summer(QDate(2023, 7, 1), QTime(8, 0));
        // Every entry time is cleared and every date gets a marker word. Only persons 10 and 11
        // then receive a time, so a marker that survives shows a row the fill did not touch.
        Db::exec(QStringLiteral("UPDATE person SET ins_time = NULL, RegDate = 'کهنه'"));
        Db::exec(QStringLiteral("UPDATE person SET ins_time = ? WHERE code_person = 10"), {newYear});
        Db::exec(QStringLiteral("UPDATE person SET ins_time = ? WHERE code_person = 11"), {summer});
        Db::exec(QStringLiteral(
            "INSERT INTO sup_ins_hdr (id_sup_ins_hdr, sdate, code_type) VALUES (50, '1403/02/10', 2)"));
        // The same three cases for claim rows: two with an entry time and one without.
        Db::exec(QStringLiteral(
                     "INSERT INTO sup_ins_itm (id_sup_ins_itm, id_sup_ins_hdr, ins_time, Itm_RegDate) VALUES "
                     "(501, 50, ?, 'کهنه'), (502, 50, ?, 'کهنه'), (503, 50, NULL, 'کهنه')"),
                 {newYear, summer});
        TmastdataWindow tool;
        QCOMPARE(tool.objectName(), QStringLiteral("Tmastdata"));
        QCOMPARE(tool.windowTitle(), QStringLiteral("convert"));
        tool.show();
        auto* b = tool.findChild<QPushButton*>(button);
        QVERIFY(b);
        // Only the button for persons is visible. The one for claim rows is hidden and is still
        // clicked from code.
        QCOMPARE(b->isVisible(), button == QLatin1String("start_RegDate_person"));
        b->click();
        QCOMPARE(Prompt::shown(), QStringList{QStringLiteral("خوشحال  باش   تموم شد")});
        const bool persons = button == QLatin1String("start_RegDate_person");
        const QString read =
            persons ? QStringLiteral("SELECT RegDate FROM person WHERE code_person = ?")
                    : QStringLiteral("SELECT Itm_RegDate FROM sup_ins_itm WHERE id_sup_ins_itm = ?");
        const int first = persons ? 10 : 501;
        const int second = persons ? 11 : 502;
        const int none = persons ? 12 : 503;
        QCOMPARE(Db::scalar(read, {first}).toString(), Tmastdata::sdate(newYear));
        // The converter is also checked against a fixed date. Comparing the stored value with the
        // converter alone would pass even if both were wrong in the same way.
        QCOMPARE(Db::scalar(read, {first}).toString(), QStringLiteral("1403/01/01"));
        QCOMPARE(Db::scalar(read, {second}).toString(), Tmastdata::sdate(summer));
        QCOMPARE(Db::scalar(read, {none}).toString(), QStringLiteral("کهنه"));
    }

    // Person batches are interleaved (every n-th code): together they reach
    // every row once, progress climbs to the whole, and a stop after the first
    // batch keeps that batch only.
    void regDateFillInterleavedBatches()
    {
        Db::exec(
            QStringLiteral("INSERT INTO person (code_person, name_person, ins_time) "
                           "SELECT c, 'شخص ' || c, '2024-03-20 10:00' FROM generate_series(100, 122) c"));
        // With all dates empty, the number of filled dates equals the number of rows the fill has
        // written.
        Db::exec(QStringLiteral("UPDATE person SET RegDate = NULL"));
        const qint64 withTime =
            Db::scalar(QStringLiteral("SELECT count(*) FROM person WHERE ins_time IS NOT NULL")).toLongLong();
        // Progress is measured against all persons, including those without an entry time, while
        // the return value counts only the rows filled. The two totals are therefore kept apart.
        const qint64 all = Db::scalar(QStringLiteral("SELECT count(*) FROM person")).toLongLong();

        QList<qint64> reported;
        // Returning false stops the fill, which happens when the reported total equals the number
        // of persons. With any other total the fill would run on, and the check for a single
        // report would fail, so this also verifies the total.
        const auto stopAfterFirst = [&](qint64 done, qint64 total) {
            reported << done;
            return total != all;
        };
        // The last argument is the batch size, 4 rows, small enough for this register to need
        // several batches.
        const qint64 first =
            MaintenanceRepairs::FillRegDates(MaintenanceRepairs::RegDateTable::Person, stopAfterFirst, 4);
        QCOMPARE(reported.size(), 1);
        QVERIFY(first > 0 && first < withTime);
        // The rows of the first batch are stored although the run was stopped, and the return
        // value is exactly their number.
        QCOMPARE(
            Db::scalar(QStringLiteral("SELECT count(*) FROM person WHERE RegDate IS NOT NULL")).toLongLong(),
            first);

        reported.clear();
        const qint64 rest = MaintenanceRepairs::FillRegDates(
            MaintenanceRepairs::RegDateTable::Person,
            [&](qint64 done, qint64) {
                reported << done;
                return true;
            },
            4);
        // The second run counts only the rows the first had not filled, so no row is written twice
        // and none with an entry time is missed.
        QCOMPARE(first + rest, withTime);
        QCOMPARE(Db::scalar(QStringLiteral("SELECT count(*) FROM person WHERE ins_time IS NOT NULL "
                                           "AND RegDate IS DISTINCT FROM '1403/01/01'"))
                     .toLongLong(),
                 qint64(0));
        // One report per batch, rounded up: 30 persons would give (30 + 3) / 4 = 8 batches. The
        // second run passes over all batches again, including the one already filled.
        QCOMPARE(reported.size(), int((all + 3) / 4));
        // Progress may repeat a value but must not fall, and it has to end at the full number of
        // persons.
        QVERIFY(std::is_sorted(reported.cbegin(), reported.cend()));
        QCOMPARE(reported.last(), all);
    }
};

// The moc file is included after the class because a Q_OBJECT class defined in a source file needs
// its generated code in the same translation unit.
ZZ_REGISTER_TEST(TestMaintenance)
#include "TestMaintenance.moc"
