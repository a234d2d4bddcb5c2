/*
 * Tests the demo data generator, the free-text person search and the sums behind the claim
 * ceilings, each class on a fresh database of its own. The generator's cases run in declaration
 * order on one register: initTestCase() fills it and takes digests, the reading cases check it,
 * and later cases rebuild or extend it, so their order matters. Rules are mostly checked by SQL
 * that counts the offending rows or by walking the rows against the loaded persons. planOf() and
 * codesOf() let the index and search cases run the very statements the program builds.
 */
#include "Rows.h"
#include "TestDatabase.h"
#include "TestRegistry.h"

#include <CeilingSums.h>
#include <Database.h>
#include <DemoData.h>
#include <Money.h>
#include <PersianDate.h>
#include <PersonSearchSql.h>

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlRecord>
#include <QTest>

using namespace zz;

namespace {

// The check digit rule of national identity numbers: the first nine digits
// weighted 10..2, r = sum mod 11; the tenth digit is r when r < 2, else 11 - r.
bool hasValidCheckDigit(const QString& id)
{
    // The shape is tested first so that the digit positions below exist and digitValue() cannot
    // return -1 for a letter.
    static const QRegularExpression tenDigits(QStringLiteral("^[0-9]{10}$"));
    if (!tenDigits.match(id).hasMatch())
        return false;
    // For 123456789 the weighted sum is 10+18+24+28+30+30+28+24+18 = 210, and 210 mod 11 is 1, so
    // 1234567891 is valid.
    int sum = 0;
    for (int i = 0; i < 9; ++i)
        sum += id.at(i).digitValue() * (10 - i);
    // 11 - r would be 11 or 10 for r = 0 or 1, which is no single digit, hence the separate case.
    // For r = 2 the digit is 9, as in 0000000019.
    const int r = sum % 11;
    return id.at(9).digitValue() == (r < 2 ? r : 11 - r);
}

// The plan of a statement with '?' placeholders for the given values, as the
// server makes it for those values.
QString planOf(const QString& sql, const QVariantList& params)
{
    // PREPARE wants numbered parameters: "a = ? AND b = ?" becomes "a = $1 AND b = $2". Each
    // question mark is replaced, even one inside a quoted literal, so the statements passed in
    // must not contain such a literal.
    QString numbered;
    int n = 0;
    for (const QChar c : sql)
        numbered += c == QLatin1Char('?') ? QStringLiteral("$%1").arg(++n) : QString(c);
    Db::execScript(Db::adoc(), QStringLiteral("PREPARE zz_plan AS ") + numbered);
    QStringList values;
    for (const QVariant& v : params) {
        // The arguments of EXECUTE are written into the statement text, so the driver turns each
        // value into a literal by its type: a number stays bare, and O'Neil becomes 'O''Neil'.
        QSqlField field(QString(), v.metaType());
        field.setValue(v);
        values << Db::adoc().driver()->formatValue(field);
    }
    QSqlQuery q = Db::exec(QStringLiteral("EXPLAIN EXECUTE zz_plan(%1)").arg(values.join(QLatin1Char(','))));
    QStringList lines;
    while (q.next())
        lines << q.value(0).toString();
    // A prepared statement lives as long as the session, not the transaction, so the name must be
    // released before the next call can use it.
    Db::execScript(Db::adoc(), QStringLiteral("DEALLOCATE zz_plan"));
    return lines.join(QLatin1Char('\n'));
}

// Keeps the order of the result, so comparing the lists checks the sorting as well as the matches.
QList<int> codesOf(const PersonSearchSql::Statement& statement)
{
    QList<int> codes;
    QSqlQuery q = Db::exec(statement.sql, statement.params);
    while (q.next())
        codes << q.value(QStringLiteral("code_person")).toInt();
    return codes;
}

// Hashes every column of every row. The order by key makes the digest independent of where rows
// lie in the table. Table and key are pasted into the SQL, so pass only fixed names. An empty
// table gives an empty text.
QString digestOf(const QString& table, const QString& key)
{
    return Db::scalar(
               QStringLiteral("SELECT md5(string_agg(t::text, '|' ORDER BY t.%1)) FROM %2 t").arg(key, table))
        .toString();
}

} // namespace

// The demo data generator on a small register.
class TestDemoData : public QObject
{
    Q_OBJECT

    static constexpr qint64 kPersons = 300;
    // Both sizes stay well below the 10,000 rows at which loading changes its method, so these
    // cases cover the ordinary path and aLargeLoadKeepsEveryIndexAndKey() the other.
    static constexpr qint64 kClaimRows = 900;
    QStringList m_progress;
    // The digests are taken right after the first run, before a later case adds rows, and
    // sameSizesGiveTheSameData() compares with them.
    QString m_personDigest;
    QString m_rowDigest;

    // The columns that tie a household together. Relation 0 marks a head, and the two "up" fields
    // hold the head's national id and code; a head holds its own there.
    struct Person
    {
        int code = 0;
        int relation = 0;
        QString nationalId;
        QString upNationalId;
        int upCode = 0;
    };

