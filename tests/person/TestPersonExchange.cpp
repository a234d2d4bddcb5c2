/*
 * Drives the person exchange file end to end against a fresh test database: persons go out through
 * exportList, come back through importFile, and the person table is queried to see what was really
 * stored. Each test starts from the same two persons, 901 and 902, so the expected counts and
 * duplicates follow from those rows. Contents that a normal export of these two would not produce,
 * such as repeated codes or overlong texts, are written straight through the SQLite C interface
 * with the same key. The last tests run the same export and import through the person window, with
 * prompts answered from a queue.
 */
#include "TestDatabase.h"
#include "TestRegistry.h"

#include <AppSettings.h>
#include <Clock.h>
#include <Database.h>
#include <PersonExchangeFile.h>
#include <Prompt.h>
#include <SessionLookups.h>
#include <SessionState.h>
#include <Shell.h>
#include <TPerson_F.h>

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

// Must stand before sqlite3.h: the header declares sqlite3_key only when this is defined, and
// writeFile needs that call.
#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

using namespace zz;

// The person exchange file: an encrypted SQLite file with the exchange
// columns, written whole or not at all, read back in one transaction.
class TestPersonExchange : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    // Selects the persons whose code lies in from..to, both ends included. With from greater than
    // to, as in listOf(1, 0), BETWEEN matches nothing and the list is empty. The statement ends
    // inside its WHERE clause and names the table p, so a test can append a further " AND p...."
    // condition.
    static PagedStatement listOf(int from, int to)
    {
        PagedStatement s;
        s.sql =
            QStringLiteral("SELECT * FROM person p WHERE p.code_person BETWEEN %1 AND %2").arg(from).arg(to);
        s.keyColumns = {QStringLiteral("code_person")};
        return s;
    }
    // The two persons cover opposite cases. 901 has every listed column filled, with quotes, a
    // backslash, a zero-width non-joiner, leading zeros and spaces around the description. 902
    // leaves mobil, postal_code1, description and code_group null. Both have an up_national_id,
    // which roundTrip needs in order to show that the import leaves it null.
    static void addPersons()
    {
        const QString sql = QStringLiteral(
            "INSERT INTO person (code_person, name_person, fname, father, national_id, mobil, postal_code1, "
            "address1, description, code_sex, code_group, up_national_id, active, birthdate) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?)");
        Db::exec(sql, {901, QStringLiteral("زهرا مهر‌آیین"), QStringLiteral("زهرا"),
                       QStringLiteral("علی"), QStringLiteral("0012345678"), QStringLiteral("09121234567"),
                       QStringLiteral("0123456789"), QStringLiteral("تهران، خیابان «آزادی» \"۱۲\" \\ پلاک ۳"),
                       QStringLiteral("  با فاصله  "), 2, 7, QStringLiteral("0099999999"),
                       QStringLiteral("1360/01/05")});
        Db::exec(sql, {902, QStringLiteral("پرویز گلچین"), QStringLiteral("پرویز"), QStringLiteral("حسن"),
                       QStringLiteral("0001112223"), QVariant(QMetaType::fromType<QString>()),
                       QVariant(QMetaType::fromType<QString>()), QStringLiteral("شیراز"),
                       QVariant(QMetaType::fromType<QString>()), 1, QVariant(QMetaType::fromType<int>()),
                       QStringLiteral("0001112223"), QStringLiteral("1355/12/29")});
    }
    // The exchange columns of a person, as one text per column.
    static QStringList exchangeRow(int code)
    {
        // The names come from PersonExchangeFile::Columns() in its order, so an index into the
        // result is a column's position there; roundTrip relies on this for 16 and 22.
        QStringList names;
        for (const PersonExchangeFile::Column& c : PersonExchangeFile::Columns())
            names << QLatin1String(c.name);
        QSqlQuery q = Db::exec(QStringLiteral("SELECT %1 FROM person WHERE code_person = ?")
                                   .arg(names.join(QStringLiteral(", "))),
                               {code});
        QStringList row;
        // A null becomes the text <null>, so a column that turns from null into an empty text, or
        // back, shows up as a difference. An unknown code gives an empty list.
        if (q.next())
            for (int i = 0; i < names.size(); ++i)
                row << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
        return row;
    }
    // Writes an exchange file of its own (rows of code_person, national_id).
    static void writeFile(const QString& path, const QString& key, const QList<QPair<QString, QString>>& rows)
    {
        QFile::remove(path);
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
        const QByteArray k = key.toUtf8();
        // The key has to be set before the first statement touches the file, or the pages would
        // not be written under it. The length is counted in UTF-8 bytes, not characters.
        sqlite3_key(db, k.constData(), int(k.size()));
        QStringList columns;
        for (const PersonExchangeFile::Column& c : PersonExchangeFile::Columns())
            columns << QLatin1String(c.name);
        // The columns are declared by name without a type, so SQLite keeps the texts as bound,
        // including a code such as 9x1 that is no number.
        QCOMPARE(sqlite3_exec(
                     db,
                     QStringLiteral("CREATE TABLE person (%1)").arg(columns.join(QLatin1Char(','))).toUtf8(),
                     nullptr, nullptr, nullptr),
                 SQLITE_OK);
        for (const auto& [code, nationalId] : rows) {
            sqlite3_stmt* s = nullptr;
            sqlite3_prepare_v2(
                db, "INSERT INTO person (code_person, national_id, name_person) VALUES (?, ?, 'x')", -1, &s,
                nullptr);
            const QByteArray c = code.toUtf8();
            const QByteArray n = nationalId.toUtf8();
            // SQLITE_TRANSIENT makes SQLite take its own copy of the bytes. A null QString still
            // yields a valid pointer to an empty text, so an absent national id is stored as empty
            // text and not as NULL.
            sqlite3_bind_text(s, 1, c.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(s, 2, n.constData(), -1, SQLITE_TRANSIENT);
            QCOMPARE(sqlite3_step(s), SQLITE_DONE);
            // Each statement is finalized before the file is closed, since sqlite3_close refuses
            // to close a connection that still has open statements.
            sqlite3_finalize(s);
        }
        sqlite3_close(db);
    }
    // Counts what is stored in a code range, both ends included; the tests use it to see that a
    // refused import left no row behind.
    static int personsFrom(int from, int to)
    {
        return Db::scalar(QStringLiteral("SELECT count(*) FROM person WHERE code_person BETWEEN ? AND ?"),
                          {from, to})
            .toInt();
    }

private slots:
    // Qt Test runs this before every test function, so rows imported or deleted by one test never
    // reach the next. The database has to exist before addPersons fills it. UserCode 1 is the
    // value roundTrip later expects in ins_code_person.
    void init()
    {
        test::TestDatabase::createFresh();
        resetSession();
        SessionState& s = session();
        s.UserCode = 1;
        s.UserName = QStringLiteral("a");
        s.IsAdmin = true;
        s.AppFolder = m_dir.path() + QLatin1Char('/');
        Clock::setFixed(QDateTime(QDate(2026, 4, 23), QTime(8, 0, 0)));
        addPersons();
        Prompt::clearShown();
    }
    // Also runs after a failed test, so the fixed time does not outlast the test that set it.
    void cleanup() { Clock::reset(); }

    // Persian texts, quotes and backslashes, leading zeros and empty values
    // come back as they were (texts trimmed); the household is not guessed.
    void roundTrip()
    {
        // Both rows are read before the export because the originals are deleted before the
        // import.
        const QStringList first = exchangeRow(901);
        const QStringList second = exchangeRow(902);
        const QString path = m_dir.path() + QStringLiteral("/round.mdb");
        const PersonExchangeFile::ExportResult out =
            PersonExchangeFile::exportList(listOf(900, 909), path, PersonExchangeFile::key());
        QVERIFY2(out.ok, qPrintable(out.error));
        QCOMPARE(out.rows, qint64(2));
        // Without this delete both persons would still be in the register and the import would
        // list them as duplicates instead of adding them.
        Db::exec(QStringLiteral("DELETE FROM person WHERE code_person IN (901, 902)"));

        const PersonExchangeFile::ImportResult in =
            PersonExchangeFile::importFile(path, PersonExchangeFile::key());
        QVERIFY2(in.ok, qPrintable(in.error));
        QCOMPARE(in.read, qint64(2));
        QCOMPARE(in.added, qint64(2));
        QVERIFY(in.duplicates.isEmpty());
        QStringList trimmed = first;
        // The index is the place of the column in Columns(), counted from 0. This is the one value
        // of 901 expected to change, as the import drops the outer spaces; a change in the column
        // order must be followed here and at index 16 below.
        trimmed[22] = QStringLiteral("با فاصله"); // description
        QCOMPARE(exchangeRow(901), trimmed);
        QCOMPARE(exchangeRow(902), second);
        // Checked against a literal as well, because the comparison with the saved row would also
        // pass if the zeros had already been lost when that row was read.
        QCOMPARE(exchangeRow(901).at(16), QStringLiteral("0012345678"));
        // These columns are checked apart from the exchange row. Both persons had an
        // up_national_id before the export, so NULL shows that it was not carried over, while
        // active and ins_code_person were set on import.
        QCOMPARE(
            Db::scalar(QStringLiteral("SELECT count(*) FROM person WHERE code_person IN (901, 902) "
                                      "AND up_national_id IS NULL AND active = 1 AND ins_code_person = 1"))
                .toInt(),
            2);
    }

    // The file is no plain SQLite file: without the key nothing reads it.
    void fileIsEncrypted()
    {
        const QString path = m_dir.path() + QStringLiteral("/secret.mdb");
        QVERIFY(PersonExchangeFile::exportList(listOf(900, 909), path, PersonExchangeFile::key()).ok);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // A plain SQLite file begins with this text. The two checks after it look for a name and a
        // national id that are known to be in the exported rows.
        QVERIFY(!bytes.startsWith("SQLite format 3"));
        QVERIFY(!bytes.contains(QStringLiteral("پرویز").toUtf8()));
        QVERIFY(!bytes.contains("0012345678"));
    }

    void wrongKeyIsSaidClearly()
    {
        const QString path = m_dir.path() + QStringLiteral("/keyed.mdb");
        QVERIFY(PersonExchangeFile::exportList(listOf(900, 909), path, QStringLiteral("one key")).ok);
        // With the persons gone, a count of 0 at the end proves that nothing was stored; otherwise
        // the rows from init would be counted.
        Db::exec(QStringLiteral("DELETE FROM person WHERE code_person IN (901, 902)"));
        const PersonExchangeFile::ImportResult in =
            PersonExchangeFile::importFile(path, QStringLiteral("another"));
        QVERIFY(!in.ok);
        QVERIFY(in.wrongKey);
        QVERIFY(in.error.contains(AppSettings::name(AppSettings::ExchangeFileKey)));
        QVERIFY(in.error.contains(path));
        QCOMPARE(personsFrom(900, 909), 0);
    }

    // Codes or national ids already in the register or earlier in the file
    // are skipped and listed; the rest is stored.
    void duplicatesAreSkippedAndListed()
    {
        const QString path = m_dir.path() + QStringLiteral("/dups.mdb");
        // Traced row by row: 901 is a code in the register; 903 carries the national id of person
        // 901; the first 904 is stored; the second 904 repeats its code; 905 repeats the national
        // id of the first 904; 906 and 907 have no national id, and two empty ones do not count as
        // equal. That makes 7 read, 3 added and 4 listed.
        writeFile(path, PersonExchangeFile::key(),
                  {{QStringLiteral("901"), QStringLiteral("5550000001")},
                   {QStringLiteral("903"), QStringLiteral("0012345678")},
                   {QStringLiteral("904"), QStringLiteral("5550000004")},
                   {QStringLiteral("904"), QStringLiteral("5550000005")},
                   {QStringLiteral("905"), QStringLiteral("5550000004")},
                   {QStringLiteral("906"), QString()},
                   {QStringLiteral("907"), QString()}});
        const PersonExchangeFile::ImportResult in =
            PersonExchangeFile::importFile(path, PersonExchangeFile::key());
        QVERIFY2(in.ok, qPrintable(in.error));
        QCOMPARE(in.read, qint64(7));
        QCOMPARE(in.added, qint64(3));
        // The list keeps the file's order and shows the code and national id from the file's row,
        // not those of the person it collides with.
        QCOMPARE(in.duplicates,
                 (QStringList{QStringLiteral("901 (5550000001)"), QStringLiteral("903 (0012345678)"),
                              QStringLiteral("904 (5550000005)"), QStringLiteral("905 (5550000004)")}));
        // The range leaves out 901 and 902 from init, so the 3 are 904, 906 and 907.
        QCOMPARE(personsFrom(903, 907), 3);
        const QString message = PersonExchangeFile::importMessage(in);
        QVERIFY(message.contains(QStringLiteral("905 (5550000004)")));
    }

    // A code that is not a whole number stops the import before anything is
    // stored, naming the row.
    void badCodeStoresNothing()
    {
        const QString path = m_dir.path() + QStringLiteral("/bad.mdb");
        // The good row comes first on purpose: if rows were stored as they are read, 910 would
        // remain after the bad code stops the import.
        writeFile(
            path, PersonExchangeFile::key(),
            {{QStringLiteral("910"), QStringLiteral("1")}, {QStringLiteral("9x1"), QStringLiteral("2")}});
        const PersonExchangeFile::ImportResult in =
            PersonExchangeFile::importFile(path, PersonExchangeFile::key());
        QVERIFY(!in.ok);
        QVERIFY(in.error.contains(QStringLiteral("9x1")));
        QCOMPARE(personsFrom(910, 911), 0);
    }

    // A text longer than its column stops the import, naming row and column.
    void tooLongTextStoresNothing()
    {
        const QString path = m_dir.path() + QStringLiteral("/long.mdb");
        // The second national id has 20 Persian digits, and the message must name the column and
        // contain 15. As with the bad code, a valid row goes first so that a partial import would
        // be noticed.
        writeFile(path, PersonExchangeFile::key(),
                  {{QStringLiteral("912"), QStringLiteral("3")},
                   {QStringLiteral("913"), QStringLiteral("۱۲۳۴۵۶۷۸۹۰۱۲۳۴۵۶۷۸۹۰")}});
        const PersonExchangeFile::ImportResult in =
            PersonExchangeFile::importFile(path, PersonExchangeFile::key());
        QVERIFY(!in.ok);
        QVERIFY2(in.error.contains(QStringLiteral("national_id")), qPrintable(in.error));
        QVERIFY(in.error.contains(QStringLiteral("15")));
        QCOMPARE(personsFrom(912, 913), 0);
    }

    // The export writes a new file: the old one stays whole until the new one
    // is complete, and a failed export leaves it as it was.
    void exportReplacesOnlyWhenComplete()
    {
        const QString path = m_dir.path() + QStringLiteral("/keep.mdb");
        QVERIFY(PersonExchangeFile::exportList(listOf(900, 909), path, PersonExchangeFile::key()).ok);
        QFile before(path);
        QVERIFY(before.open(QIODevice::ReadOnly));
        const QByteArray old = before.readAll();
        before.close();
        // The unknown column makes the query itself fail, so the export breaks off while a
        // complete file from the first export already stands at the path.
        PagedStatement broken = listOf(900, 909);
        broken.sql += QStringLiteral(" AND p.no_such_column = 1");
        const PersonExchangeFile::ExportResult failed =
            PersonExchangeFile::exportList(broken, path, PersonExchangeFile::key());
        QVERIFY(!failed.ok);
        // A failed export must also clear away its unfinished .part file beside the target.
        QVERIFY(!QFile::exists(path + QStringLiteral(".part")));
        QFile after(path);
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), old);
        // An empty list gives a file with an empty table.
        const PersonExchangeFile::ExportResult empty =
            PersonExchangeFile::exportList(listOf(1, 0), path, PersonExchangeFile::key());
        QVERIFY(empty.ok);
        // Reading back a file without persons counts as a success with 0 rows, not as an error.
        const PersonExchangeFile::ImportResult in =
            PersonExchangeFile::importFile(path, PersonExchangeFile::key());
        QVERIFY(in.ok);
        QCOMPARE(in.read, qint64(0));
    }

    // Through the person window's menu: export, then import.
    void windowCommands()
    {
        SessionLookups::instance().openCodeTables();
        Shell::startRecording();
        TPerson_F w;
        w.show();
        auto* exports = w.findChild<QMenu*>(QStringLiteral("PM_person_export"));
        QVERIFY(exports);
        auto* out = exports->findChild<QAction*>(QStringLiteral("ExportPersonsToAccess"));
        // findChild only finds actions owned by the menu or something below it. An action can be
        // shown in a menu and belong to another object, so the menu's own action list is searched
        // by object name as a fallback.
        if (!out)
            for (QAction* a : exports->actions())
                if (a->objectName() == QLatin1String("ExportPersonsToAccess"))
                    out = a;
        QVERIFY(out);
        QCOMPARE(out->text(), QStringLiteral("Person to Access/Excel"));
        QAction* in = nullptr;
        for (QAction* a : exports->actions())
            if (a->objectName() == QLatin1String("ImportPersonsFromAccess"))
                in = a;
        QVERIFY(in);

        // The answer is queued before the trigger because the action's handler runs inside
        // trigger() and asks its question there.
        Prompt::queueAnswers({true});
        out->trigger();
        QCOMPARE(Prompt::shown(), QStringList{QStringLiteral(" Export To Access ? ")});
        QCOMPARE(w.windowTitle(), QStringLiteral("Export finished open ") + PersonExchangeFile::exportPath());
        QVERIFY(QFile::exists(PersonExchangeFile::exportPath()));

        // No import file yet.
        Prompt::clearShown();
        Prompt::queueAnswers({true});
        in->trigger();
        QCOMPARE(Prompt::shown().last(), QStringLiteral("No File\n\r") + PersonExchangeFile::importPath());

        // QFile::copy neither creates missing folders nor overwrites an existing file, so the
        // folder is made first; the step before has shown that no import file is there yet.
        QDir().mkpath(QFileInfo(PersonExchangeFile::importPath()).absolutePath());
        QVERIFY(QFile::copy(PersonExchangeFile::exportPath(), PersonExchangeFile::importPath()));
        Prompt::clearShown();
        Prompt::queueAnswers({true});
        in->trigger();
        QCOMPARE(w.windowTitle(), QStringLiteral(" Import Finished. "));
        // One prompt is the question and the other the result. No person was deleted after the
        // export, so the exported ones are still in the register and the result message has to
        // mention the duplicates.
        QCOMPARE(Prompt::shown().size(), 2);
        QVERIFY(Prompt::shown().last().contains(QStringLiteral("تعداد تکراری: ")));
        Shell::stopRecording();
    }

    // The import adds persons in bulk: the spreadsheet import's right.
    void importNeedsTheImportRight()
    {
        session().IsAdmin = false;
        session().UserCode = 77; // no rights row: HasRight makes one without rights
        SessionLookups::instance().openCodeTables();
        TPerson_F w;
        Prompt::clearShown();
        // Called directly and not through the menu, so the refusal has to come from the command
        // itself. No answer is queued, and the permission message must be the only prompt: the
        // import question is not even asked.
        w.ImportPersonsFromAccess();
        QCOMPARE(Prompt::shown(), QStringList{QStringLiteral(" No Permission  ")});
    }
};

// The moc file is included at the end because the Q_OBJECT class is defined in this source file
// and not in a header, and the generated code needs the full class.
ZZ_REGISTER_TEST(TestPersonExchange)
#include "TestPersonExchange.moc"
