/*
 * Tests the claims data module against a real database, with the clerk's answers scripted through
 * Prompt. A typical test seeds documents and rows through the fixture, opens the module, selects a
 * document and then a row, starts an edit or an insert, changes the fields in place and saves. It
 * then compares the module's state, the shown messages and the stored tables. The answers must be
 * queued before the call that asks. The session, the claim entry state and the Prompt queue are
 * shared outside the module, so some tests set or clear them between steps. The last test adds a
 * second connection and a worker thread to check the locking between workstations.
 */
#include "ClaimFixture.h"
#include "TestRegistry.h"

#include <ClaimNumbering.h>
#include <ClaimStore.h>
#include <ClaimTexts.h>
#include <TSup_Ins_DMF.h>

#include <QSqlQuery>
#include <QTest>
#include <QThread>

using namespace zz;
using F = zz::test::ClaimFixture;

namespace {

// Selects the document with this key in the data module's list.
bool selectDocument(TSup_Ins_DMF& dm, int id)
{
    // SelectHeader takes a position in the list, not a key, so the key is looked up after a reload
    // that brings in the seeded documents.
    dm.Q_Sup_Ins_hdr.reload();
    return dm.SelectHeader(dm.Q_Sup_Ins_hdr.rowOfId(id));
}

// Adds a row to the current document as a clerk would and posts it; returns its key.
int postRow(TSup_Ins_DMF& dm, int person, int sub, int service, qint64 damage, qint64 repare)
{
    // Starting a row asks for confirmation, so the answer has to be waiting before AddClaimRow is
    // called.
    Prompt::queueAnswers({true});
    if (!dm.AddClaimRow(QStringLiteral("1")))
        return -1;
    // With the question dropped here, Prompt::shown() afterwards holds only what saving the row
    // produced, and callers can compare the whole list.
    Prompt::clearShown(); // the question
    // This is a reference into the data module, so the assignments below fill the row that
    // SaveClaimRow posts.
    ClaimRow& r = dm.row();
    r.codePerson = person;
    r.subCodePerson = sub;
    r.codeService = service;
    r.codeType = 501;
    r.codeCenter = F::kCenter;
    r.damage = Money::fromWhole(damage);
    r.price = r.damage;
    r.repare = Money::fromWhole(repare);
    if (!dm.SaveClaimRow())
        return -1;
    // The key is read only after the save, as the row gets it when it is posted. Callers check for
    // a value above 0, which tells it from the -1 of a refused start or save.
    return dm.row().id;
}

// Counts log entries of one kind. In the tests below table 20 goes with headers and 21 with rows,
// while event 1 is an addition, 2 a deletion and 3 an edit.
int logCount(int table, int event)
{
    return Db::scalar(
               QStringLiteral(
                   "SELECT count(*) FROM log_users_table_event WHERE code_table = ? AND code_event = ?"),
               {table, event})
        .toInt();
}

} // namespace

class TestClaimDataModule : public QObject
{
    Q_OBJECT

private slots:
    void init() { F::prepare(); }
    void cleanup() { Clock::reset(); }

    void firstDocumentAndRowAreNumberedOne()
    {
        TSup_Ins_DMF dm;
        dm.Open();
        // Both tables are still empty here, and numbering has to start at 1 instead of failing for
        // want of a highest key.
        QCOMPARE(NextClaimHeaderId(), 1);
        QCOMPARE(NextClaimRowId(), 1);
        Prompt::queueAnswers({true});
        QVERIFY(dm.AddClaimDocument());
        QCOMPARE(dm.focusField(), TSup_Ins_DMF::Focus::TypeList);
        QCOMPARE(dm.header().sdate, QStringLiteral("1403/05/10"));
        dm.header().codeType = 1;
        dm.header().codeGroup = 1;
        QVERIFY(dm.ProposeDocumentNumber());
        QCOMPARE(dm.header().number.toInt(), 1);
        // Posting the header of a document without rows asks whether to start one. This yes is
        // what puts the module into the inserting state checked further down.
        Prompt::queueAnswers({true}); // the first row of the new document
        QVERIFY(dm.PostClaimHeader(QStringLiteral("1")));
        QCOMPARE(dm.header().id, 1);
        QCOMPARE(Db::scalar(QStringLiteral("SELECT num_sup_ins_hdr FROM sup_ins_hdr")).toInt(), 1);
        // The document had no rows: a row was started, of section type 501 (type 1).
        QCOMPARE(dm.rowState(), TSup_Ins_DMF::State::Inserting);
        QCOMPARE(dm.row().codeType, 501);
        QCOMPARE(dm.row().numDoc.toInt(), 1);
        dm.row().codePerson = F::kHead;
        dm.row().codeService = F::kService;
        QVERIFY(dm.SaveClaimRow());
        QCOMPARE(dm.row().id, 1);
        QCOMPARE(
            Db::scalar(QStringLiteral("SELECT ins_code_person FROM sup_ins_itm WHERE id_sup_ins_itm = 1"))
                .toInt(),
            1);
    }