    // A fresh database already has a person who belongs to a user. Leaving out persons with a user
    // account makes the size equal the number generated.
    static QHash<int, Person> generatedPersons()
    {
        QHash<int, Person> persons;
        QSqlQuery q =
            Db::exec(QStringLiteral("SELECT code_person, code_relation, national_id, up_national_id, "
                                    "up_code_person FROM person p WHERE NOT EXISTS "
                                    "(SELECT 1 FROM users u WHERE u.code_person = p.code_person)"));
        while (q.next()) {
            // The values are assigned by position, so the SELECT list must keep the order of the
            // struct's fields.
            Person p{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString(), q.value(3).toString(),
                     q.value(4).toInt()};
            persons.insert(p.code, p);
        }
        return persons;
    }

private slots:
    // Runs once for the class. The first check matters because the generator continues an existing
    // register, which would shift the keys and numbers expected below.
    void initTestCase()
    {
        test::TestDatabase::createFresh();
        QVERIFY(DemoData::registerIsEmpty(Db::adoc()));
        DemoData::generate(Db::adoc(), {kPersons, kClaimRows}, [this](const QString& s) { m_progress << s; });
        m_personDigest = digestOf(QStringLiteral("person"), QStringLiteral("code_person"));
        m_rowDigest = digestOf(QStringLiteral("sup_ins_itm"), QStringLiteral("id_sup_ins_itm"));
    }

    void registerIsNoLongerEmpty()
    {
        QVERIFY(!DemoData::registerIsEmpty(Db::adoc()));
        QCOMPARE(generatedPersons().size(), kPersons);
        QCOMPARE(Db::scalar(QStringLiteral("SELECT count(*) FROM sup_ins_itm")).toLongLong(), kClaimRows);
        QVERIFY(m_progress.size() >= 5);
        // The closing message has to mention the number of persons, 300 here.
        QVERIFY(m_progress.last().contains(QStringLiteral("300")));
    }

    void nationalIdsAreValidAndUnique()
    {
        // Persons are keyed by code, so two persons with the same national id both come up in the
        // loop and the second is caught.
        QSet<QString> seen;
        for (const Person& p : generatedPersons()) {
            QVERIFY2(hasValidCheckDigit(p.nationalId), qPrintable(p.nationalId));
            QVERIFY2(!seen.contains(p.nationalId), qPrintable(p.nationalId));
            seen.insert(p.nationalId);
        }
    }

    void householdsPointAtTheirHead()
    {
        const QHash<int, Person> persons = generatedPersons();
        // Heads are collected in a pass of their own because a QHash has no fixed order: a
        // dependant may come up before his head.
        QHash<QString, int> headByNationalId;
        for (const Person& p : persons)
            if (p.relation == 0) {
                QCOMPARE(p.upNationalId, p.nationalId);
                QCOMPARE(p.upCode, p.code);
                headByNationalId.insert(p.nationalId, p.code);
            }
        int dependants = 0;
        for (const Person& p : persons) {
            if (p.relation == 0)
                continue;
            ++dependants;
            QVERIFY2(headByNationalId.contains(p.upNationalId), qPrintable(p.upNationalId));
            QCOMPARE(headByNationalId.value(p.upNationalId), p.upCode);
        }
        // Without this guard a register with no dependants would pass the loop above unchecked.
        // The SQL below compares have_depend with 0 or 1, so a head with two dependants must carry
        // 1, not 2. Person 1, already there in a fresh database, is left out.
        QVERIFY(dependants > 0 && headByNationalId.size() > 0);
        // The household flag follows the dependants.
        QCOMPARE(Db::scalar(QStringLiteral(
                                "SELECT count(*) FROM person h WHERE h.code_relation = 0 AND h.have_depend "
                                "<> (EXISTS (SELECT 1 FROM person d WHERE d.up_code_person = h.code_person "
                                "AND d.code_relation <> 0))::integer AND h.code_person > 1"))
                     .toInt(),
                 0);
    }

    // Both patterns fix the length at 11 digits: 09 plus nine more, or 0, a non-zero digit and
    // nine more. A NULL reads as empty text and fails.
    void mobilesAndTelephonesLookReal()
    {
        static const QRegularExpression mobile(QStringLiteral("^09[0-9]{9}$"));
        static const QRegularExpression tel(QStringLiteral("^0[1-9][0-9]{9}$"));
        QSqlQuery q = Db::exec(QStringLiteral("SELECT mobil, tel FROM person WHERE code_person > 1"));
        while (q.next()) {
            QVERIFY2(mobile.match(q.value(0).toString()).hasMatch(), qPrintable(q.value(0).toString()));
            QVERIFY2(tel.match(q.value(1).toString()).hasMatch(), qPrintable(q.value(1).toString()));
        }
    }

