/*
 * Checks how a stored report definition and the values a user enters become a bound SQL statement
 * and a title text. The tests follow one path: a definition is loaded, a condition and its value
 * go through MakeCondition, and the resulting pieces are joined by BuildReportStatement with the
 * chosen columns and sort keys. Some tests compare the SQL text and the bound values exactly,
 * others run the statement and compare the person codes it returns. Tests that need a database
 * share one that is created and filled once, before the first of them runs.
 */
#include "ReportFixture.h"
#include "TestDatabase.h"
#include "TestRegistry.h"

#include <Database.h>
#include <DynamicReport.h>

#include <QTest>

using namespace zz;
using namespace zz::test::reports;

// Test data columns carry their values through Qt's meta-type system, so addColumn and QFETCH need
// this type declared. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(zz::ConditionValue)

namespace {

// Builds a condition without the database. The texts are short and fixed, so an expected string
// can be put together by hand: "x.e", " = " and "?" give "x.e = ?".
ConditionDef def(int kind, const QString& op = QStringLiteral(" = "))
{
    ConditionDef d;
    d.expression = QStringLiteral("x.e");
    d.title = QStringLiteral("عنوان");
    d.kind = kind;
    d.op = op;
    d.lookup = QStringLiteral("select 1");
    return d;
}

// The id stays empty unless the value stands for a lookup entry, which has both a shown name and a
// key.
ConditionValue text(const QString& t, const QString& id = {})
{
    ConditionValue v;
    v.text = t;
    v.id = id;
    return v;
}

// The two lists run in parallel: entry n of names is the caption of entry n of ids.
ConditionValue picked(const QStringList& ids, const QStringList& names, bool all = false)
{
    ConditionValue v;
    v.ids = ids;
    v.names = names;
    v.all = all;
    return v;
}

ConditionValue ticked(bool on)
{
    ConditionValue v;
    v.checked = on;
    return v;
}

// Runs the statement with its bound values and reads the first column as integers, so callers must
// select the person code first. Rows keep their result order, which lets one comparison check
// sorting as well as content.
QList<int> codes(const ReportStatement& st)
{
    QList<int> out;
    QSqlQuery q = Db::exec(st.sql, st.values);
    while (q.next())
        out << q.value(0).toInt();
    return out;
}

// Uses the source type of the loaded definition, as a real report would. QVERIFY and QCOMPARE
// expand to a plain return and can't be used in a function with a result, so a refused value or an
// unknown id ends the whole test program through qFatal.
ConditionPiece pieceOf(const ReportDefinition& d, int detailId, const ConditionValue& value)
{
    for (const ConditionDef& c : d.conditions)
        if (c.detailId == detailId) {
            const ConditionResult r = MakeCondition(d.head.sourceType, c, value);
            if (!r.ok)
                qFatal("condition refused: %s", qPrintable(r.message));
            return r.piece;
        }
    qFatal("no condition %d", detailId);
}

} // namespace