    void documentNumbers_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("group");
        QTest::addColumn<int>("expected");
        // A type-2 document numbered 7 in group 1 and a type-1 document numbered 3 in group 2.
        QTest::newRow("type 1 after type 2 in group 1") << 1 << "1" << 8;
        QTest::newRow("type -1 shares the sequence") << -1 << "1" << 8;
        QTest::newRow("type -2 shares the sequence") << -2 << "1" << 8;
        QTest::newRow("group 2 has its own") << 2 << "2" << 4;
        QTest::newRow("empty group: all groups") << 1 << "" << 8;
        // Types 3 and 4 get 0, which stands for no number, whatever group is passed.
        QTest::newRow("type 3 is not numbered") << 3 << "1" << 0;
        QTest::newRow("type 4 is not numbered") << 4 << "0" << 0;
    }

    void documentNumbers()
    {
        QFETCH(int, type);
        QFETCH(QString, group);
        QFETCH(int, expected);
        F::header(1, 7, 2, 1);
        F::header(2, 3, 1, 2);
        F::header(3, 0, 3, 0);
        // This document sits in group 1 with number 50, so if type 3 were counted the cases for
        // group 1 would give 51 instead of 8.
        F::header(4, 50, 3, 1); // types 3 and 4 never count
        QCOMPARE(NextClaimDocumentNumber(type, group), expected);
    }

    void numberIsTakenWhenTheHeaderIsPosted()
    {
        F::header(1, 7, 2, 1);
        TSup_Ins_DMF dm;
        dm.Open();
        Prompt::queueAnswers({true});
        QVERIFY(dm.AddClaimDocument());
        dm.header().codeType = 1;
        dm.header().codeGroup = 1;
        // The proposal reserves nothing: 8 is shown to the clerk, but another post can still take
        // it before this header is stored.
        QVERIFY(dm.ProposeDocumentNumber());
        QCOMPARE(dm.header().number.toInt(), 8);
        // Another workstation posts number 8 in the meantime.
        F::header(2, 8, 2, 1);
        // The no declines the first row, so the test ends with the header alone.
        Prompt::queueAnswers({false});
        QVERIFY(dm.PostClaimHeader(QString()));
        // The key is settled at posting too: documents 1 and 2 exist by then, so this one becomes
        // 3, and its number moves from the proposed 8 to 9.
        QCOMPARE(dm.header().id, 3);
        QCOMPARE(dm.header().number.toInt(), 9);
    }

    void aTypedNumberThatIsTakenIsRefused()
    {
        F::header(1, 7, 2, 1);
        TSup_Ins_DMF dm;
        dm.Open();
        Prompt::queueAnswers({true});
        QVERIFY(dm.AddClaimDocument());
        dm.header().codeType = 2;
        dm.header().codeGroup = 1;
        // Marks 7 as the clerk's own choice. A proposed number is quietly replaced when it has
        // been taken, but a typed one is refused, so that the clerk does not get a number he did
        // not enter.
        dm.setTypedNumber(7);
        QVERIFY(!dm.PostClaimHeader(QStringLiteral("7")));
        QCOMPARE(Prompt::lastShown(), ClaimTexts::kNumberTaken);
        QCOMPARE(dm.headerState(), TSup_Ins_DMF::State::Inserting); // the clerk can correct the number
        QCOMPARE(Db::scalar(QStringLiteral("SELECT count(*) FROM sup_ins_hdr")).toInt(), 1);
    }

    void editingAHeaderKeepsItsNumberAndLogsNoAddition()
    {
        F::header(1, 5, 1, 1);
        // The second document raises the group's highest number to 9. If the edit numbered
        // document 1 again, it would become 10 instead of keeping 5.
        F::header(2, 9, 1, 1);
        // With a row in the document, posting the edited header does not ask about a first row, so
        // no answer is queued for that post.
        F::row(1, 1, F::kHead, 0, F::kService, 100);
        TSup_Ins_DMF dm;
        dm.Open();
        QVERIFY(selectDocument(dm, 1));
        Prompt::queueAnswers({true});
        QVERIFY(dm.EditClaimHeader());
        QCOMPARE(dm.focusField(), TSup_Ins_DMF::Focus::HeaderDate);
        // While a header is being edited the proposal is turned down and returns false, leaving
        // the number in place.
        QVERIFY(!dm.ProposeDocumentNumber());
        QCOMPARE(dm.header().number.toInt(), 5);
        dm.header().sdate = QStringLiteral("1403/04/01");
        QVERIFY(dm.PostClaimHeader(QStringLiteral("5")));
        QCOMPARE(
            Db::scalar(QStringLiteral("SELECT num_sup_ins_hdr FROM sup_ins_hdr WHERE id_sup_ins_hdr = 1"))
                .toInt(),
            5);
        QCOMPARE(logCount(20, 3), 1); // the edit
        QCOMPARE(logCount(20, 1), 0); // no "Add" for an edited header
        // A new header logs its addition once.
        Prompt::queueAnswers({true});
        QVERIFY(dm.AddClaimDocument());
        // A type 4 document takes no number, so the header is posted with 0.
        dm.header().codeType = 4;
        dm.header().codeGroup = 0;
        Prompt::queueAnswers({false});
        QVERIFY(dm.PostClaimHeader(QString()));
        QCOMPARE(dm.header().number.toInt(), 0);
        QCOMPARE(logCount(20, 1), 1);
    }

    void postingAHeaderMovesTheClaimsDateOnly()
    {
        TSup_Ins_DMF dm;
        dm.Open();
        Prompt::queueAnswers({true});
        QVERIFY(dm.AddClaimDocument());
        dm.header().codeType = 4;
        dm.header().codeGroup = 0;
        // This date differs from the session's 1403/05/10, so the checks below can tell which of
        // the two dates each place uses.
        dm.header().sdate = QStringLiteral("1398/12/29");
        Prompt::queueAnswers({true});
        QVERIFY(dm.PostClaimHeader(QString()));
        // ClaimsToday follows the posted header while the session's date stands still. The two
        // must stay apart, or posting an old document would shift the date for the rest of the
        // program.
        QCOMPARE(ClaimsToday(), QStringLiteral("1398/12/29"));
        QCOMPARE(session().TodayDate, QStringLiteral("1403/05/10")); // other modules keep the real date
        // The first row of the run takes the claims date.
        QCOMPARE(dm.row().sdate, QStringLiteral("1398/12/29"));
        QCOMPARE(dm.row().itmRegDate, QStringLiteral("1398/12/29"));
    }

    void indemnityAboveDamageIsCut()
    {
        F::header(1, 1, 1, 1);
        TSup_Ins_DMF dm;
        dm.Open();
        QVERIFY(selectDocument(dm, 1));
        // Posting 1500 against a damage of 1000 stores 1000 and shows one message. This is the
        // rule at posting time; leaving the indemnity field with too large an amount sets 0
        // instead.
        const int id = postRow(dm, F::kHead, 0, F::kService, 1000, 1500);
        QVERIFY(id > 0);
        QCOMPARE(F::repareOf(id), QStringLiteral("1000"));
        QCOMPARE(Prompt::shown(), QStringList{ClaimTexts::kRepareAboveDamage});
    }

    void ceilings_data()
    {
        QTest::addColumn<qint64>("serviceCap"); // 0: no service ceiling
        QTest::addColumn<qint64>("typeCap");    // 0: no section-type ceiling
        QTest::addColumn<int>("paidPerson");    // who was paid before: head or dependant
        QTest::addColumn<int>("paidSub");
        QTest::addColumn<qint64>("paid");
        QTest::addColumn<int>("newSub"); // the new row's dependant (0: the head)
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<QString>("posted");
        QTest::addColumn<QStringList>("messages");

        const QString left = ClaimTexts::kCeilingRemaining;
        // 5,000,000 less 4,000,000 leaves 1,000,000, so 1,500,000 is cut to that and the message
        // names what was left.
        QTest::newRow("service ceiling cuts to what is left")
            << qint64(5000000) << qint64(0) << F::kHead << 0 << qint64(4000000) << 0 << qint64(1500000)
            << "1000000" << QStringList{left + "1000000"};
        // The remainder would be -200,000 but is taken as 0. Two messages come, first that the
        // ceiling is reached and then what is left, and their order is compared.
        QTest::newRow("paid past the service ceiling gives 0")
            << qint64(5000000) << qint64(0) << F::kHead << 0 << qint64(5200000) << 0 << qint64(100000) << "0"
            << QStringList{ClaimTexts::kServiceCeilingReached, left + "0"};
        // If the head's 900,000 counted here, only 100,000 of the million would be left and the
        // 800,000 would be cut. The next case checks the same rule the other way round.
        QTest::newRow("a dependant counts alone for the service ceiling")
            << qint64(1000000) << qint64(0) << F::kHead << 0 << qint64(900000) << F::kDependant
            << qint64(800000) << "800000" << QStringList{};
        QTest::newRow("the head's service ceiling ignores the dependant's rows")
            << qint64(1000000) << qint64(0) << F::kHead << F::kDependant << qint64(900000) << 0
            << qint64(800000) << "800000" << QStringList{};
        // The section-type sum runs over head and dependants together: 3,000,000 less the
        // dependant's 2,500,000 leaves 500,000 for the head.
        QTest::newRow("the whole family counts for the section-type ceiling")
            << qint64(0) << qint64(3000000) << F::kHead << F::kDependant << qint64(2500000) << 0
            << qint64(1000000) << "500000" << QStringList{left + "500000"};
        // The family is a single unit past the ceiling, which is enough for the new amount to
        // become 0.
        QTest::newRow("family past the section-type ceiling")
            << qint64(0) << qint64(3000000) << F::kHead << F::kDependant << qint64(3000001) << F::kDependant
            << qint64(10) << "0" << QStringList{ClaimTexts::kTypeCeilingReached, left + "0"};
        // The section-type ceiling of 100 would cut 2,000,000 heavily. Where the service has a
        // ceiling of its own, that one alone is applied, and 5,000,000 leaves room.
        QTest::newRow("a service ceiling decides before the section type")
            << qint64(5000000) << qint64(100) << F::kHead << 0 << qint64(0) << 0 << qint64(2000000)
            << "2000000" << QStringList{};
        QTest::newRow("no ceiling") << qint64(0) << qint64(0) << F::kHead << 0 << qint64(9000000) << 0
                                    << qint64(7000000) << "7000000" << QStringList{};
        // A paid amount of 0 adds no earlier row at all, so this also covers a sum over no rows.
        QTest::newRow("the whole ceiling is left")
            << qint64(1000) << qint64(0) << F::kHead << 0 << qint64(0) << 0 << qint64(1500) << "1000"
            << QStringList{left + "1000"};
    }

    void ceilings()
    {
        QFETCH(qint64, serviceCap);
        QFETCH(qint64, typeCap);
        QFETCH(int, paidPerson);
        QFETCH(int, paidSub);
        QFETCH(qint64, paid);
        QFETCH(int, newSub);
        QFETCH(qint64, amount);
        QFETCH(QString, posted);
        QFETCH(QStringList, messages);
        if (serviceCap)
            F::serviceLimit(F::kService, serviceCap);
        if (typeCap)
            F::typeLimit(501, typeCap);
        F::header(1, 1, 1, 1);
        // The earlier payment goes into document 1 and the new row into document 2, so the
        // ceilings have to be summed across documents.
        F::header(2, 2, 1, 1);
        if (paid)
            F::row(1, 1, paidPerson, paidSub, F::kService, paid);
        TSup_Ins_DMF dm;
        dm.Open();
        QVERIFY(selectDocument(dm, 2));
        // Damage and indemnity are equal here, so the cut to the damage cannot take part and any
        // reduction comes from a ceiling.
        const int id = postRow(dm, F::kHead, newSub, F::kService, amount, amount);
        QVERIFY(id > 0);
        QCOMPARE(F::repareOf(id), posted);
        QCOMPARE(Prompt::shown(), messages);
        // The selected person is the one the row is for: the dependant's code if there is one,
        // otherwise the head's.
        QCOMPARE(session().SelectedPersonCode, qint64(newSub ? newSub : F::kHead));
    }

    // The data module's own checks agree with the rule the post applies.
    void ceilingChecksOfTheDataModule()
    {
        F::serviceLimit(F::kService, 5000000);
        F::typeLimit(501, 3000000);
        F::header(1, 1, 1, 1);
        F::row(1, 1, F::kHead, 0, F::kService, 5200000);
        F::row(2, 1, F::kHead, F::kDependant, F::kService2, 100000);
        TSup_Ins_DMF dm;
        const QString head = QString::number(F::kHead);
        // True means that the ceiling is reached, not that the check passed. The head has
        // 5,200,000 against 5,000,000, so the remainder is 0 and not negative.
        QVERIFY(dm.CheckServiceCeiling(QString::number(F::kService), head, false));
        QVERIFY(claimEntryState().CeilingApplies);
        QCOMPARE(claimEntryState().CeilingRemaining, Money());
        // The dependant has his own service sum; the family has one section-type sum.
        QVERIFY(!dm.CheckServiceCeiling(QString::number(F::kService), QString::number(F::kDependant), true));
        // The dependant's only row is for the other service, so all 5,000,000 of this one is left
        // to him.
        QCOMPARE(claimEntryState().CeilingRemaining, Money::fromWhole(5000000));
        // For the section type the family's 5,200,000 and 100,000 are added, which is past
        // 3,000,000.
        QVERIFY(dm.CheckSectionTypeCeiling(QStringLiteral("501"), head));
        // The flag is shared state left on by the calls above. It is cleared by hand so that the
        // next check shows that a service without a ceiling does not switch it on.
        claimEntryState().CeilingApplies = false;
        QVERIFY(!dm.CheckServiceCeiling(QString::number(F::kService2), head, false));
        QVERIFY(!claimEntryState().CeilingApplies); // no service ceiling
    }

    void editingAPaidRowKeepsItsAmount()
    {
        F::serviceLimit(F::kService, 1000000);
        F::header(1, 1, 1, 1);
        // This row alone uses up the whole ceiling. If the edit counted the stored amount as
        // already paid, nothing would be left and saving a new description would cut the indemnity
        // to 0.
        F::row(1, 1, F::kHead, 0, F::kService, 1000000);
        TSup_Ins_DMF dm;
        dm.Open();
        QVERIFY(selectDocument(dm, 1));
        QVERIFY(dm.SelectRow(0));
        Prompt::queueAnswers({true});
        QVERIFY(dm.EditClaimRow());
        Prompt::clearShown();
        dm.row().description = QStringLiteral("نسخه دوم");
        QVERIFY(dm.SaveClaimRow());
        QCOMPARE(F::repareOf(1), QStringLiteral("1000000"));
        QCOMPARE(Prompt::shown(), QStringList{});
        QCOMPARE(
            Db::scalar(QStringLiteral("SELECT edi_code_person FROM sup_ins_itm WHERE id_sup_ins_itm = 1"))
                .toInt(),
            1);
        // Lowering and raising within the ceiling: the row is not counted twice.
        Prompt::queueAnswers({true});
        QVERIFY(dm.EditClaimRow());
        // Going down to 900,000 and back to 1,000,000 works only if the stored amount of the row
        // is left out each time; counted, it would leave just 100,000 for the second save.
        dm.row().repare = Money::fromWhole(900000);
        QVERIFY(dm.SaveClaimRow());
        Prompt::queueAnswers({true});
        QVERIFY(dm.EditClaimRow());
        dm.row().repare = Money::fromWhole(1000000);
        QVERIFY(dm.SaveClaimRow());
        QCOMPARE(F::repareOf(1), QStringLiteral("1000000"));
    }

    void finalisedDocumentsRefuseEditAndDelete()
    {
        F::header(1, 1, 1, 1);
        F::row(1, 1, F::kHead, 0, F::kService, 100);
        TSup_Ins_DMF dm;
        dm.Open();
        QVERIFY(selectDocument(dm, 1));
        QVERIFY(dm.SelectRow(0));
        // Finalised by another workstation after this one read the document.
        Db::exec(QStringLiteral("UPDATE sup_ins_hdr SET final_edit = 1"));
        // The module's copy still says not finalised, so the refusals below can only come from
        // reading the flag in the database again at each call.
        QVERIFY(!dm.header().finalEdit);
        QVERIFY(!dm.EditClaimRow());
        QVERIFY(!dm.DeleteClaimRow());
        QVERIFY(!dm.EditClaimHeader());
        QVERIFY(!dm.DeleteClaimDocument());
        // Exactly four refusals are shown and nothing else, so the flag is checked before the
        // clerk is asked to confirm.
        QCOMPARE(Prompt::shown(), QStringList(4, ClaimTexts::kFinalised));
        QCOMPARE(Prompt::pendingAnswers(), 0);
        QCOMPARE(Db::scalar(QStringLiteral("SELECT count(*) FROM sup_ins_itm")).toInt(), 1);
        // A finalised document still takes new rows.
        QVERIFY(postRow(dm, F::kHead, 0, F::kService, 10, 10) > 0);
    }

    void finalisedDuringAnEditRefusesThePost()
    {
        F::header(1, 1, 1, 1);
        F::row(1, 1, F::kHead, 0, F::kService, 100);
        TSup_Ins_DMF dm;
        dm.Open();
        QVERIFY(selectDocument(dm, 1));
        QVERIFY(dm.SelectRow(0));
        Prompt::queueAnswers({true});
        QVERIFY(dm.EditClaimRow());
        dm.row().repare = Money::fromWhole(50);
        // The flag changes after the edit was allowed, so the check at the start is not enough and
        // saving has to look again. The 50 is discarded and 100 stays stored.
        Db::exec(QStringLiteral("UPDATE sup_ins_hdr SET final_edit = 1"));
        QVERIFY(!dm.SaveClaimRow());
        QCOMPARE(Prompt::lastShown(), ClaimTexts::kFinalised);
        QCOMPARE(F::repareOf(1), QStringLiteral("100"));
    }

    void rightsAreChecked_data()
    {
        QTest::addColumn<QString>("granted"); // the rights the user has, besides none
        QTest::addColumn<int>("creator");     // who created the document
        QTest::addColumn<bool>("mayEdit");
        QTest::addColumn<bool>("mayDelete");
        QTest::newRow("nothing") << "" << 2 << false << false;
        // The signed-in user is 2, so creator 2 makes the document his own and creator 1 somebody
        // else's. The plain rights reach only own documents; the _oth rights open another's
        // document without the plain right.
        QTest::newRow("own document with ab_edit") << "ab_edit" << 2 << true << false;
        QTest::newRow("other's document with ab_edit") << "ab_edit" << 1 << false << false;
        QTest::newRow("ab_edit_oth alone") << "ab_edit_oth" << 1 << true << false;
        QTest::newRow("own document with ab_del") << "ab_del" << 2 << false << true;
        QTest::newRow("ab_del_oth alone") << "ab_del_oth" << 1 << false << true;
    }

    void rightsAreChecked()
    {
        QFETCH(QString, granted);
        QFETCH(int, creator);
        QFETCH(bool, mayEdit);
        QFETCH(bool, mayDelete);
        session().UserCode = 2;
        // Only the person code is given, so the right columns keep their defaults, and the case
        // without rights expects those to allow nothing.
        Db::exec(QStringLiteral("INSERT INTO sup_ins_access (code_person) VALUES (2)"));
        // A column name cannot be bound as a value, so it is put into the text. The names come
        // from the data table above.
        if (!granted.isEmpty())
            Db::exec(QStringLiteral("UPDATE sup_ins_access SET %1 = 1 WHERE code_person = 2").arg(granted));
        F::header(1, 1, 1, 1, false, creator);
        F::row(1, 1, F::kHead, 0, F::kService, 100);
        TSup_Ins_DMF dm;
        dm.Open();
        QVERIFY(selectDocument(dm, 1));
        QVERIFY(dm.SelectRow(0));
        Prompt::queueAnswers({true});
        QCOMPARE(dm.EditClaimRow(), mayEdit);
        // An allowed edit has to be cancelled, so that the deletion starts from a row that is not
        // being edited.
        if (mayEdit)
            dm.CancelClaimRow();
        else
            QCOMPARE(Prompt::lastShown(), ClaimTexts::kNoPermission);
        Prompt::clearShown();
        // A refused edit may leave its queued answer unused. Asking empty questions uses up the
        // rest, so the deletion meets only the answer queued for it.
        while (Prompt::pendingAnswers() > 0)
            Prompt::ask(QString());
        Prompt::queueAnswers({true});
        QCOMPARE(dm.DeleteClaimRow(), mayDelete);
        if (!mayDelete)
            QCOMPARE(Prompt::lastShown(), ClaimTexts::kNoPermission);
        QCOMPARE(Db::scalar(QStringLiteral("SELECT count(*) FROM sup_ins_itm")).toInt(), mayDelete ? 0 : 1);
    }

    void aDocumentWithRowsIsNotDeleted()
    {
        F::header(1, 1, 1, 1);
        F::row(1, 1, F::kHead, 0, F::kService, 100);
        TSup_Ins_DMF dm;
        dm.Open();
        QVERIFY(selectDocument(dm, 1));
        Prompt::queueAnswers({true});
        QVERIFY(!dm.DeleteClaimDocument());
        QCOMPARE(Prompt::lastShown(), ClaimTexts::kDeleteRowsFirst);
        QVERIFY(dm.SelectRow(0));
        // One yes for the row and one for the document. The row has to go first, because the
        // document is refused as long as it holds rows.
        Prompt::queueAnswers({true, true});
        QVERIFY(dm.DeleteClaimRow());
        QVERIFY(dm.DeleteClaimDocument());
        QCOMPARE(Db::scalar(QStringLiteral("SELECT count(*) FROM sup_ins_hdr")).toInt(), 0);
        // One entry each for the row and the document: the refused first attempt has logged no
        // deletion.
        QCOMPARE(logCount(21, 2), 1);
        QCOMPARE(logCount(20, 2), 1);
    }

    void type2EditOffersToCopyToAllRows_data()
    {
        QTest::addColumn<int>("editedRow");
        QTest::addColumn<bool>("gridHasFocus");
        QTest::addColumn<bool>("asked");
        QTest::newRow("second of three rows") << 1 << false << true;
        // The saved row is compared with the last row of the document. When the last row is itself
        // the edited one there is no difference, and so no offer to copy.
        QTest::newRow("the last row compares with itself") << 2 << false << false;
        QTest::newRow("in-grid entry never asks") << 1 << true << false;
    }

    void type2EditOffersToCopyToAllRows()
    {
        QFETCH(int, editedRow);
        QFETCH(bool, gridHasFocus);
        QFETCH(bool, asked);
        Db::exec(
            QStringLiteral("INSERT INTO sup_ins_center (code_center, name_center) VALUES (13, 'مرکز دوم')"));
        F::header(1, 1, 2, 1);
        for (int i = 1; i <= 3; ++i)
            F::row(i, 1, F::kHead, 0, F::kService, 10);
        TSup_Ins_DMF dm;
        dm.Open();
        QVERIFY(selectDocument(dm, 1));
        dm.setRowGridHasFocus(gridHasFocus);
        QVERIFY(dm.SelectRow(editedRow));
        // The first yes starts the edit; the second answers the offer to copy, where one is made.
        Prompt::queueAnswers({true, true});
        QVERIFY(dm.EditClaimRow());
        dm.row().codeCenter = 13;
        QVERIFY(dm.SaveClaimRow());
        QCOMPARE(Prompt::shown().contains(ClaimTexts::kAskPropagate), asked);
        // If the offer is accepted all three rows get center 13, otherwise only the edited one
        // does.
        const int expected = asked ? 3 : 1;
        QCOMPARE(
            Db::scalar(QStringLiteral("SELECT count(*) FROM sup_ins_itm WHERE code_center = 13")).toInt(),
            expected);
    }

    void deductionPercent_data()
    {
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QString>("repare"); // empty: refused
        // The percentage is what is taken off: 10 % of 12,345 is 1,234.5, which leaves 11,110.5.
        // The odd damage makes sure that the half is not rounded away.
        QTest::newRow("10 % of 12,345") << "10"
                                        << "11110.5";
        QTest::newRow("Persian digits") << "۱۰"
                                        << "11110.5";
        QTest::newRow("blank: all of it") << ""
                                          << "12345";
        QTest::newRow("not a number") << "ده"
                                      << "";
        // 120 % would take off 14,814 and leave a negative indemnity, so it is refused like text
        // that is not a number.
        QTest::newRow("above 100") << "120"
                                   << "";
    }

    void deductionPercent()
    {
        QFETCH(QString, percent);
        QFETCH(QString, repare);
        F::header(1, 1, 1, 1);
        TSup_Ins_DMF dm;
        dm.Open();
        QVERIFY(selectDocument(dm, 1));
        Prompt::queueAnswers({true});
        QVERIFY(dm.AddClaimRow(QStringLiteral("1")));
        // The damage has to be in the row before the percentage is applied, since the indemnity is
        // worked out from it.
        dm.row().damage = Money::fromWhole(12345);
        QCOMPARE(dm.ApplyDamage(percent), !repare.isEmpty());
        if (repare.isEmpty()) {
            QVERIFY(Prompt::lastShown().startsWith(ClaimTexts::kNotAPercent));
            return;
        }
        QCOMPARE(dm.row().price, Money::fromWhole(12345));
        QCOMPARE(dm.row().repare.toString(), repare);
    }

    void personChoice_data()
    {
        QTest::addColumn<int>("documentType");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<int>("codePerson"); // 0: refused, the row keeps its person
        QTest::addColumn<int>("subCodePerson");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("a head") << 1 << F::kHead << F::kHead << 0 << QStringList{};
        // A dependant is stored as a pair: the head goes into codePerson and the dependant into
        // subCodePerson. A head stands alone with a sub code of 0.
        QTest::newRow("a dependant: head + sub")
            << 1 << F::kDependant << F::kHead << F::kDependant << QStringList{};
        QTest::newRow("retired in type 2")
            << 2 << F::kRetired << 0 << 0
            << QStringList{ClaimTexts::kRetiredRefused1, ClaimTexts::kRetiredRefused2};
        QTest::newRow("retired in type 4")
            << 4 << F::kRetired << 0 << 0
            << QStringList{ClaimTexts::kRetiredRefused1, ClaimTexts::kRetiredRefused2};
        QTest::newRow("retired in type 1") << 1 << F::kRetired << F::kRetired << 0 << QStringList{};
        QTest::newRow("head not in the register")
            << 1 << F::kOrphan << 0 << 0 << QStringList{ClaimTexts::kHeadNotFound};
    }

    void personChoice()
    {
        QFETCH(int, documentType);
        QFETCH(int, chosen);
        QFETCH(int, codePerson);
        QFETCH(int, subCodePerson);
        QFETCH(QStringList, messages);
        F::header(1, 1, documentType, 1);
        TSup_Ins_DMF dm;
        dm.Open();
        QVERIFY(selectDocument(dm, 1));
        Prompt::queueAnswers({true});
        QVERIFY(dm.AddClaimRow(QStringLiteral("1")));
        // The row held another dependant before: choosing a head clears it.
        dm.row().codePerson = 555;
        // The made-up codes 555 and 556 show both outcomes: an accepted head must reset 556 to 0,
        // while a refusal must leave both as they were.
        dm.row().subCodePerson = 556;
        Prompt::clearShown();
        // The code is padded with zeros to ten digits, as 100 becomes 0000000100, because a
        // shorter number is not searched.
        dm.SearchPersons(QStringLiteral("%1").arg(chosen, 10, 10, QLatin1Char('0')), true);
        // The result is gone through by code instead of taking the first record, so the choice
        // does not depend on the order of the list.
        int found = -1;
        for (int i = 0; i < dm.Q_Person.rowCount(); ++i)
            if (dm.Q_Person.record(i).value(QStringLiteral("code_person")).toInt() == chosen)
                found = i;
        QVERIFY(found >= 0);
        dm.TakePerson(dm.Q_Person.record(found));
        QCOMPARE(Prompt::shown(), messages);
        QCOMPARE(dm.row().codePerson, codePerson ? codePerson : 555);
        QCOMPARE(dm.row().subCodePerson, codePerson ? subCodePerson : 556);
    }

    void personSearch_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("activeOnly");
        QTest::addColumn<QList<int>>("found");
        QTest::newRow("a head's national id: active persons") << "0000000100" << true << QList<int>{F::kHead};
        QTest::newRow("the search panel lists the family, heads first")
            << "0000000100" << false << QList<int>{F::kHead, F::kDependant};
        // Eight digits are too few, yet the seven characters of the next case do find the head:
        // two words are searched as a name in spite of their length.
        QTest::newRow("fewer than 10 characters: no search") << "00000001" << true << QList<int>{};
        QTest::newRow("two words of a name") << "علی رضا" << true << QList<int>{F::kHead};
        QTest::newRow("Persian digits") << "۰۰۰۰۰۰۰۱۰۲" << true << QList<int>{F::kRetired};
        QTest::newRow("a half-space inside a word")
            << QStringLiteral("علی رضا\u200Cیی") << true << QList<int>{F::kHead};
        QTest::newRow("Arabic yeh") << QStringLiteral("علي رضايي") << true << QList<int>{F::kHead};
        // Run as part of the statement, the condition would be true for everyone; taken as text it
        // matches no name.
        QTest::newRow("a quote is searched as text") << "x' OR 1=1 --" << true << QList<int>{};
    }

    void personSearch()
    {
        QFETCH(QString, typed);
        QFETCH(bool, activeOnly);
        QFETCH(QList<int>, found);
        // The dependant is made inactive so that the two modes differ: the active-only search
        // returns the head alone, the other one both.
        Db::exec(QStringLiteral("UPDATE person SET active = 0 WHERE code_person = ?"), {F::kDependant});
        TSup_Ins_DMF dm;
        dm.SearchPersons(typed, activeOnly);
        QList<int> codes;
        for (int i = 0; i < dm.Q_Person.rowCount(); ++i)
            codes << dm.Q_Person.record(i).value(QStringLiteral("code_person")).toInt();
        // The lists are compared in order, which is what checks that the head comes before the
        // dependant.
        QCOMPARE(codes, found);
    }

    void serviceSearchForRetiredPersons()
    {
        F::header(1, 1, 1, 1);
        // Fills the shared list of service codes allowed for retired persons. It has to be loaded
        // before a search that is limited to them.
        LoadRetireeServiceCodes();
        QCOMPARE(claimEntryState().RetireeServiceCodes, QString::number(F::kService));
        TSup_Ins_DMF dm;
        dm.Open();
        QVERIFY(selectDocument(dm, 1));
        Prompt::queueAnswers({true});
        QVERIFY(dm.AddClaimRow(QStringLiteral("1")));
        QVERIFY(dm.SearchServices(QStringLiteral("0501"), false));
        QCOMPARE(dm.Q_service_search.rowCount(), 2);
        QVERIFY(dm.SearchServices(QStringLiteral("0501"), true));
        // Both services match the typed code, but only the one in the loaded list remains when the
        // search is limited.
        QCOMPARE(dm.Q_service_search.rowCount(), 1);
        QVERIFY(dm.TakeService(F::kService2));
        QCOMPARE(dm.row().codeType, 501);
        QCOMPARE(dm.focusField(), TSup_Ins_DMF::Focus::Damage);
    }

    void deleteZeroIndemnityRowsChecksRightsAndFlag()
    {
        F::header(1, 1, 2, 1);
        F::row(1, 1, F::kHead, 0, F::kService, 0);
        F::row(2, 1, F::kHead, 0, F::kService2, 50);
        F::row(3, 1, F::kHead, 0, F::kService2, 0);
        TSup_Ins_DMF dm;
        dm.Open();
        QVERIFY(selectDocument(dm, 1));
        Db::exec(QStringLiteral("UPDATE sup_ins_hdr SET final_edit = 1"));
        // 0 is returned for a refusal here, just as it would be with nothing to delete, so the
        // message is checked to tell the reason.
        QCOMPARE(dm.DeleteZeroIndemnityRows(1), 0);
        QCOMPARE(Prompt::lastShown(), ClaimTexts::kFinalised);
        Db::exec(QStringLiteral("UPDATE sup_ins_hdr SET final_edit = 0"));
        // Rows 1 and 3 have an indemnity of 0 and go; row 2 with 50 stays. Each deleted row gets
        // its own log entry.
        QCOMPARE(dm.DeleteZeroIndemnityRows(1), 2);
        QCOMPARE(Prompt::lastShown(), ClaimTexts::kCount + "2" + ClaimTexts::kRowsDeleted);
        QCOMPARE(logCount(21, 2), 2);
        QCOMPARE(dm.Q_Sup_Ins_itm.rowCount(), 1);
        Db::exec(QStringLiteral("UPDATE sup_ins_access SET ab_del = 0"));
        QCOMPARE(dm.DeleteZeroIndemnityRows(1), 0);
        QCOMPARE(Prompt::lastShown(), ClaimTexts::kNoPermission);
    }

    void servicePackageGoesIntoTheCurrentDocument()
    {
        F::header(1, 1, 2, 1);
        F::header(2, 2, 2, 1);
        F::row(1, 2, F::kHead, 0, F::kService, 10);
        TSup_Ins_DMF dm;
        dm.Open();
        // The remembered key points at document 1 on purpose. The package must follow the document
        // selected afterwards, which the counts for both documents confirm.
        claimEntryState().CurrentHeaderId = 1; // remembered from another document
        QVERIFY(selectDocument(dm, 2));
        // The pattern carries what the package rows have in common. It names no service, as each
        // row gets that from the package.
        ClaimRow pattern;
        pattern.codePerson = F::kHead;
        pattern.codeCenter = F::kCenter;
        pattern.codeType = 501;
        pattern.sdate = QStringLiteral("1403/05/02");
        pattern.tarkhisDate = QStringLiteral("1403/05/03");
        pattern.numDoc = 2;
        QVERIFY(dm.InsertServicePackageRows(pattern));
        // One row was there before, so a count of 3 means that the package added two.
        QCOMPARE(
            Db::scalar(QStringLiteral("SELECT count(*) FROM sup_ins_itm WHERE id_sup_ins_hdr = 2")).toInt(),
            3);
        QCOMPARE(
            Db::scalar(QStringLiteral("SELECT count(*) FROM sup_ins_itm WHERE id_sup_ins_hdr = 1")).toInt(),
            0);
        // The cursor is on the first package row, ready for the amounts.
        QCOMPARE(dm.currentRow(), 1);
        QCOMPARE(dm.row().codeService, F::kService);
        QCOMPARE(dm.focusField(), TSup_Ins_DMF::Focus::RowGridDamage);
    }

    void lastLetterNumberComparesNumbers()
    {
        F::header(1, 0, 3, 0);
        F::header(2, 1, 1, 1);
        F::row(1, 1, F::kHead, 0, F::kService, 0, 501, QStringLiteral("9"));
        // As text "9" would sort after "10", so the result shows whether the letter numbers are
        // compared as numbers.
        F::row(2, 1, F::kHead, 0, F::kService, 0, 501, QStringLiteral("10"));
        F::row(3, 2, F::kHead, 0, F::kService, 0, 501, QStringLiteral("99"));
        // The argument is the document type. The 99 belongs to a document of type 1 and must not
        // show up for type 3, and type 4 has no rows and gives an empty text.
        QCOMPARE(LastLetterNumber(3), QStringLiteral("10"));
        QCOMPARE(LastLetterNumber(4), QString());
        TSup_Ins_DMF dm;
        dm.Open();
        QVERIFY(selectDocument(dm, 1));
        Prompt::queueAnswers({true});
        QVERIFY(dm.AddClaimRow(QStringLiteral("0")));
        QVERIFY(dm.ProposeLetterNumber());
        // The proposal is a text for the clerk to finish: the last number followed by " +1", not
        // the sum 11.
        QCOMPARE(dm.row().numLet, QStringLiteral("10 +1"));
    }

    void rowDateWindowNeedsOneSettingsRow()
    {
        LoadRowDateWindow();
        QCOMPARE(claimEntryState().RowDateFrom, QStringLiteral("1397/05/01"));
        // A second settings row makes it unclear which one holds. Loading then reports the row
        // count and leaves the window read earlier in force.
        Db::exec(QStringLiteral("INSERT INTO sup_ins_itm_setting (limit_date_f, limit_date_t) "
                                "VALUES ('1400/01/01', '1401/01/01')"));
        LoadRowDateWindow();
        QCOMPARE(Prompt::lastShown(), kMsgSettingRowCount);
        QCOMPARE(claimEntryState().RowDateFrom, QStringLiteral("1397/05/01"));
    }

    // Two workstations post for one family at once: the second waits for the
    // first and sees its row, so together they never pass the ceiling.
    void concurrentPostsNeverPassTheCeilingTogether()
    {
        F::typeLimit(501, 1000000);
        F::header(1, 1, 1, 1);
        // The transaction and its lock belong to a connection, so the other workstation needs one
        // of its own.
        QSqlDatabase other = test::TestDatabase::openSecond(QStringLiteral("claims_other"));
        {
            // The other workstation is in the middle of its post: family
            // locked, row written, not yet committed.
            Transaction tx(other);
            ClaimCeilings::lockFamily(other, F::kHead);
            // Written straight into the table with 600,000 of the 1,000,000 ceiling. Until the
            // commit no other connection can see this row, so only waiting for the lock can make
            // the worker count it.
            Db::exec(other,
                     QStringLiteral("INSERT INTO sup_ins_itm (id_sup_ins_itm, id_sup_ins_hdr, code_person, "
                                    "sub_code_person, code_type, code_service, m_damage, m_repare) "
                                    "VALUES (1, 1, ?, ?, 501, ?, 600000, 600000)"),
                     {F::kHead, F::kDependant, F::kService});

            const DbTarget target = test::TestDatabase::target(test::TestDatabase::currentName());
            ClaimStore::RowPost post;
            ClaimRow row;
            row.headerId = 1;
            row.codePerson = F::kHead;
            row.codeType = 501;
            row.codeService = F::kService2;
            row.damage = row.repare = Money::fromWhole(600000);
            // The lambda uses target, post and row by reference, so they have to outlive the
            // thread, and the results are read only after wait() has returned.
            QThread* worker = QThread::create([&] {
                // A Qt SQL connection may be used only in the thread that created it, so the
                // worker opens its own and closes it again.
                QSqlDatabase db = Db::openNamed(QStringLiteral("claims_worker"), target);
                post = ClaimStore(db).postRow(row, false);
                // The handle is let go first, because Qt expects no open handle on a connection
                // that is being removed.
                db = QSqlDatabase();
                Db::closeNamed(QStringLiteral("claims_worker"));
            });
            worker->start();
            // The worker waits for the family lock.
            QVERIFY(QTest::qWaitFor(
                [&] {
                    // An advisory lock that is not granted proves that the worker is really
                    // waiting. Committing earlier could let it run after the other post, and the
                    // test would pass without any lock.
                    return Db::scalar(other, QStringLiteral("SELECT count(*) FROM pg_locks "
                                                            "WHERE locktype = 'advisory' AND NOT granted"))
                               .toInt() == 1;
                },
                60000));
            // The commit makes the first row visible and lets the worker go on.
            tx.commit();
            QVERIFY(worker->wait(60000));
            delete worker;
            QVERIFY(post.posted());
            // The worker asked for 600,000 for the head. With the dependant's 600,000 counted,
            // 400,000 of the million is left, and postRow writes the cut amount back into row.
            QCOMPARE(row.repare, Money::fromWhole(400000));
        }
        // trim_scale drops trailing zeros after the decimal point, so the sum can be compared as
        // plain text: 600,000 and 400,000 make exactly the ceiling.
        QCOMPARE(
            Db::scalar(QStringLiteral("SELECT trim_scale(sum(m_repare))::text FROM sup_ins_itm")).toString(),
            QStringLiteral("1000000"));
        // Key 1 was in use but not yet committed when the worker started, so two different keys
        // show that it did not take the same one.
        QCOMPARE(Db::scalar(QStringLiteral("SELECT count(DISTINCT id_sup_ins_itm) FROM sup_ins_itm")).toInt(),
                 2);
    }
};

ZZ_REGISTER_TEST(TestClaimDataModule)

#include "TestClaimDataModule.moc"