    // Each statement counts the rows that break a rule and expects 0, so after a failure the
    // conditions have to be tried one by one. Location 0 means none and needs no row in
    // service_location. Company and work status have no such exception, so the -1 of retired
    // members must exist as a row in both code tables.
    void requiredColumnsAreFilled()
    {
        // The columns the person and claim windows show or test are never empty.
        QCOMPARE(Db::scalar(
                     QStringLiteral(
                         "SELECT count(*) FROM person WHERE code_person > 1 AND (name_person IS NULL OR "
                         "fname = '' OR lname = '' OR father = '' OR name_person <> fname || ' ' || lname OR "
                         "ins_time IS NULL OR ins_code_person IS NULL OR code_location IS NULL OR "
                         "Code_Work_Status IS NULL OR Code_Company IS NULL OR Code_ActiveType IS NULL OR "
                         "Code_CreateType IS NULL OR Membership_Fee IS NULL OR country IS NULL OR "
                         "code_sex NOT IN (1, 2) OR edi_code_person IS NOT NULL)"))
                     .toInt(),
                 0);
        // Codes point at existing rows of their code tables.
        QCOMPARE(
            Db::scalar(QStringLiteral(
                           "SELECT count(*) FROM person p WHERE code_person > 1 AND ("
                           "(p.code_location <> 0 AND NOT EXISTS (SELECT 1 FROM service_location l "
                           "WHERE l.code_location = p.code_location)) OR NOT EXISTS (SELECT 1 FROM "
                           "person_Company c WHERE c.Code_Copany = p.Code_Company) OR NOT EXISTS (SELECT 1 "
                           "FROM person_Work_Status w WHERE w.code_Work_Status = p.Code_Work_Status) OR "
                           "NOT EXISTS (SELECT 1 FROM person_relation r WHERE r.code_relation = "
                           "p.code_relation))"))
                .toInt(),
            0);
        // A retired member has no workplace and no company.
        QCOMPARE(Db::scalar(QStringLiteral("SELECT count(*) FROM person WHERE Code_Work_Status = -1 AND "
                                           "(code_location <> 0 OR Code_Company <> -1)"))
                     .toInt(),
                 0);
    }

