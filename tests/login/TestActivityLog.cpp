/*
 * Checks the activity log from writing to viewing: log rows, the search statement built from a
 * filter, the date range remembered per user, the SQL trace, and the window that shows and exports
 * the log. The functions under test take the user, the date and the application folder from the
 * global session and the time from Clock, so init sets all of these to known values. The database
 * is made once for the class, and init empties the log, range and trace tables between tests. The
 * viewer tests at the end rely on the same column list and captions that the earlier tests fix.
 */
#include "Rows.h"
#include "TestDatabase.h"
#include "TestRegistry.h"

#include <ActivityLog.h>
#include <Clock.h>
#include <Database.h>
#include <Prompt.h>
#include <SessionState.h>
#include <Shell.h>
#include <TableEventSearch.h>
#include <Tlog_users_table_event_F.h>
#include <WidgetDriver.h>

#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace zz;

// Lets QFETCH carry the filter in a QVariant. The macro has to stand at global scope, outside the
// anonymous namespace below.
Q_DECLARE_METATYPE(zz::TableEventFilter)

namespace {

// A log row as the viewer's fixture needs it.
void addLogRow(int codePerson, const QString& sdate, int table, int event, const QString& description,
               const QString& description2, int codePerson2)
{
    // stime comes from the database server's clock here, not from the fixed Clock, so tests using
    // this helper order rows by day and id and don't compare times.
    Db::exec(QStringLiteral(
                 "INSERT INTO log_users_table_event (code_person, sdate, stime, code_table, code_event, "
                 "description, description2, code_person_2) VALUES (?, ?, localtimestamp(0), ?, ?, ?, ?, ?)"),
             {codePerson, sdate, table, event, description, description2, codePerson2});
}

// Runs a search statement with its bound values and keeps the order of the result. It relies on
// the id being the first column.
QList<int> idsOf(const TableEventStatement& s)
{
    QList<int> ids;
    QSqlQuery q = Db::exec(s.sql(), s.values);
    while (q.next())
        ids << q.value(0).toInt();
    return ids;
}

// Ids keep rising between tests because DELETE doesn't restart the sequence, so a test finds an id
// by a description it used just once.
int idOfDescription(const QString& description)
{
    return Db::scalar(QStringLiteral("SELECT id FROM log_users_table_event WHERE description = ?"),
                      {description})
        .toInt();
}

// Trace tests use this count to show that a refused trace left no row and an accepted one did.
int sqlTextLogRows()
{
    return Db::scalar(QStringLiteral("SELECT count(*) FROM sql_text_log")).toInt();
}

// The folder must end in a slash, as "Debug" is appended directly. A folder that doesn't exist
// gives an empty list, so this also works before the first trace.
QStringList debugFiles(const QString& appFolder)
{
    return QDir(appFolder + QStringLiteral("Debug")).entryList(QDir::Files, QDir::Name);
}

} // namespace

// A slot ending in _data supplies rows to the test of the same name. Qt Test calls init and
// cleanup around each such row, so every row starts from empty log tables.
class TestActivityLog : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Application folder inside the temporary directory, with the slash at its end that the paths
    // built from it need.
    QString m_app;