class TestDynamicReport : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The order matters: the definitions go into the fresh database, and the persons are
        // counted before any test has run a statement.
        test::TestDatabase::createFresh();
        createDefinitions();
        m_persons = Db::scalar(QStringLiteral("SELECT count(*) FROM person")).toInt();
    }

    void definitionIsRead()
    {
        const ReportDefinition d = ReportDefinition::load(kPersonsReport);
        QCOMPARE(d.head.sourceType, 1);
        QCOMPARE(d.head.selfWhere, QStringLiteral("p.code_location <> 119"));
        QCOMPARE(d.columns.size(), 3);
        QCOMPARE(d.columns.at(2).caption, QStringLiteral("محل خدمت"));
        // sort keys by AD_ID, conditions by INDEX_ID
        QCOMPARE(d.sortKeys.at(0).expression, QStringLiteral("p.code_person"));
        QCOMPARE(d.conditions.at(0).detailId, kNameStarts);
        QCOMPARE(d.conditions.at(2).lookup,
                 QStringLiteral("select name_location as name, code_location as id from service_location"));
        // An id without a stored definition gives a head whose id is 0.
        QCOMPARE(ReportDefinition::load(424242).head.id, 0);
    }

    void conditions_data()
    {
        QTest::addColumn<int>("sourceType");
        QTest::addColumn<int>("kind");
        QTest::addColumn<ConditionValue>("value");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QString>("title");
        // Stays empty, so rows that use it expect the value to be accepted; conditions() derives
        // the expected ok flag from this.
        const QString refused;

        QTest::newRow("1 text") << 1 << 1 << text(QStringLiteral("5")) << refused << " and x.e = ?"
                                << QVariantList{QStringLiteral("5")} << "عنوان: 5";
        QTest::newRow("1 text empty") << 1 << 1 << text({}) << kEnterValue << "" << QVariantList{} << "";
        // The id is bound while the title shows the name, so the reader of the report never sees
        // the key.
        QTest::newRow("2 lookup binds the id")
            << 1 << 2 << text(QStringLiteral("همسر"), QStringLiteral("1")) << refused << " and x.e = ?"
            << QVariantList{QStringLiteral("1")} << "عنوان: همسر";
        QTest::newRow("2 lookup empty") << 1 << 2 << text({}) << kEnterValue << "" << QVariantList{} << "";
        QTest::newRow("3 date") << 1 << 3 << text(QStringLiteral("1402/01/01")) << refused << " and x.e = ?"
                                << QVariantList{QStringLiteral("1402/01/01")} << " عنوان: 1402/01/01";
        // A date box nobody typed in still holds "14" and its separators, so this text must count
        // as empty. The next row is the same case with the blanks left in.
        QTest::newRow("3 untouched date box")
            << 1 << 3 << text(QStringLiteral("14//")) << kEnterValue << "" << QVariantList{} << "";
        QTest::newRow("3 untouched date box shown")
            << 1 << 3 << text(QStringLiteral("14  /  /  ")) << kEnterValue << "" << QVariantList{} << "";
        QTest::newRow("4 time") << 1 << 4 << text(QStringLiteral("08:30")) << refused << " and x.e = ?"
                                << QVariantList{QStringLiteral("08:30")} << "عنوان: 08:30";
        QTest::newRow("4 empty time box")
            << 1 << 4 << text(QStringLiteral("  :  ")) << kEnterValue << "" << QVariantList{} << "";
        // Each picked id gets its own placeholder, so two ids give (?,?) and two values. In the
        // title the names stand on separate lines.
        QTest::newRow("5 list") << 1 << 5
                                << picked({QStringLiteral("1"), QStringLiteral("2")},
                                          {QStringLiteral("مرکز"), QStringLiteral("شرق")})
                                << refused << " and x.e  = (?,?)"
                                << QVariantList{QStringLiteral("1"), QStringLiteral("2")}
                                << "عنوان :مرکز\nشرق";
        // Choosing everything must not filter, so the SQL and the values stay empty, but the title
        // still tells what was chosen.
        QTest::newRow("5 all adds a title and no condition")
            << 1 << 5 << picked({QStringLiteral("ALL")}, {QStringLiteral("همه موارد")}, true) << refused << ""
            << QVariantList{} << "عنوان :همه موارد";
        QTest::newRow("5 nothing picked")
            << 1 << 5 << picked({}, {}) << kPickFromList << "" << QVariantList{} << "";
        QTest::newRow("6 ticked") << 1 << 6 << ticked(true) << refused << " and x.e = ?" << QVariantList{1}
                                  << "";
        // An unticked box still filters here: it binds 0. With source type 2 it adds nothing, as a
        // later row shows.
        QTest::newRow("6 not ticked")
            << 1 << 6 << ticked(false) << refused << " and x.e = ?" << QVariantList{0} << "";
        // The apostrophe is expected as typed, not doubled, because the text is bound and not
        // written into the SQL.
        QTest::newRow("7 quoted text")
            << 1 << 7 << text(QStringLiteral("O'Brien")) << refused << " and x.e = ?"
            << QVariantList{QStringLiteral("O'Brien")} << "عنوان: O'Brien";
        QTest::newRow("7 empty") << 1 << 7 << text({}) << kEnterValue << "" << QVariantList{} << "";

        QTest::newRow("type 2 text") << 2 << 1 << text(QStringLiteral("5")) << refused << ",?"
                                     << QVariantList{QStringLiteral("5")} << " عنوان: 5";
        // The reverse of source type 1: here the shown name is bound and the id is left out.
        QTest::newRow("type 2 lookup gives the name")
            << 2 << 2 << text(QStringLiteral("همسر"), QStringLiteral("1")) << refused << ",?"
            << QVariantList{QStringLiteral("همسر")} << " عنوان: همسر";
        // The ids are joined with commas into one value, "1,2", behind a single placeholder, where
        // source type 1 binds two.
        QTest::newRow("type 2 list is one value")
            << 2 << 5
            << picked({QStringLiteral("1"), QStringLiteral("2")}, {QStringLiteral("a"), QStringLiteral("b")})
            << refused << ",?" << QVariantList{QStringLiteral("1,2")} << "عنوان :a\nb";
        // The definition's lookup text goes into the SQL itself: ",", "x.e", " = " and "select 1"
        // are joined, and nothing is bound.
        QTest::newRow("type 2 ticked adds the definition's statement")
            << 2 << 6 << ticked(true) << refused << ",x.e = select 1" << QVariantList{} << "";
        QTest::newRow("type 2 not ticked adds nothing")
            << 2 << 6 << ticked(false) << refused << "" << QVariantList{} << "";
        QTest::newRow("type 2 kind 7 as type 1")
            << 2 << 7 << text(QStringLiteral("a")) << refused << " and x.e = ?"
            << QVariantList{QStringLiteral("a")} << "عنوان: a";
        // A source type other than 1 and 2 is no refusal: the result is ok and its piece is empty.
        QTest::newRow("other type adds nothing")
            << 3 << 1 << text(QStringLiteral("a")) << refused << "" << QVariantList{} << "";
    }
    void conditions()
    {
        QFETCH(int, sourceType);
        QFETCH(int, kind);
        QFETCH(ConditionValue, value);
        QFETCH(QString, message);
        QFETCH(QString, sql);
        QFETCH(QVariantList, values);
        QFETCH(QString, title);
        const ConditionResult r = MakeCondition(sourceType, def(kind), value);
        QCOMPARE(r.message, message);
        // A result is accepted exactly when it has no message. For refused values the rows also
        // expect an empty piece.
        QCOMPARE(r.ok, message.isEmpty());
        QCOMPARE(r.piece.sql, sql);
        QCOMPARE(r.piece.values, values);
        QCOMPARE(r.piece.titleLine, title);
    }

    // After the always-true start: " and " + SELF_WHERE, then the condition
    // lines; values bound, sort keys in their order.
    void typeOneStatementShape()
    {
        const ReportDefinition d = ReportDefinition::load(kPersonsReport);
        const QList<ConditionPiece> pieces{
            pieceOf(d, kRegisteredFrom, text(QStringLiteral("1402/01/01"))),
            pieceOf(d, kWorkplaces, picked({QStringLiteral("1")}, {QStringLiteral("مرکز")}))};
        const ReportStatement st =
            BuildReportStatement(d.head, {QStringLiteral("p.code_person"), QStringLiteral("p.name_person")},
                                 {QStringLiteral("p.code_person")}, pieces);
        // Compared down to the last blank and line break. Condition pieces begin with " and ", so
        // without the 1=1 start a report with no SELF_WHERE would have "and" directly after
        // "where".
        QCOMPARE(st.sql,
                 QStringLiteral("Select p.code_person,\np.name_person  FROM person p LEFT OUTER JOIN "
                                "service_location l ON p.code_location = l.code_location /*2*/ where  "
                                "1=1  and p.code_location <> 119   and p.sdate >= ?\n and "
                                "p.code_location  IN (?)    Order  by    p.code_person"));
        // Placeholders are matched by position, so the values must come in the order of the
        // pieces: the date first, then the workplace.
        QCOMPARE(st.values, (QVariantList{QStringLiteral("1402/01/01"), QStringLiteral("1")}));
        QCOMPARE(codes(st), (QList<int>{101, 103}));
        QVERIFY(st.display().contains(QStringLiteral("p.sdate >= '1402/01/01'")));
    }

    void noOrderByWithoutSortKeys()
    {
        const ReportDefinition d = ReportDefinition::load(kPlainReport);
        QVERIFY(d.sortKeys.isEmpty());
        const ReportStatement st = BuildReportStatement(d.head, {QStringLiteral("p.name_person")}, {}, {});
        QVERIFY(!st.sql.contains(QStringLiteral("order"), Qt::CaseInsensitive));
        // Built again with the person code because codes() reads integers. With no condition every
        // person must come back.
        QCOMPARE(codes(BuildReportStatement(d.head, {QStringLiteral("p.code_person")}, {}, {})).size(),
                 m_persons);
    }

    // Typed values never become SQL: a quote, a percent sign and an attempt
    // at a second statement are searched as text.
    void typedValuesAreSearchedAsText_data()
    {
        // Holds the detail id of the condition to fill, not its position in the definition.
        QTest::addColumn<int>("condition");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<int>>("found");
        QTest::newRow("quote") << kNameStarts << "O'Br" << QList<int>{103};
        QTest::newRow("persian") << kNameStarts << "کاظ" << QList<int>{101};
        // As a wildcard the percent sign would match every name; as plain text it starts none.
        QTest::newRow("percent is a plain character") << kNameStarts << "%" << QList<int>{};
        QTest::newRow("injection attempt") << kNameStarts << "x' OR '1'='1" << QList<int>{};
        QTest::newRow("code") << kCode << "102" << QList<int>{102};
    }
    void typedValuesAreSearchedAsText()
    {
        QFETCH(int, condition);
        QFETCH(QString, typed);
        QFETCH(QList<int>, found);
        const ReportDefinition d = ReportDefinition::load(kPersonsReport);
        const ReportStatement st =
            BuildReportStatement(d.head, {QStringLiteral("p.code_person")}, {QStringLiteral("p.code_person")},
                                 {pieceOf(d, condition, text(typed))});
        QCOMPARE(codes(st), found);
        // An unchanged count shows that the typed text added or removed no person.
        QCOMPARE(Db::scalar(QStringLiteral("SELECT count(*) FROM person")).toInt(), m_persons);
    }

    void typeTwoStatementBindsValues()
    {
        const ReportDefinition d = ReportDefinition::load(kStatementReport);
        // The picked ids are bound as the one text "103,101", which string_to_array splits again.
        // They are picked in descending order, but the result is expected ascending.
        const ReportStatement st =
            BuildReportStatement(d.head, {QStringLiteral("code_person")}, {},
                                 {pieceOf(d, 30,
                                          picked({QStringLiteral("103"), QStringLiteral("101")},
                                                 {QStringLiteral("a"), QStringLiteral("b")}))});
        QVERIFY(st.sql.contains(QStringLiteral("string_to_array(?, ',')")));
        QCOMPARE(codes(st), (QList<int>{101, 103}));
    }

    void titleText()
    {
        // Each line becomes ",  " + line + "  ", and the note follows after ", ". Without lines
        // and note not even a comma is left.
        QCOMPARE(
            ReportTitleText({QStringLiteral("الف: 1"), QStringLiteral("ب: 2")}, QStringLiteral("یادداشت")),
            QStringLiteral(",  الف: 1  ,  ب: 2  , یادداشت"));
        QCOMPARE(ReportTitleText({}, {}), QString());
    }

private:
    // Set once in initTestCase; the expected size of an unfiltered result.
    int m_persons = 0;
};

ZZ_REGISTER_TEST(TestDynamicReport)
#include "TestDynamicReport.moc"