    // mayBeEmpty is true for the dates that not every row has: marriage, the end date of a person
    // and the final date of a header.
    void persianDatesAreValid_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<bool>("mayBeEmpty");
        QTest::newRow("birthdate") << "person"
                                   << "birthdate" << false;
        QTest::newRow("marriagedate") << "person"
                                      << "marriagedate" << true;
        QTest::newRow("RegDate") << "person"
                                 << "RegDate" << false;
        QTest::newRow("person sdate") << "person"
                                      << "sdate" << false;
        QTest::newRow("person edate") << "person"
                                      << "edate" << true;
        QTest::newRow("header sdate") << "sup_ins_hdr"
                                      << "sdate" << false;
        QTest::newRow("Final_Date") << "sup_ins_hdr"
                                    << "Final_Date" << true;
        QTest::newRow("row sdate") << "sup_ins_itm"
                                   << "sdate" << false;
        QTest::newRow("TarkhisDate") << "sup_ins_itm"
                                     << "TarkhisDate" << false;
        QTest::newRow("Itm_RegDate") << "sup_ins_itm"
                                     << "Itm_RegDate" << false;
    }

    void persianDatesAreValid()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(bool, mayBeEmpty);
        // Column and table names cannot be bound as parameters, so they are put into the text.
        // Only person needs the filter, which skips the person present from the start.
        QSqlQuery q = Db::exec(QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                                   .arg(column, table,
                                        table == QLatin1String("person") ? QStringLiteral("code_person > 1")
                                                                         : QStringLiteral("true")));
        int checked = 0;
        while (q.next()) {
            const QString text = q.value(0).toString();
            // An empty date is passed over only where that is allowed. In a required column it
            // goes on to the validity check and fails there.
            if (text.isEmpty() && mayBeEmpty)
                continue;
            QVERIFY2(isValidPersianDate(text), qPrintable(text));
            ++checked;
        }
        // An optional column must still have at least one filled date, otherwise the row would
        // have checked nothing.
        QVERIFY(checked > 0);
    }

    void timeStampsFallOnTheirPersianDate()
    {
        // The demo calendar agrees with the program's: a header is stamped on
        // the Gregorian day of its Persian date.
        QSqlQuery q = Db::exec(QStringLiteral("SELECT sdate, ins_time FROM sup_ins_hdr"));
        while (q.next()) {
            const auto date = PersianDate::fromText(q.value(0).toString());
            QVERIFY(date.has_value());
            // The two sides are converted separately, one by PersianDate and one by the generator,
            // so a calendar off by one day shows. The first day of 1403, for example, must be
            // stamped 20 March 2024.
            QCOMPARE(date->toGregorian(), q.value(1).toDateTime().date());
        }
    }

    void claimRowsAreConsistent()
    {
        const QHash<int, Person> persons = generatedPersons();
        // The inner joins drop a row whose header or service does not exist, and the row count at
        // the end catches that. The centre is looked up with EXISTS instead, so an unknown one
        // appears as false on its own row.
        QSqlQuery q = Db::exec(QStringLiteral(
            "SELECT i.code_person, i.sub_code_person, i.m_damage, i.m_price, i.m_repare, i.num_doc, "
            "h.num_sup_ins_hdr, i.code_type, s.c1, h.code_type AS doc_type, i.sdate, i.TarkhisDate, "
            "i.Itm_RegDate, "
            "EXISTS (SELECT 1 FROM sup_ins_center c WHERE c.code_center = i.code_center) AS center_known "
            "FROM sup_ins_itm i JOIN sup_ins_hdr h USING (id_sup_ins_hdr) "
            "JOIN sup_ins_service s USING (code_service)"));
        int rows = 0;
        while (q.next()) {
            ++rows;
            const QSqlRecord r = q.record();
            const Money damage = Money::fromField(r.value(QStringLiteral("m_damage")));
            const Money price = Money::fromField(r.value(QStringLiteral("m_price")));
            const Money repare = Money::fromField(r.value(QStringLiteral("m_repare")));
            QVERIFY(!repare.isNegative());
            // Paid is at most the accepted price, and the price at most the damage: 72, 80 and 100
            // would pass, 85, 80 and 100 would not.
            QVERIFY(repare <= price && price <= damage);
            QVERIFY(damage > Money());
            QCOMPARE(r.value(QStringLiteral("num_doc")).toInt(),
                     r.value(QStringLiteral("num_sup_ins_hdr")).toInt());
            const int docType = r.value(QStringLiteral("doc_type")).toInt();
            // Compares two yes/no values, so it holds in both directions: the number is 0 for
            // types 3 and up and is not 0 for the lower ones.
            QCOMPARE(r.value(QStringLiteral("num_doc")).toInt() == 0, docType >= 3);
            const int sectionType = r.value(QStringLiteral("code_type")).toInt();
            // Document types 1 and 3 have the fixed section type 501. For the others it comes from
            // c1 of the row's service.
            QCOMPARE(sectionType,
                     (docType == 1 || docType == 3) ? 501 : r.value(QStringLiteral("c1")).toInt());
            QVERIFY(r.value(QStringLiteral("center_known")).toBool());
            // The insured is a head; the dependant belongs to his household.
            const int main = r.value(QStringLiteral("code_person")).toInt();
            QVERIFY(persons.contains(main));
            QCOMPARE(persons.value(main).relation, 0);
            const int sub = r.value(QStringLiteral("sub_code_person")).toInt();
            // A NULL dependant also reads as 0, so both forms mean that the claim is for the
            // insured himself.
            if (sub != 0) {
                QVERIFY(persons.contains(sub));
                QCOMPARE(persons.value(sub).upCode, main);
                QVERIFY(persons.value(sub).relation != 0);
            }
            // Prescription, clearance and registration come in that order.
            QVERIFY(r.value(QStringLiteral("sdate")).toString() <=
                    r.value(QStringLiteral("TarkhisDate")).toString());
            // The dates are compared as text, which follows the calendar only while they are
            // stored year first with leading zeros.
            QVERIFY(r.value(QStringLiteral("TarkhisDate")).toString() <=
                    r.value(QStringLiteral("Itm_RegDate")).toString());
        }
        QCOMPARE(rows, int(kClaimRows));
    }

    void documentNumbersRunPerGroup()
    {
        // Types below 3 are numbered 1, 2, 3, ... within their group; types 3 and 4 carry 0.
        QCOMPARE(Db::scalar(QStringLiteral("SELECT count(*) FROM sup_ins_hdr WHERE code_type >= 3 AND "
                                           "num_sup_ins_hdr <> 0"))
                     .toInt(),
                 0);
        QSqlQuery q = Db::exec(QStringLiteral("SELECT code_group, count(*), min(num_sup_ins_hdr), "
                                              "max(num_sup_ins_hdr), count(DISTINCT num_sup_ins_hdr) "
                                              "FROM sup_ins_hdr WHERE code_type < 3 GROUP BY code_group"));
        int groups = 0;
        while (q.next()) {
            ++groups;
            // Smallest 1, largest equal to the count and all numbers different leave just 1 to n.
            // The numbers 1, 2, 2, 4 would pass the first two checks but have only three different
            // values.
            QCOMPARE(q.value(2).toInt(), 1);
            QCOMPARE(q.value(3).toInt(), q.value(1).toInt());
            QCOMPARE(q.value(4).toInt(), q.value(1).toInt());
        }
        // With a single group, numbering per group could not be told from numbering over the whole
        // table.
        QVERIFY(groups >= 2);
    }

    void ceilingSumsReadTheirCompositeIndex_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("params");
        QTest::addColumn<QString>("index");
        // The data function runs after initTestCase(), so real rows are there to choose from. One
        // with a dependant supplies values for all three statements.
        QSqlQuery q = Db::exec(QStringLiteral("SELECT code_person, sub_code_person, code_service, code_type "
                                              "FROM sup_ins_itm WHERE sub_code_person <> 0 "
                                              "ORDER BY id_sup_ins_itm LIMIT 1"));
        QVERIFY(q.next());
        // The person passed has to fit the flag: the main insured's code with false, the
        // dependant's with true.
        const auto main = CeilingSums::serviceStatement(q.value(0).toInt(), q.value(2).toInt(), false);
        const auto dependant = CeilingSums::serviceStatement(q.value(1).toInt(), q.value(2).toInt(), true);
        const auto section = CeilingSums::sectionTypeStatement(q.value(0).toInt(), q.value(3).toInt());
        QTest::newRow("service, main") << main.sql << main.params << "sup_ins_itm_person_service_idx";
        QTest::newRow("service, dependant")
            << dependant.sql << dependant.params << "sup_ins_itm_sub_person_service_idx";
        QTest::newRow("section type") << section.sql << section.params << "sup_ins_itm_person_type_idx";
    }

    void ceilingSumsReadTheirCompositeIndex()
    {
        QFETCH(QString, sql);
        QFETCH(QVariantList, params);
        QFETCH(QString, index);
        // SET LOCAL ends with the transaction, so the planner settings do not reach later cases.
        // They are needed because on 900 rows the planner could well prefer to read the whole
        // table, and a bitmap scan words its plan differently.
        Transaction tx;
        Db::execScript(Db::adoc(),
                       QStringLiteral("SET LOCAL enable_seqscan = off; SET LOCAL enable_bitmapscan = off"));
        const QString plan = planOf(sql, params);
        // A plain index scan prints as "Index Scan using name on table". The blanks on both sides
        // of the name keep a longer index name from matching.
        QVERIFY2(plan.contains(QStringLiteral(" using %1 ").arg(index)), qPrintable(plan));
    }

    // The digests cover whole rows, time stamps included, so the generator may depend neither on
    // the current time nor on a changing random seed. This case also leaves the 300 persons and
    // 900 rows that the next one extends.
    void sameSizesGiveTheSameData()
    {
        test::TestDatabase::createFresh();
        DemoData::generate(Db::adoc(), {kPersons, kClaimRows});
        QCOMPARE(digestOf(QStringLiteral("person"), QStringLiteral("code_person")), m_personDigest);
        QCOMPARE(digestOf(QStringLiteral("sup_ins_itm"), QStringLiteral("id_sup_ins_itm")), m_rowDigest);
    }

    void aSecondRunContinuesTheKeys()
    {
        // On the register of the previous case: keys go on from the largest,
        // numbers stay unique and document numbers continue.
        const int lastPerson = Db::scalar(QStringLiteral("SELECT max(code_person) FROM person")).toInt();
        const int lastRow = Db::scalar(QStringLiteral("SELECT max(id_sup_ins_itm) FROM sup_ins_itm")).toInt();
        DemoData::generate(Db::adoc(), {50, 120});
        QCOMPARE(Db::scalar(QStringLiteral("SELECT count(*) FROM person WHERE code_person > ?"), {lastPerson})
                     .toInt(),
                 50);
        // The smallest new key must follow the last one directly, so a gap fails as well as an
        // overlap.
        QCOMPARE(
            Db::scalar(QStringLiteral("SELECT min(id_sup_ins_itm) FROM sup_ins_itm WHERE id_sup_ins_itm > ?"),
                       {lastRow})
                .toInt(),
            lastRow + 1);
        // count() ignores NULL on both sides, so the difference is the number of repeated ids
        // across both runs.
        QCOMPARE(
            Db::scalar(QStringLiteral("SELECT count(national_id) - count(DISTINCT national_id) FROM person"))
                .toInt(),
            0);
        // A second run that started again at 1 would repeat pairs of group and number. Types 3 and
        // up are left out because they share the number 0.
        QCOMPARE(
            Db::scalar(QStringLiteral("SELECT count(*) FROM (SELECT code_group, num_sup_ins_hdr FROM "
                                      "sup_ins_hdr WHERE code_type < 3 GROUP BY 1, 2 HAVING count(*) > 1) d"))
                .toInt(),
            0);
    }

    void aLargeLoadKeepsEveryIndexAndKey()
    {
        // From 10,000 new rows on, indexes and foreign keys are set aside during
        // the load and built again afterwards.
        test::TestDatabase::createFresh();
        // Takes the definitions of all indexes and constraints as one sorted text, so the order in
        // which they are rebuilt does not matter. The constraint name is put in front because
        // pg_get_constraintdef() leaves it out, while an index definition contains its name.
        const QString definitions = QStringLiteral(
            "SELECT string_agg(d, E'\\n' ORDER BY d) FROM ("
            "SELECT pg_get_indexdef(indexrelid) AS d FROM pg_index WHERE indrelid IN "
            "('person'::regclass, 'sup_ins_hdr'::regclass, 'sup_ins_itm'::regclass) "
            "UNION ALL SELECT conname || ' ' || pg_get_constraintdef(oid) FROM pg_constraint "
            "WHERE conrelid IN ('person'::regclass, 'sup_ins_hdr'::regclass, 'sup_ins_itm'::regclass)) x");
        const QString before = Db::scalar(definitions).toString();
        // Makes sure that the text contains the two kinds most at risk. If it were empty, the
        // comparison after the load would prove nothing.
        QVERIFY(before.contains(QStringLiteral("gin_trgm_ops")));
        QVERIFY(before.contains(QStringLiteral("FOREIGN KEY")));
        DemoData::generate(Db::adoc(), {12000, 12000});
        QCOMPARE(Db::scalar(definitions).toString(), before);
        // 12,000 generated persons plus the one a fresh database starts with.
        QCOMPARE(Db::scalar(QStringLiteral("SELECT count(*) FROM person")).toInt(), 12001);
        QCOMPARE(Db::scalar(QStringLiteral("SELECT count(*) FROM sup_ins_itm")).toInt(), 12000);
        // The rebuilt indexes are in use.
        const auto statement = PersonSearchSql::allFields(
            Db::scalar(QStringLiteral("SELECT national_id FROM person WHERE code_person = 5000")).toString());
        // A complete national id is searched in all fields, so only its owner may turn up.
        QCOMPARE(codesOf(statement), QList<int>{5000});
        // No planner setting is changed here: with 12,000 persons the planner has to choose the
        // trigram index by cost.
        QVERIFY(planOf(statement.sql, statement.params).contains(QStringLiteral("person_national_id_trgm")));
    }

    void refusesNegativeSizes()
    {
        // Covers both ends of the range: one value below zero and one just above kMaxPersons.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, DemoData::generate(Db::adoc(), {-1, 10}));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 DemoData::generate(Db::adoc(), {DemoData::kMaxPersons + 1, 10}));
    }
};