private slots:
    // Runs once for the class. The two persons stay for all tests, since init deletes from the log
    // tables and not from person.
    void initTestCase()
    {
        test::TestDatabase::createFresh();
        m_app = m_dir.path() + QLatin1Char('/');
        // Persons whose names the viewer shows.
        test::person(7).name(QStringLiteral("زهرا احمدی")).store();
        test::person(8).name(QStringLiteral("پرویز کاظمی")).store();
    }

    void init()
    {
        // The reset comes first, as it would otherwise wipe the values set below.
        resetSession();
        session().AppFolder = m_app;
        session().UserCode = 1;
        session().UserName = QStringLiteral("a");
        // 1403/05/20 is the Solar Hijri date of 2024-08-10, so session date and clock name the
        // same day.
        session().TodayDate = QStringLiteral("1403/05/20");
        // Hour, minute, second and millisecond are all one digit, so the expected file names show
        // whether zeros are padded: 9, 5, 3, 7 becomes 9537.
        Clock::setFixed(QDateTime(QDate(2024, 8, 10), QTime(9, 5, 3, 7)));
        Prompt::startScript();
        Shell::startRecording();
        Db::exec(QStringLiteral("DELETE FROM log_users_table_event"));
        Db::exec(QStringLiteral("DELETE FROM log_users_search_param"));
        Db::exec(QStringLiteral("DELETE FROM sql_text_log"));
        // The clock is fixed, so a trace file left by an earlier test would have the same name and
        // change the names and counts expected next.
        QDir(m_app + QStringLiteral("Debug")).removeRecursively();
    }

    void cleanup()
    {
        // Clock and Shell keep global state. Qt Test calls cleanup after a failed test too, so
        // neither leaks into later tests.
        Clock::reset();
        Shell::stopRecording();
    }

    // ---- WriteTableEvent ---------------------------------------------------------

    void writeTableEventStoresTheRowAsGiven()
    {
        // Both texts hold quotes, and the second one a whole SQL statement. They must come back
        // character for character.
        const QString description = QStringLiteral(" Add Person 7 O'Reilly \"Jr\" زهرا a");
        const QString description2 = QStringLiteral("it's; DROP TABLE person; --");
        QVERIFY(WriteTableEvent(1, TableEvent::SupInsItm, TableEvent::Delete, description, description2, 7));
        QSqlQuery q =
            Db::exec(QStringLiteral("SELECT code_person, sdate, stime, code_table, code_event, description, "
                                    "description2, code_person_2, price FROM log_users_table_event"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        QCOMPARE(q.value(1).toString(), QStringLiteral("1403/05/20"));
        // The time is the fixed clock's without its 7 milliseconds: the log keeps whole seconds.
        QCOMPARE(q.value(2).toDateTime(), QDateTime(QDate(2024, 8, 10), QTime(9, 5, 3)));
        // The enum values given above are stored as numbers, 21 for the table and 2 for the event;
        // the search filters on the same codes.
        QCOMPARE(q.value(3).toInt(), 21);
        QCOMPARE(q.value(4).toInt(), 2);
        QCOMPARE(q.value(5).toString(), description);
        QCOMPARE(q.value(6).toString(), description2);
        QCOMPARE(q.value(7).toInt(), 7);
        // The call passes no price, so the column stays NULL rather than 0.
        QVERIFY(q.value(8).isNull());
        QVERIFY(!q.next());
        QVERIFY(Prompt::shown().isEmpty());
        // The person table still exists and has rows, so the DROP TABLE text was stored as data
        // and not run.
        QVERIFY(Db::scalar(QStringLiteral("SELECT count(*) FROM person")).toInt() > 0);
    }

    void sdateFollowsTodayDateAtTheMomentOfWriting()
    {
        WriteTableEvent(1, TableEvent::SupInsHdr, TableEvent::Add, QStringLiteral("first"), QString());
        // The claims data module moves TodayDate to the date of the document it saved.
        session().TodayDate = QStringLiteral("1402/12/29");
        WriteTableEvent(1, TableEvent::SupInsHdr, TableEvent::Edit, QStringLiteral("second"), QString());
        // The clock didn't move between the two writes, so the different days can only come from
        // the session. The first row keeps the day it was written with.
        QCOMPARE(
            Db::scalar(QStringLiteral("SELECT sdate FROM log_users_table_event WHERE description = 'first'"))
                .toString(),
            QStringLiteral("1403/05/20"));
        QCOMPARE(
            Db::scalar(QStringLiteral("SELECT sdate FROM log_users_table_event WHERE description = 'second'"))
                .toString(),
            QStringLiteral("1402/12/29"));
    }

    // The exact spacing counts: the person texts begin with a space and the document texts don't.
    // The delete text for a person has no user name at its end.
    void fixedDescriptions_data()
    {
        QTest::addColumn<QString>("built");
        QTest::addColumn<QString>("expected");
        QTest::newRow("add person") << TableEvent::addPersonText(12, QStringLiteral("زهرا"),
                                                                 QStringLiteral("a"))
                                    << QStringLiteral(" Add Person 12 زهرا a");
        QTest::newRow("delete person") << TableEvent::deletePersonText(12, QStringLiteral("زهرا"))
                                       << QStringLiteral(" Delete Person 12 زهرا");
        QTest::newRow("add document")
            << TableEvent::addSupInsHdrText(5, QStringLiteral("140"), QStringLiteral("a"))
            << QStringLiteral("Add Sup_Ins_hdr 5 140 a");
        QTest::newRow("edit document")
            << TableEvent::editSupInsHdrText(5, QStringLiteral("140"), QStringLiteral("a"))
            << QStringLiteral("Edit Sup_Ins_hdr 5 140 a");
        QTest::newRow("delete document")
            << TableEvent::deleteSupInsHdrText(5, QStringLiteral("140"), QStringLiteral("a"))
            << QStringLiteral("Del Sup_Ins_hdr 5 140 a");
        QTest::newRow("delete claim row")
            << TableEvent::deleteSupInsItmText(5, 99, QStringLiteral("a"))
            << QStringLiteral("Del Sup_Ins_itm  id_sup_ins_hdr=5  id_sup_ins_itm=99 a");
    }
    // The names in QFETCH must match those given to addColumn, and the types as well.
    void fixedDescriptions()
    {
        QFETCH(QString, built);
        QFETCH(QString, expected);
        QCOMPARE(built, expected);
    }

    // A value counts as new unless a whole number can be read from it. Spaces around the number
    // don't matter, so " 7 " is an existing code.
    void countsAsNew_data()
    {
        QTest::addColumn<QVariant>("ediCodePerson");
        QTest::addColumn<bool>("isNew");
        QTest::newRow("null") << QVariant() << true;
        // A null of type int would turn into 0 if simply converted, and 0 is an existing code in
        // the last row, so null has to be told apart from zero.
        QTest::newRow("typed null") << QVariant(QMetaType(QMetaType::Int)) << true;
        QTest::newRow("empty") << QVariant(QString()) << true;
        QTest::newRow("text") << QVariant(QStringLiteral("abc")) << true;
        QTest::newRow("fraction") << QVariant(QStringLiteral("1.5")) << true;
        QTest::newRow("code") << QVariant(12) << false;
        QTest::newRow("code as text") << QVariant(QStringLiteral(" 7 ")) << false;
        QTest::newRow("zero") << QVariant(0) << false;
    }
    void countsAsNew()
    {
        QFETCH(QVariant, ediCodePerson);
        QFETCH(bool, isNew);
        QCOMPARE(TableEvent::countsAsNew(ediCodePerson), isNew);
    }

    // ---- SearchTableEvents -----------------------------------------------------------

    void search_data()
    {
        QTest::addColumn<TableEventFilter>("filter");
        QTest::addColumn<QStringList>("expected"); // descriptions, in the order found

        // Fixture (see search): d1 1403/05/01 person add by 1; d2 1403/05/02 document edit by 2 (person 7);
        // d3 1403/05/02 claim row delete by 1 (person 8); d4 1403/05/03 person edit by 2;
        // d5 1403/05/04 document add by 1 with "50%_off" in its text.
        const auto f = [](auto&& set) {
            // Begins with an empty filter, which sets no condition, so a row below states just the
            // fields it tests.
            TableEventFilter filter;
            set(filter);
            return filter;
        };
        // Days run upward, but within a day the later row comes first: d3 was inserted after d2 on
        // 1403/05/02 and so precedes it.
        QTest::newRow("everything") << TableEventFilter()
                                    << QStringList{"d1", "d3", "d2", "d4", "d5 50%_off O'Neil"};
        // One date alone means that single day and not an open range: d1, a day earlier, is left
        // out.
        QTest::newRow("only to: that day")
            << f([](TableEventFilter& x) { x.dateTo = QStringLiteral("1403/05/02"); })
            << QStringList{"d3", "d2"};
        // The spaces around the date must be trimmed, or it would match no row.
        QTest::newRow("only from: that day")
            << f([](TableEventFilter& x) { x.dateFrom = QStringLiteral(" 1403/05/03 "); })
            << QStringList{"d4"};
        QTest::newRow("both: between, ends included") << f([](TableEventFilter& x) {
            x.dateFrom = QStringLiteral("1403/05/02");
            x.dateTo = QStringLiteral("1403/05/03");
        }) << QStringList{"d3", "d2", "d4"};
        QTest::newRow("operator code") << f([](TableEventFilter& x) { x.operatorCode = QStringLiteral("2"); })
                                       << QStringList{"d2", "d4"};
        // A code that isn't a number drops the condition, so all five rows come back instead of
        // none.
        QTest::newRow("non-numeric operator code ignored")
            << f([](TableEventFilter& x) { x.operatorCode = QStringLiteral("2 or 1=1"); })
            << QStringList{"d1", "d3", "d2", "d4", "d5 50%_off O'Neil"};
        QTest::newRow("event delete")
            << f([](TableEventFilter& x) { x.eventChoice = 2; }) << QStringList{"d3"};
        QTest::newRow("persons table")
            << f([](TableEventFilter& x) { x.tableChoice = 1; }) << QStringList{"d1", "d4"};
        // Choice 2 takes in two table codes, 20 for documents and 21 for their rows, while choice
        // 1 stands for table code 1 alone.
        QTest::newRow("documents and rows") << f([](TableEventFilter& x) { x.tableChoice = 2; })
                                            << QStringList{"d3", "d2", "d5 50%_off O'Neil"};
        QTest::newRow("person code 2")
            << f([](TableEventFilter& x) { x.personCode2 = QStringLiteral("8"); }) << QStringList{"d3"};
        QTest::newRow("description, any case")
            << f([](TableEventFilter& x) { x.description = QStringLiteral("D2"); }) << QStringList{"d2"};
        // As a LIKE pattern "%_" would match any text that isn't empty. Taken literally it is
        // found in "50%_off" and nowhere else.
        QTest::newRow("description wildcards are plain")
            << f([](TableEventFilter& x) { x.description = QStringLiteral("%_"); })
            << QStringList{"d5 50%_off O'Neil"};
        QTest::newRow("description underscore alone matches no other row")
            << f([](TableEventFilter& x) { x.description = QStringLiteral("_"); })
            << QStringList{"d5 50%_off O'Neil"};
        QTest::newRow("description with a quote")
            << f([](TableEventFilter& x) { x.description = QStringLiteral("O'Neil"); })
            << QStringList{"d5 50%_off O'Neil"};
        // The word stands in the middle of d2's second description, so the match is on a part of
        // the text.
        QTest::newRow("description2 Persian")
            << f([](TableEventFilter& x) { x.description2 = QStringLiteral("عنوان"); }) << QStringList{"d2"};
        // Conditions are joined with AND. d3 passes all four: operator 1, table 21, event 2, day
        // 1403/05/02; d2 shares the day and the table choice but has operator 2 and event 3.
        QTest::newRow("conditions together") << f([](TableEventFilter& x) {
            x.operatorCode = QStringLiteral("1");
            x.tableChoice = 2;
            x.eventChoice = 2;
            x.dateTo = QStringLiteral("1403/05/02");
        }) << QStringList{"d3"};
    }
    void search()
    {
        QFETCH(TableEventFilter, filter);
        QFETCH(QStringList, expected);
        // The order of these inserts matters, as rising ids decide the order within a day.
        addLogRow(1, QStringLiteral("1403/05/01"), 1, 1, QStringLiteral("d1"), QStringLiteral("description2"),
                  0);
        addLogRow(2, QStringLiteral("1403/05/02"), 20, 3, QStringLiteral("d2"),
                  QStringLiteral(" ویرایش عنوان سند "), 7);
        addLogRow(1, QStringLiteral("1403/05/02"), 21, 2, QStringLiteral("d3"), QStringLiteral("حذف قلم سند"),
                  8);
        addLogRow(2, QStringLiteral("1403/05/03"), 1, 3, QStringLiteral("d4"), QStringLiteral("description2"),
                  0);
        addLogRow(1, QStringLiteral("1403/05/04"), 20, 1, QStringLiteral("d5 50%_off O'Neil"),
                  QStringLiteral("اضافه"), 0);

        // The statement text and its values travel apart. The loop at the end looks in the text
        // for typed values of five or more characters; a short one such as "2" could occur in the
        // SQL anyway.
        const TableEventStatement s = SearchTableEvents(filter);
        QStringList found;
        QSqlQuery q = Db::exec(s.sql(), s.values);
        // The column is found by name, so this test doesn't depend on the column order that the
        // next one fixes.
        const int col = q.record().indexOf(QStringLiteral("description"));
        while (q.next())
            found << q.value(col).toString();
        QCOMPARE(found, expected);
        // Nothing typed is part of the statement's text.
        for (const QString& typed :
             {filter.operatorCode, filter.description, filter.description2, filter.dateTo, filter.dateFrom})
            if (typed.trimmed().size() >= 5)
                QVERIFY2(!s.sql().contains(typed.trimmed()), qPrintable(s.sql()));
    }

    void searchShowsTheColumnsOfTheGridWithNames()
    {
        addLogRow(7, QStringLiteral("1403/05/01"), 1, 1, QStringLiteral("x"), QStringLiteral("y"), 8);
        // Code 99 has no person and 0 names nobody; such a row must still be listed.
        addLogRow(99, QStringLiteral("1403/05/01"), 1, 1, QStringLiteral("z"), QStringLiteral("y"), 0);
        // An empty filter has no values to bind, so the text can run by itself.
        QSqlQuery q = Db::exec(SearchTableEvents({}).sql());
        QStringList columns;
        for (int i = 0; i < q.record().count(); ++i)
            columns << q.record().fieldName(i);
        // Names and order must both agree: the viewer tests use positions in TableEventColumns()
        // as column numbers in the grid's model.
        QCOMPARE(columns, TableEventColumns());
        // Same day: the later row first.
        QVERIFY(q.next());
        QCOMPARE(q.value(QStringLiteral("description")).toString(), QStringLiteral("z"));
        // An unknown code gives an empty name. A plain inner join to person would have dropped the
        // row.
        QVERIFY(q.value(QStringLiteral("name_person")).toString().isEmpty());
        QVERIFY(q.value(QStringLiteral("name_person_2")).toString().isEmpty());
        QVERIFY(q.next());
        QCOMPARE(q.value(QStringLiteral("name_person")).toString(), QStringLiteral("زهرا احمدی"));
        QCOMPARE(q.value(QStringLiteral("name_person_2")).toString(), QStringLiteral("پرویز کاظمی"));
    }

    void latestAreTheLastThousandNewestFirst()
    {
        // Three rows more than the limit: with the newest first the list runs from r1003 down to
        // r4, and r1 to r3 fall out.
        Db::exec(QStringLiteral(
            "INSERT INTO log_users_table_event (code_person, sdate, code_table, code_event, "
            "description) SELECT 1, '1403/01/01', 1, 1, 'r' || g FROM generate_series(1, 1003) g"));
        const QList<int> ids = idsOf(LatestTableEvents());
        QCOMPARE(ids.size(), 1000);
        QCOMPARE(ids.first(), idOfDescription(QStringLiteral("r1003")));
        QCOMPARE(ids.last(), idOfDescription(QStringLiteral("r4")));
    }

    void captions()
    {
        // The spaces are part of the captions, and the window title is compared with them: four
        // before "last 1000" but three before a count.
        QCOMPARE(kLatestTableEventsCaption, QStringLiteral(" log_users_table_event    last 1000 Record  "));
        QCOMPARE(TableEventsCaption(12), QStringLiteral(" log_users_table_event   12  Record  "));
    }

    // ---- RememberSearchRange ------------------------------------------------------------

    void firstRangeInsertsSecondUpdates()
    {
        // One row is kept per user: the first call inserts, the next one for the same user
        // overwrites it, and user 2 gets a row of its own.
        QCOMPARE(RememberSearchRange(1, QStringLiteral("1403/01/01"), QStringLiteral("1403/01/31")),
                 SearchRangeSaved::Inserted);
        QCOMPARE(RememberSearchRange(1, QStringLiteral("1403/02/01"), QStringLiteral("1403/02/31")),
                 SearchRangeSaved::Updated);
        QCOMPARE(RememberSearchRange(2, QStringLiteral("1402/01/01"), QStringLiteral("1402/12/29")),
                 SearchRangeSaved::Inserted);
        QCOMPARE(
            Db::scalar(QStringLiteral("SELECT count(*) FROM log_users_search_param WHERE code_person = 1"))
                .toInt(),
            1);
        // The dates come back through the pointers, and the return value tells whether the user
        // has a row; user 3 has none.
        QString from;
        QString to;
        QVERIFY(ReadSearchRange(1, &from, &to));
        QCOMPARE(from, QStringLiteral("1403/02/01"));
        QCOMPARE(to, QStringLiteral("1403/02/31"));
        QVERIFY(ReadSearchRange(2, &from, &to));
        QCOMPARE(from, QStringLiteral("1402/01/01"));
        QVERIFY(!ReadSearchRange(3, &from, &to));
        QVERIFY(Prompt::shown().isEmpty());
    }

    void rangeOfAnotherWorkstationIsUpdated()
    {
        // The row appeared from another workstation after this one last looked.
        QSqlDatabase second = test::TestDatabase::openSecond(QStringLiteral("second_workstation"));
        // Written through a second connection, so this process's main connection had no part in
        // it.
        Db::exec(second,
                 QStringLiteral("INSERT INTO log_users_search_param VALUES (5, '1401/01/01', '1401/01/02')"));
        // Updated means that the call went by what the table holds now and not by what this
        // workstation had saved before.
        QCOMPARE(RememberSearchRange(5, QStringLiteral("1403/03/03"), QStringLiteral("1403/03/04")),
                 SearchRangeSaved::Updated);
        // Read through the other connection, which sees the new date only once it is committed.
        QCOMPARE(Db::scalar(second, QStringLiteral(
                                        "SELECT date_to FROM log_users_search_param WHERE code_person = 5"))
                     .toString(),
                 QStringLiteral("1403/03/04"));
        // The QSqlDatabase copy is dropped before the connection is closed, because Qt warns that
        // a connection is still in use if it is removed while a copy exists.
        second = QSqlDatabase();
        Db::closeNamed(QStringLiteral("second_workstation"));
    }

    // ---- SQL trace ------------------------------------------------------------------------

    void traceNeedsDebugMode()
    {
        // With debug mode off the result is an empty path, and neither the file nor the table row
        // is made.
        session().SqlDebugMode = false;
        QVERIFY(WriteSqlTrace(QStringLiteral("SELECT * FROM person WHERE code_person = ?"), {7}).isEmpty());
        QVERIFY(debugFiles(m_app).isEmpty());
        QCOMPARE(sqlTextLogRows(), 0);
    }

    void traceWritesFileAndRow()
    {
        session().SqlDebugMode = true;
        // The line break in the statement must survive into the file and the table.
        const QString sql = QStringLiteral("SELECT * FROM person\nWHERE national_code = ?");
        const QString path = WriteSqlTrace(sql, {QStringLiteral("0012'34")});
        QCOMPARE(path, m_app + QStringLiteral("Debug/sql_text_log_9537.txt"));
        // Each value follows as an SQL comment line numbered from 1, with quotes doubled: 0012'34
        // is written as '0012''34'.
        const QString expected = sql + QStringLiteral("\n-- 1: '0012''34'");
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()), expected);
        QSqlQuery q = Db::exec(QStringLiteral("SELECT sql_text, ins_time FROM sql_text_log"));
        QVERIFY(q.next());
        // File and table hold the same text.
        QCOMPARE(q.value(0).toString(), expected);
        QCOMPARE(q.value(1).toDateTime(), QDateTime(QDate(2024, 8, 10), QTime(9, 5, 3)));
        QVERIFY(!q.next());
    }

    void traceInTheSameMillisecondKeepsBothFiles()
    {
        session().SqlDebugMode = true;
        // The fixed clock gives both traces the name sql_text_log_9537.txt. The second must step
        // aside to _2 instead of overwriting the first.
        const QString first = WriteSqlTrace(QStringLiteral("SELECT 1"));
        const QString second = WriteSqlTrace(QStringLiteral("SELECT 2"));
        QVERIFY(!first.isEmpty());
        QVERIFY(!second.isEmpty());
        QVERIFY(first != second);
        QCOMPARE(QFileInfo(second).fileName(), QStringLiteral("sql_text_log_9537_2.txt"));
        QCOMPARE(debugFiles(m_app).size(), 2);
        QCOMPARE(sqlTextLogRows(), 2);
    }

    // The first three rows are refused for the word password in the statement, the last three for
    // what a value holds.
    void secretsAreNeverTraced_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("values");
        QTest::newRow("users password column")
            << QStringLiteral("UPDATE users SET password = ? WHERE code_person = ?")
            << QVariantList{QStringLiteral("x"), 1};
        // The mixed case shows that the word is found whatever its case.
        QTest::newRow("read of the hash") << QStringLiteral("SELECT PassWord FROM users WHERE username = ?")
                                          << QVariantList{QStringLiteral("a")};
        QTest::newRow("role password clause")
            << QStringLiteral("ALTER ROLE clerk PASSWORD 'Secret1'") << QVariantList{};
        // The column is called pw, so nothing in the statement gives it away; the value has to be
        // recognised by the form of an Argon2 hash.
        QTest::newRow("hash as a value")
            << QStringLiteral("UPDATE users SET pw = ? WHERE code_person = 1")
            << QVariantList{QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$abc$def")};
        QTest::newRow("database password as a value")
            << QStringLiteral("SELECT * FROM person WHERE name_person = ?")
            << QVariantList{QStringLiteral("S3cr-et")};
        // The session's password is a part of the value here, so comparing whole values would miss
        // it.
        QTest::newRow("inside a longer value") << QStringLiteral("SELECT * FROM person WHERE name_person = ?")
                                               << QVariantList{QStringLiteral("user=sa;pw=S3cr-et;")};
    }
    void secretsAreNeverTraced()
    {
        QFETCH(QString, sql);
        QFETCH(QVariantList, values);
        // Debug mode is on, so a refusal can't come from that switch.
        session().SqlDebugMode = true;
        // Must be the same text as in the last two data rows, which are refused only because they
        // contain it.
        session().SqlPassword = QStringLiteral("S3cr-et");
        QVERIFY(!SqlTraceAllowed(sql, values));
        QVERIFY(WriteSqlTrace(sql, values).isEmpty());
        // AppendSqlTextLog gets the finished text and not the separate values, so it has to make
        // the check itself.
        QVERIFY(!AppendSqlTextLog(SqlTraceText(sql, values)));
        QVERIFY(debugFiles(m_app).isEmpty());
        QCOMPARE(sqlTextLogRows(), 0);
    }

    // The counterpart of the test above: a password is set in the session, but neither statement
    // nor dates contain it, so the trace is allowed.
    void ordinaryStatementIsTraced()
    {
        session().SqlPassword = QStringLiteral("S3cr-et");
        QVERIFY(SqlTraceAllowed(QStringLiteral("SELECT * FROM sup_ins_itm WHERE sdate BETWEEN ? AND ?"),
                                {QStringLiteral("1403/01/01"), QStringLiteral("1403/12/30")}));
    }

    void traceText_data()
    {
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QString>("text");
        // Without values the statement stays as it is, with no line break added.
        QTest::newRow("none") << QVariantList{} << QStringLiteral("S");
        QTest::newRow("numbers and null")
            << QVariantList{12, QVariant(), 2.5} << QStringLiteral("S\n-- 1: 12\n-- 2: NULL\n-- 3: 2.5");
        // The line break in the value becomes a backslash and an n, so that a value never takes
        // more than its one comment line.
        QTest::newRow("text with quote and line break")
            << QVariantList{QStringLiteral("a'b\nc")} << QStringLiteral("S\n-- 1: 'a''b\\nc'");
    }
    void traceText()
    {
        QFETCH(QVariantList, values);
        QFETCH(QString, text);
        QCOMPARE(SqlTraceText(QStringLiteral("S"), values), text);
    }

    // The name joins hour, minute, second and millisecond as plain numbers: 23:59:58.999 gives
    // 235958999, and midnight gives four zeros. The date has no part in it.
    void traceFileName_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("name");
        QTest::newRow("no leading zeros") << QTime(9, 5, 3, 7) << QStringLiteral("sql_text_log_9537.txt");
        QTest::newRow("two digits") << QTime(23, 59, 58, 999) << QStringLiteral("sql_text_log_235958999.txt");
        QTest::newRow("midnight") << QTime(0, 0, 0, 0) << QStringLiteral("sql_text_log_0000.txt");
    }
    void traceFileName()
    {
        QFETCH(QTime, time);
        QFETCH(QString, name);
        QCOMPARE(SqlTraceFileName(QDateTime(QDate(2024, 1, 1), time)), name);
    }

    // ---- the viewer ----------------------------------------------------------------------

    // The search button shows its whole caption beside the icon.
    void searchButtonShowsItsWholeCaption()
    {
        Tlog_users_table_event_F w;
        w.show();
        // The buttons get their final size when the window is laid out and shown, so the clipping
        // check waits for that.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(test::clippedIconButtons(&w), QStringList());
    }

    void viewerOpensOnTheLatestRows()
    {
        addLogRow(7, QStringLiteral("1403/05/01"), 1, 1, QStringLiteral("older"), QStringLiteral("y"), 8);
        addLogRow(7, QStringLiteral("1403/05/01"), 1, 1, QStringLiteral("newer"), QStringLiteral("y"), 0);
        // The rows are loaded by the constructor: title and grid are checked without showing the
        // window.
        Tlog_users_table_event_F w;
        QCOMPARE(w.windowTitle(), QStringLiteral(" log_users_table_event    last 1000 Record  "));
        auto* grid = w.findChild<QTableView*>(QStringLiteral("DBGrid1"));
        QVERIFY(grid);
        QCOMPARE(grid->model()->rowCount(), 2);
        // Both rows have the same day, so the later insert is on top.
        QCOMPARE(grid->model()->index(0, TableEventColumns().indexOf("description")).data().toString(),
                 QStringLiteral("newer"));
        QCOMPARE(grid->model()->index(1, TableEventColumns().indexOf("name_person_2")).data().toString(),
                 QStringLiteral("پرویز کاظمی"));
        QCOMPARE(grid->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("name_person"));
    }

    // The grid shows the time of a row as users read dates: Solar Hijri date
    // and time of day.
    void viewerShowsTimesInTheSolarHijriCalendar()
    {
        // stime is written out because the helper would take the current time. 2024-03-24 is
        // 1403/01/05, the fifth day of the year that began on 2024-03-20.
        Db::exec(
            QStringLiteral("INSERT INTO log_users_table_event (code_person, sdate, stime, code_table, "
                           "code_event, description) VALUES (7, '1403/01/05', '2024-03-24 14:03:09', 1, 1, "
                           "'x')"));
        Tlog_users_table_event_F w;
        w.show();
        auto* grid = w.findChild<QTableView*>(QStringLiteral("DBGrid1"));
        QVERIFY(grid);
        const QModelIndex index = grid->model()->index(0, TableEventColumns().indexOf("stime"));
        // The model keeps the database value and the delegate turns it into text, so the test asks
        // the delegate, as the view does when it paints.
        auto* delegate = qobject_cast<QStyledItemDelegate*>(grid->itemDelegateForIndex(index));
        QVERIFY(delegate);
        const QString shown = delegate->displayText(index.data(), grid->locale());
        QVERIFY2(shown.contains(QStringLiteral("1403/01/05 14:03:09")), qPrintable(shown));
    }

    void viewerSearchesWhatThePanelHolds()
    {
        addLogRow(1, QStringLiteral("1403/05/01"), 1, 1, QStringLiteral("p add"), QStringLiteral("y"), 0);
        addLogRow(1, QStringLiteral("1403/05/02"), 20, 3, QStringLiteral("doc edit"), QStringLiteral("y"), 0);
        addLogRow(2, QStringLiteral("1403/05/02"), 21, 3, QStringLiteral("row edit"), QStringLiteral("y"), 0);
        Tlog_users_table_event_F w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));

        // An empty date edit starts from today's date when it is entered.
        auto* dateTo = w.findChild<QLineEdit*>(QStringLiteral("E_Date_T"));
        auto* dateFrom = w.findChild<QLineEdit*>(QStringLiteral("E_Date_F"));
        QVERIFY(dateTo && dateFrom);
        QCOMPARE(dateTo->placeholderText(), QStringLiteral(": تا تاریخ "));
        // Entering the field fills in the session's date. That happens on the focus event, so the
        // check waits for it; the other date field was not entered and stays empty.
        dateTo->setFocus();
        QTRY_COMPARE(dateTo->text(), QStringLiteral("1403/05/20"));
        QVERIFY(dateFrom->text().isEmpty());
        // With the other field empty this means the one day 1403/05/02, which leaves out "p add".
        dateTo->setText(QStringLiteral("1403/05/02"));

        // Event 3 and table choice 2 fit both rows of that day; operator code 1 then leaves "doc
        // edit" alone.
        w.findChild<QRadioButton*>(QStringLiteral("RG_Select_Event_3"))->click();
        w.findChild<QRadioButton*>(QStringLiteral("RG_Select_Table_2"))->click();
        w.findChild<QLineEdit*>(QStringLiteral("E_Code_Person"))->setText(QStringLiteral("1"));
        QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("BB_Report")), Qt::LeftButton);

        QCOMPARE(w.windowTitle(), QStringLiteral(" log_users_table_event   1  Record  "));
        QCOMPARE(w.model()->rowCount(), 1);
        QCOMPARE(w.model()->index(0, TableEventColumns().indexOf("description")).data().toString(),
                 QStringLiteral("doc edit"));

        // "همه " in both groups adds no condition.
        w.findChild<QRadioButton*>(QStringLiteral("RG_Select_Event_0"))->click();
        w.findChild<QRadioButton*>(QStringLiteral("RG_Select_Table_0"))->click();
        w.findChild<QLineEdit*>(QStringLiteral("E_Code_Person"))->clear();
        // The date is still in its field, so the two rows of 1403/05/02 are found and not all
        // three.
        w.Search();
        QCOMPARE(w.windowTitle(), QStringLiteral(" log_users_table_event   2  Record  "));
    }

    // A database error inside a button's handler is shown through Prompt; the
    // window stays open and its next search works.
    void viewerShowsADatabaseErrorAndGoesOn()
    {
        addLogRow(7, QStringLiteral("1403/05/01"), 1, 1, QStringLiteral("x"), QStringLiteral("y"), 8);
        Tlog_users_table_event_F w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* report = w.findChild<QPushButton*>(QStringLiteral("BB_Report"));
        QVERIFY(report);

        // With the table renamed, the search statement fails in the database when the button is
        // clicked.
        Db::exec(QStringLiteral("ALTER TABLE log_users_table_event RENAME TO log_users_table_event_away"));
        // Cleared so that the count below covers this click alone.
        Prompt::clearShown();
        QTest::mouseClick(report, Qt::LeftButton);
        // The name is put back before the checks, because a failed QCOMPARE leaves the function at
        // once and later tests would find no table.
        Db::exec(QStringLiteral("ALTER TABLE log_users_table_event_away RENAME TO log_users_table_event"));
        QCOMPARE(Prompt::shown().size(), 1);
        QVERIFY2(Prompt::lastShown().contains(QStringLiteral("log_users_table_event")),
                 qPrintable(Prompt::lastShown()));
        QVERIFY(w.isVisible());

        QTest::mouseClick(report, Qt::LeftButton);
        // Still one message, the earlier one: the second search ran without an error.
        QCOMPARE(Prompt::shown().size(), 1);
        QCOMPARE(w.windowTitle(), QStringLiteral(" log_users_table_event   1  Record  "));
    }

    void viewerExportsTheResult()
    {
        addLogRow(7, QStringLiteral("1403/05/01"), 1, 1, QStringLiteral("x"), QStringLiteral("y"), 8);
        Tlog_users_table_event_F w;
        // The menu entry is found by its text, and the check for null comes before trigger().
        QAction* excel = nullptr;
        for (QAction* a : w.popupMenu()->actions())
            if (a->text() == QStringLiteral("خروج به اگسل"))
                excel = a;
        QVERIFY(excel);
        excel->trigger();
        // init doesn't clear the Export folder, so another test exporting to this place would
        // upset the count of one file.
        const QString folder = m_app + QStringLiteral("Export/log_users_table_event/");
        const QStringList files =
            QDir(folder).entryList({QStringLiteral("log_users_table_event_*.xlsx")}, QDir::Files);
        QCOMPARE(files.size(), 1);
        // Date and time are joined without padding: 2024, 8, 10, 9, 5, 3, 7.
        QCOMPARE(files.first(), QStringLiteral("log_users_table_event_20248109537.xlsx"));
        QCOMPARE(Shell::openedFolders().size(), 1);
        // Both paths go through absolutePath(), so a slash at the end of one of them makes no
        // difference.
        QCOMPARE(QDir(Shell::openedFolders().first()).absolutePath(), QDir(folder).absolutePath());
        // The grid must be usable again once the export is done.
        QVERIFY(w.grid()->isEnabled());
    }
};

// As the class is defined in this .cpp file, its moc output has to be included here for the
// Q_OBJECT code to be built.
ZZ_REGISTER_TEST(TestActivityLog)
#include "TestActivityLog.moc"
