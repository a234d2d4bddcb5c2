#include "TestDatabase.h"
#include "TestRegistry.h"

#include <Database.h>
#include <DbError.h>
#include <PagedQueryModel.h>

#include <QSignalSpy>
#include <QTest>

using namespace zz;

Q_DECLARE_METATYPE(zz::PagedStatement)

namespace {

// Every row of a model, as "code:name", reading on until the list ends.
QStringList readAll(PagedQueryModel& model)
{
    while (model.canFetchMore())
        model.fetchMore();
    QStringList rows;
    for (int r = 0; r < model.rowCount(); ++r)
        rows << model.index(r, 0).data().toString() + QLatin1Char(':') + model.index(r, 1).data().toString();
    return rows;
}

QStringList expectedRows(const QString& sql)
{
    QSqlQuery q = Db::exec(sql);
    QStringList rows;
    while (q.next())
        rows << q.value(0).toString() + QLatin1Char(':') + q.value(1).toString();
    return rows;
}

} // namespace

class TestPagedQuery : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        test::TestDatabase::createFresh();
        // 47 rows; names repeat, and every fifth row has none.
        Db::exec(
            QStringLiteral("CREATE TABLE paged_rows (code integer PRIMARY KEY, name text, kind integer)"));
        Db::exec(QStringLiteral("INSERT INTO paged_rows SELECT g, CASE WHEN g % 5 = 0 THEN NULL "
                                "ELSE 'n' || (g % 7) END, g % 2 FROM generate_series(1, 47) g"));
    }

    // Page after page, the whole list comes in its order, each row once,
    // whatever the page size; nameless rows where PostgreSQL sorts NULL.
    void readsTheWholeListInOrder_data()
    {
        QTest::addColumn<PagedStatement>("statement");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<int>("pageRows");
        const QString rows = QStringLiteral("SELECT code, name FROM paged_rows WHERE kind >= ?");
        for (const int page : {1, 4, 10, 100}) {
            const QByteArray n = QByteArray::number(page);
            QTest::newRow("name then code, page " + n)
                << PagedStatement{rows, {0}, {QStringLiteral("name"), QStringLiteral("code")}, false}
                << "SELECT code, name FROM paged_rows ORDER BY name, code" << page;
            QTest::newRow("name then code descending, page " + n)
                << PagedStatement{rows, {0}, {QStringLiteral("name"), QStringLiteral("code")}, true}
                << "SELECT code, name FROM paged_rows ORDER BY name DESC, code DESC" << page;
            QTest::newRow("code descending, page " + n)
                << PagedStatement{rows, {0}, {QStringLiteral("code")}, true}
                << "SELECT code, name FROM paged_rows ORDER BY code DESC" << page;
            // ('n0', 7) is the first row by name: the same list, the nameless rows last.
            QTest::newRow("name then code from its first key, page " + n)
                << PagedStatement{rows,
                                  {0},
                                  {QStringLiteral("name"), QStringLiteral("code")},
                                  false,
                                  {QStringLiteral("n0"), 7}}
                << "SELECT code, name FROM paged_rows ORDER BY name, code" << page;
            QTest::newRow("own order, offset paging, page " + n)
                << PagedStatement{rows + QStringLiteral(" ORDER BY kind, code"), {0}, {}, false}
                << "SELECT code, name FROM paged_rows ORDER BY kind, code" << page;
        }
    }

    void readsTheWholeListInOrder()
    {
        QFETCH(PagedStatement, statement);
        QFETCH(QString, reference);
        QFETCH(int, pageRows);
        PagedQueryModel model;
        model.setPageRows(pageRows);
        model.setStatement(statement);
        QCOMPARE(model.rowCount(), std::min(pageRows, 47));
        QCOMPARE(model.totalRows(), 47);
        QCOMPARE(readAll(model), expectedRows(reference));
        QVERIFY(model.isComplete());
        QCOMPARE(model.totalRows(), 47);
    }

    // The first page is read from the first key on: what the caller says
    // comes first is where the list starts, for the first read and a refresh
    // with a key found again.
    void firstPageStartsAtTheFirstKey()
    {
        PagedQueryModel model;
        model.setPageRows(4);
        model.setStatement({QStringLiteral("SELECT code, name FROM paged_rows"),
                            {},
                            {QStringLiteral("name"), QStringLiteral("code")},
                            false,
                            {QStringLiteral("n6"), 0}});
        QCOMPARE(model.index(0, 0).data().toString() + QLatin1Char(':') + model.index(0, 1).data().toString(),
                 QStringLiteral("6:n6"));
        // After the named rows, the nameless ones.
        QCOMPARE(readAll(model).constLast(), QStringLiteral("45:"));
        model.refresh({QStringLiteral("n5"), 0});
        QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("12"));
    }

    // A row stored meanwhile before the last row read moves no page: the next
    // page starts after the last row read, not after a number of rows.
    void aRowStoredMeanwhileShiftsNothing()
    {
        PagedQueryModel model;
        model.setPageRows(10);
        model.setStatement(
            {QStringLiteral("SELECT code, name FROM paged_rows"), {}, {QStringLiteral("code")}, false});
        QCOMPARE(model.index(9, 0).data().toInt(), 10);
        Transaction tx;
        Db::exec(QStringLiteral("INSERT INTO paged_rows VALUES (0, 'early', 0)"));
        model.fetchMore();
        QCOMPARE(model.index(10, 0).data().toInt(), 11);
        QCOMPARE(model.rowCount(), 20);
    }

    void refreshFindAndLoadUntil()
    {
        PagedQueryModel model;
        model.setPageRows(5);
        model.setStatement(
            {QStringLiteral("SELECT code, name FROM paged_rows"), {}, {QStringLiteral("code")}, false});
        model.fetchMore();
        QCOMPARE(model.rowCount(), 10);
        QCOMPARE(model.findRow(QStringLiteral("code"), 7), 6);
        QCOMPARE(model.findRow(QStringLiteral("code"), 30), -1);
        // Reading on until a row is there, in larger and larger pages.
        QCOMPARE(model.loadUntil(QStringLiteral("code"), qint64(30)), 29);
        QVERIFY(model.rowCount() >= 30);
        QCOMPARE(model.loadUntil(QStringLiteral("code"), 4711), -1);
        QVERIFY(model.isComplete());

        // Running again reads as many rows as were loaded, in one reset.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        model.refresh();
        QCOMPARE(resets.size(), 1);
        QCOMPARE(model.rowCount(), 47);
        QCOMPARE(model.record(0).value(QStringLiteral("code")).toInt(), 1);
        QCOMPARE(model.record().fieldName(1), QStringLiteral("name"));
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("name"));
    }

    // A failing statement throws and leaves the rows as they were.
    void aFailingStatementKeepsTheRows()
    {
        PagedQueryModel model;
        model.setStatement({QStringLiteral("SELECT code, name FROM paged_rows WHERE code < ?"),
                            {4},
                            {QStringLiteral("code")}});
        QCOMPARE(model.rowCount(), 3);
        QVERIFY_THROWS_EXCEPTION(
            DbError, model.setStatement({QStringLiteral("SELECT nothing FROM paged_rows"), {}, {}, false}));
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.statement().params, QVariantList{4});
        model.refresh();
        QCOMPARE(model.rowCount(), 3);
    }

    // Bound values stay values: a text that looks like SQL is searched as text.
    void valuesAreBound()
    {
        PagedQueryModel model;
        model.setStatement({QStringLiteral("SELECT code, name FROM paged_rows WHERE name = ?"),
                            {QStringLiteral("n1' OR '1'='1")},
                            {QStringLiteral("code")}});
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.totalRows(), 0);
    }
};

ZZ_REGISTER_TEST(TestPagedQuery)
#include "TestPagedQuery.moc"