// The free-text searches of the person list.
class TestPersonSearchSql : public QObject
{
    Q_OBJECT

    static void addPerson(int code, const QString& name, const QString& mobile = {},
                          const QString& email = {})
    {
        // The name is split at its first blank: "Ali 50% Off" gives "Ali" and "50% Off", while
        // "snake_case" leaves the last name empty.
        test::person(code)
            .name(name)
            .with("fname", name.section(QLatin1Char(' '), 0, 0))
            .with("lname", name.section(QLatin1Char(' '), 1))
            .mobile(mobile)
            .with("email", email)
            .store();
    }

private slots:
    void initTestCase()
    {
        test::TestDatabase::createFresh();
        // Several persons come in pairs that only a literal search tells apart. As a wildcard, the
        // percent sign in "50%" would also find "500".
        addPerson(101, QStringLiteral("Ali 50% Off"));
        addPerson(102, QStringLiteral("Ali 500 Off"));
        // In a LIKE pattern "e_c" would also match the "eXc" of the next person.
        addPerson(103, QStringLiteral("snake_case"));
        addPerson(104, QStringLiteral("snakeXcase"));
        addPerson(105, QStringLiteral("Tom O'Neil"));
        // An unescaped backslash would be swallowed by LIKE, so "c:\t" would find the e-mail
        // "c:temp" of person 107 instead.
        addPerson(106, QStringLiteral("Backslash One"), {}, QStringLiteral("c:\\temp"));
        addPerson(107, QStringLiteral("Colon Two"), {}, QStringLiteral("c:temp"));
        addPerson(108, QStringLiteral("علی احمدی"));
        addPerson(109, QStringLiteral("علی رضایی"));
        addPerson(110, QStringLiteral("احمد علوی"));
        // The mobile number contains 4242, which is also the code of the next person, so one typed
        // number must find both.
        addPerson(111, QStringLiteral("Mobile Owner"), QStringLiteral("09124242000"));
        addPerson(4242, QStringLiteral("Code Only"));
    }

    void typedTextIsSearchedLiterally_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("codes");
        QTest::newRow("percent") << "50%" << QList<int>{101};
        // Taken as a wildcard, this would list every person.
        QTest::newRow("percent alone") << "%" << QList<int>{101};
        QTest::newRow("digits") << "50" << QList<int>{101, 102};
        QTest::newRow("underscore") << "e_c" << QList<int>{103};
        QTest::newRow("underscore alone") << "_" << QList<int>{103};
        QTest::newRow("quote") << "'" << QList<int>{105};
        QTest::newRow("name with quote") << "o'nEIL" << QList<int>{105};
        QTest::newRow("backslash") << "\\" << QList<int>{106};
        QTest::newRow("backslash inside") << "c:\\t" << QList<int>{106};
        QTest::newRow("all of them") << "%_\\'" << QList<int>{};
        // The quotes stay part of the searched value, so the text finds nobody instead of changing
        // the condition.
        QTest::newRow("statement text") << "x' OR '1'='1" << QList<int>{};
        // The expected lists are in result order, by name: "Code Only" comes before "Mobile Owner"
        // although its code is larger.
        QTest::newRow("code and mobile") << "4242" << QList<int>{4242, 111};
        QTest::newRow("persian, by name") << "علی" << QList<int>{108, 109};
        // Both names contain the text, and the one that begins with it sorts first although its
        // code is higher.
        QTest::newRow("persian part") << "احمد" << QList<int>{110, 108};
    }

    void typedTextIsSearchedLiterally()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, codes);
        QCOMPARE(codesOf(PersonSearchSql::allFields(text)), codes);
    }

    void firstPageIsTheStartOfTheList()
    {
        QCOMPARE(codesOf(PersonSearchSql::allFields(QStringLiteral("ali"), 1)), QList<int>{101});
        // The extra parentheses are for the preprocessor, which would otherwise split the macro's
        // arguments at the comma inside the braces.
        QCOMPARE(codesOf(PersonSearchSql::allFields(QStringLiteral("ali"), 2)), (QList<int>{101, 102}));
    }

    void twoWords_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QList<int>>("codes");
        // Person 109 has only the first word. Person 110 has the second, but his last name is
        // spelled with one more letter than the first word, so he must not match.
        QTest::newRow("both words") << "علی"
                                    << "احمد" << QList<int>{108};
        QTest::newRow("either order") << "احمد"
                                      << "علی" << QList<int>{108};
        QTest::newRow("letter case") << "ali"
                                     << "OFF" << QList<int>{101, 102};
        // As a wildcard the underscore would match the middle 0 of "500" and bring up person 102.
        QTest::newRow("wildcards are text") << "Ali"
                                            << "5_0" << QList<int>{};
    }

    void twoWords()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QList<int>, codes);
        QCOMPARE(codesOf(PersonSearchSql::twoWords(first, second)), codes);
    }

    void splitTwoWords_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("two words") << "علی احمد"
                                   << "علی"
                                   << "احمد";
        QTest::newRow("blanks around") << "  a b  "
                                       << "a"
                                       << "b";
        // Only the first run of blanks separates, so everything after it, inner blanks included,
        // is the second word.
        QTest::newRow("three words") << "a  b c"
                                     << "a"
                                     << "b c";
        QTest::newRow("one word") << "ab"
                                  << ""
                                  << "";
        QTest::newRow("word and blank") << "ab "
                                        << ""
                                        << "";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
    }

    void splitTwoWords()
    {
        QFETCH(QString, typed);
        QFETCH(QString, first);
        QFETCH(QString, second);
        const auto words = PersonSearchSql::splitTwoWords(typed);
        // An empty first word in the data means that no split is expected. Words that are present
        // are compared exactly, so surrounding blanks must be gone.
        QCOMPARE(words.has_value(), !first.isEmpty());
        if (words) {
            QCOMPARE(words->first, first);
            QCOMPARE(words->second, second);
        }
    }

    void codeOf_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("code"); // -1: no code
        QTest::newRow("number") << "4242" << 4242;
        QTest::newRow("blanks") << " 12 " << 12;
        QTest::newRow("sign") << "+7" << 7;
        QTest::newRow("fraction") << "1.5" << -1;
        // Larger than 2147483647, so it does not fit an int and must give no code instead of a
        // wrapped number.
        QTest::newRow("too large") << "99999999999" << -1;
        QTest::newRow("persian digits") << "۱۲" << 12; // as the Persian keyboard types them
        QTest::newRow("arabic-indic digits") << "٤٢" << 42;
        QTest::newRow("sign alone") << "-" << -1;
        QTest::newRow("inner blank") << "1 2" << -1;
        QTest::newRow("empty") << "" << -1;
    }

    void codeOf()
    {
        QFETCH(QString, text);
        QFETCH(int, code);
        const auto result = PersonSearchSql::codeOf(text);
        // -1 stands for "no value" in the data, so a row that expects the typed number -1 could
        // not be told from a refusal.
        QCOMPARE(result.value_or(-1), code);
    }

    void everySearchedColumnUsesItsTrigramIndex()
    {
        // With plain index scans and sequential scans ruled out, a column
        // without a trigram index would force a sequential scan of person.
        Transaction tx;
        // Only bitmap scans remain, the one kind a GIN index supports. SET LOCAL lasts until the
        // end of this transaction.
        Db::execScript(Db::adoc(),
                       QStringLiteral("SET LOCAL enable_seqscan = off; SET LOCAL enable_indexscan = off"));
        // Six letters give the index whole trigrams to look up, from abc to def. A pattern shorter
        // than three letters gives it none.
        const auto statement = PersonSearchSql::allFields(QStringLiteral("abcdef"));
        const QString plan = planOf(statement.sql, statement.params);
        // The columns are joined by OR, and indexes help only if each branch has one, so a single
        // column without an index puts the whole statement on a sequential scan.
        QVERIFY2(!plan.contains(QStringLiteral("Seq Scan")), qPrintable(plan));
        for (const char* column : PersonSearchSql::kSearchedColumns) {
            // The name is searched in its key form, on the index of the key.
            if (QLatin1String(column) == QLatin1String("name_person")) {
                QVERIFY2(plan.contains(QStringLiteral("person_name_key_trgm")), qPrintable(plan));
                continue;
            }
            // This is how a plan prints ILIKE on a varchar column, for example
            // ((national_id)::text ~~* followed by the pattern. The check names the column that
            // has lost its index.
            QVERIFY2(plan.contains(QStringLiteral("Index Cond: ((%1)::text ~~* ").arg(QLatin1String(column))),
                     qPrintable(QLatin1String(column) + QLatin1Char('\n') + plan));
        }
    }
};

// The sums of paid indemnity that the claim ceilings compare with.
class TestCeilingSums : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        test::TestDatabase::createFresh();
        // All claim rows below refer to this header, so it has to be stored first.
        Db::exec(QStringLiteral(
            "INSERT INTO Sup_Ins_hdr (id_sup_ins_hdr, num_sup_ins_hdr, code_type) VALUES (1, 1, 1)"));
        // id, main person, dependant (null: none), service, section type, paid
        const QVariantList rows[] = {
            {1, 10, 0, 501001, 501, QStringLiteral("100")},
            {2, 10, QVariant(), 501001, 501, QStringLiteral("200")},
            {3, 10, 11, 501001, 501, QStringLiteral("70")},
            {4, 10, 0, 501002, 501, QStringLiteral("1000")},
            {5, 10, 11, 502001, 502, QStringLiteral("5000")},
            {6, 20, 0, 501001, 501, QStringLiteral("9")},
            {7, 10, 0, 501001, 501, QStringLiteral("0.5")},
        };
        // Each list is in the order of the placeholders. The amount is passed as text and cast on
        // the server, so 0.5 arrives as an exact decimal and not through a double.
        for (const QVariantList& row : rows)
            Db::exec(QStringLiteral("INSERT INTO Sup_Ins_itm (id_sup_ins_itm, id_sup_ins_hdr, code_person, "
                                    "sub_code_person, code_service, code_type, m_repare) "
                                    "VALUES (?, 1, ?, ?, ?, ?, ?::numeric)"),
                     row);
    }

    void paidForService_data()
    {
        QTest::addColumn<int>("beneficiary");
        QTest::addColumn<int>("service");
        QTest::addColumn<bool>("dependant");
        QTest::addColumn<QString>("paid");
        // Rows 1, 2 and 7 count: 100 + 200 + 0.5 = 300.5. Row 3 is the dependant's and row 4 is
        // another service.
        QTest::newRow("main insured: own rows, 0 and empty dependant") << 10 << 501001 << false << "300.5";
        QTest::newRow("dependant: his rows only") << 11 << 501001 << true << "70";
        QTest::newRow("dependant, other service") << 11 << 502001 << true << "5000";
        // Row 5 names person 10 as the main insured but was paid for his dependant, so it must not
        // count for him.
        QTest::newRow("main insured, only a dependant's row") << 10 << 502001 << false << "0";
        QTest::newRow("another family") << 20 << 501001 << false << "9";
        // SUM over no rows is NULL in SQL, yet the caller must get a plain 0.
        QTest::newRow("nobody") << 99 << 501001 << false << "0";
    }

    void paidForService()
    {
        QFETCH(int, beneficiary);
        QFETCH(int, service);
        QFETCH(bool, dependant);
        QFETCH(QString, paid);
        // Comparing as text checks the exact decimal value and also that no trailing zeros are
        // printed.
        QCOMPARE(CeilingSums::paidForService(Db::adoc(), beneficiary, service, dependant).toString(), paid);
    }

    void paidForSectionType_data()
    {
        QTest::addColumn<int>("mainPerson");
        QTest::addColumn<int>("sectionType");
        QTest::addColumn<QString>("paid");
        // Here dependants count too: 100 + 200 + 70 + 1000 + 0.5 = 1370.5, across both services of
        // section type 501.
        QTest::newRow("whole family") << 10 << 501 << "1370.5";
        QTest::newRow("dependant's row counts for the family") << 10 << 502 << "5000";
        // Person 11 appears only in the dependant column, and this sum looks for the main insured
        // alone.
        QTest::newRow("a dependant is not a main insured") << 11 << 501 << "0";
        QTest::newRow("another family") << 20 << 501 << "9";
    }

    void paidForSectionType()
    {
        QFETCH(int, mainPerson);
        QFETCH(int, sectionType);
        QFETCH(QString, paid);
        QCOMPARE(CeilingSums::paidForSectionType(Db::adoc(), mainPerson, sectionType).toString(), paid);
    }
};

// Each class creates its own fresh database first, so they do not depend on the order in which
// they are run.
ZZ_REGISTER_TEST(TestDemoData)
ZZ_REGISTER_TEST(TestPersonSearchSql)
ZZ_REGISTER_TEST(TestCeilingSums)
#include "TestDemoData.moc"
