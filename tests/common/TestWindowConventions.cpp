/*
 * Checks the habits that the program's windows share: stored grid layouts, window placement,
 * translated texts, the Enter key chain, the rights grid and the money display. Real widgets are
 * driven with key and mouse events, and the results are read back from the widgets, the layout
 * files and a fresh test database. The user, the language and the program folder reach the tested
 * code through the session, which init sets again before each test. init does not touch the
 * database tables, so tests that depend on certain rows delete and insert them first.
 */
#include "TestDatabase.h"
#include "TestRegistry.h"

#include <EnterChain.h>
#include <GridLayoutFile.h>
#include <ModuleTables.h>
#include <MoneyDelegate.h>
#include <Prompt.h>
#include <RightsGrid.h>
#include <SessionState.h>
#include <WindowPlacement.h>
#include <WindowTexts.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>

#include <memory>

using namespace zz;

namespace {

// The session's user, whose placement row the tests write and read. kUser + 1 stands for somebody
// else.
constexpr int kUser = 9001;

// A grid over four columns a, b, c, d with their field names as titles.
struct SqlGrid
{
    QTableView view;
    QSqlQueryModel model;

    SqlGrid()
    {
        requery();
        view.setModel(&model);
        view.resize(600, 300);
    }
    // Setting the query again resets the model, which is what the round trip test needs to see
    // whether a loaded layout survives.
    void requery() { model.setQuery(Db::exec(QStringLiteral("SELECT 1 AS a, 2 AS b, 3 AS c, 4 AS d"))); }

    // The position in the list is the place on screen and the entry is the model column: with d
    // moved to the front the list is 3, 0, 1, 2.
    QList<int> visualOrder() const
    {
        QList<int> order;
        for (int v = 0; v < view.horizontalHeader()->count(); ++v)
            order << view.horizontalHeader()->logicalIndex(v);
        return order;
    }
    QString title(int c) const { return model.headerData(c, Qt::Horizontal).toString(); }
};

// Creates the folder too, because init removes the whole DBGrid folder. A failing QVERIFY leaves
// only this helper, not the test that called it, though the test is still marked as failed.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A null that still carries the type int, for binding to the integer columns.
QVariant nullInt()
{
    return QVariant(QMetaType::fromType<int>());
}

// Returns height, width, top and left in that order. A missing row gives an empty list, whereas a
// row of nulls gives four null entries; the tests rely on that difference.
QVariantList placementRow(int user)
{
    QSqlQuery q =
        Db::exec(QStringLiteral("SELECT Form_Height, Form_Width, Form_Top, Form_Left FROM person_setting "
                                "WHERE code_person = ?"),
                 {user});
    if (!q.next())
        return {};
    return {q.value(0), q.value(1), q.value(2), q.value(3)};
}

// Sends one key press and release to the widget that has the focus, as typing does.
void pressKey(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    // The focus is looked up again for each key, so a series of calls follows the focus wherever
    // the chain under test has moved it.
    QWidget* target = QApplication::focusWidget();
    QVERIFY(target != nullptr);
    QTest::keyClick(target, key, mods);
}

// Sends each character as text with an unknown key code, since Persian letters have no Qt key of
// their own to click.
void typeText(const QString& text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, QString(c),
                            Qt::NoModifier);
}

} // namespace

class TestWindowConventions : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

private slots:
    void initTestCase()
    {
        test::TestDatabase::createFresh();
        // The folder lasts as long as this object; QTemporaryDir deletes it with its contents when
        // it is destroyed.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }
    void init()
    {
        resetSession();
        // Layout paths are built under AppFolder, which is given here with its closing slash.
        session().AppFolder = m_dir->path() + QLatin1Char('/');
        session().UserCode = kUser;
        // Language 2 is the one under which textsApplied stores its Persian rows.
        session().LanguageCode = 2;
        Prompt::startScript();
        Prompt::clearShown();
        // Layout files would otherwise outlive their test: gridLayoutMissingFileAndBadModuleName
        // expects no file for Person, which gridLayoutRoundTrip saves.
        QDir(m_dir->path() + QStringLiteral("/DBGrid")).removeRecursively();
    }
    void cleanupTestCase() { resetSession(); }

    // ---- grid layout file -------------------------------------------------

    void gridLayoutRoundTrip()
    {
        SqlGrid first;
        QHeaderView* h = first.view.horizontalHeader();
        // moveSection takes screen positions, not model columns, so the place of column 3 is
        // looked up first.
        h->moveSection(h->visualIndex(3), 0); // d first
        h->resizeSection(1, 123);
        h->resizeSection(0, 77);
        h->setSectionHidden(2, true);
        // The title holds a tab and a backslash on purpose: the tab separates the fields of a
        // layout line and the backslash starts an escape.
        const QString persian = QStringLiteral("نام و نام خانوادگی\tسرپرست\\");
        first.model.setHeaderData(0, Qt::Horizontal, persian);
        first.model.setHeaderData(1, Qt::Horizontal, QStringLiteral("Code"));
        QVERIFY(GridLayoutFile::save(&first.view, QStringLiteral("Person")));

        const QString path = m_dir->path() + QStringLiteral("/DBGrid/Person/Person.txt");
        QCOMPARE(GridLayoutFile::pathFor(QStringLiteral("Person")), path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // In the file the tab is written as a backslash and t, and the backslash is doubled.
        // Without that a title could break its line into too many fields.
        QVERIFY(
            QString::fromUtf8(file.readAll()).contains(QStringLiteral("نام و نام خانوادگی\\tسرپرست\\\\")));

        // A new grid with the default layout, so whatever matches below can only have come from
        // the file.
        SqlGrid second;
        QVERIFY(GridLayoutFile::load(&second.view, QStringLiteral("Person")));
        QCOMPARE(second.visualOrder(), (QList<int>{3, 0, 1, 2}));
        QCOMPARE(second.view.horizontalHeader()->sectionSize(1), 123);
        QCOMPARE(second.view.horizontalHeader()->sectionSize(0), 77);
        QVERIFY(second.view.horizontalHeader()->isSectionHidden(2));
        // d is the column that moved. It must not pick up the hidden mark of c, as it could if
        // marks were applied by screen position.
        QVERIFY(!second.view.horizontalHeader()->isSectionHidden(3));
        QCOMPARE(second.title(0), persian);
        QCOMPARE(second.title(1), QStringLiteral("Code"));

        // The grid's statement runs again on every search: the layout stays.
        second.requery();
        QCOMPARE(second.visualOrder(), (QList<int>{3, 0, 1, 2}));
        QVERIFY(second.view.horizontalHeader()->isSectionHidden(2));
        QCOMPARE(second.view.horizontalHeader()->sectionSize(1), 123);
    }

    void gridLayoutForOtherColumns()
    {
        SqlGrid grid;
        // Taken before loading, to compare with a column that the file does not mention.
        const int widthC = grid.view.horizontalHeader()->sectionSize(2);
        const QString path = GridLayoutFile::pathFor(QStringLiteral("Attendance"));
        // After the first line, each line describes one column: field name, screen position,
        // width, hidden mark and title, separated by tabs. Here "gone" has no column in the grid,
        // b goes to position 3 with width 150, and a is hidden.
        writeFile(path, QByteArrayLiteral("ZZGridLayout 1\n"
                                          "gone\t0\t90\t0\tOld column\n"
                                          "b\t3\t150\t0\tتاریخ\n"
                                          "a\t1\t0\t1\tCode\n"));
        // A file that names an unknown column is still valid: that line is passed over, the rest
        // is applied and load returns true.
        QVERIFY(GridLayoutFile::load(&grid.view, QStringLiteral("Attendance")));
        QCOMPARE(grid.view.horizontalHeader()->sectionSize(1), 150);
        QCOMPARE(grid.view.horizontalHeader()->visualIndex(1), 3);
        QVERIFY(grid.view.horizontalHeader()->isSectionHidden(0));
        QCOMPARE(grid.title(1), QStringLiteral("تاریخ"));
        // Columns the file does not name keep their state.
        QVERIFY(!grid.view.horizontalHeader()->isSectionHidden(2));
        QCOMPARE(grid.view.horizontalHeader()->sectionSize(2), widthC);
        QCOMPARE(grid.title(2), QStringLiteral("c"));
        QCOMPARE(grid.title(3), QStringLiteral("d"));
    }

    void gridLayoutDamagedFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        // Every content below must be refused as a whole. Most rows take a valid line for column b
        // and spoil one thing in it, so a failing row points to the check concerned.
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("no first line") << QByteArrayLiteral("b\t0\t150\t0\tCode\n");
        QTest::newRow("other format") << QByteArrayLiteral("[Columns]\nb=150\n");
        QTest::newRow("too few fields") << QByteArrayLiteral("ZZGridLayout 1\nb\t0\t150\t0\n");
        QTest::newRow("too many fields") << QByteArrayLiteral("ZZGridLayout 1\nb\t0\t150\t0\tx\ty\n");
        QTest::newRow("width not a number") << QByteArrayLiteral("ZZGridLayout 1\nb\t0\twide\t0\tx\n");
        QTest::newRow("negative position") << QByteArrayLiteral("ZZGridLayout 1\nb\t-1\t150\t0\tx\n");
        QTest::newRow("huge width") << QByteArrayLiteral("ZZGridLayout 1\nb\t0\t99999999\t0\tx\n");
        QTest::newRow("hidden not 0/1") << QByteArrayLiteral("ZZGridLayout 1\nb\t0\t150\t2\tx\n");
        // The file holds a backslash followed by q, which is not a known escape.
        QTest::newRow("bad escape") << QByteArrayLiteral("ZZGridLayout 1\nb\t0\t150\t0\tx\\q\n");
        QTest::newRow("same column twice")
            << QByteArrayLiteral("ZZGridLayout 1\nb\t0\t150\t0\tx\nb\t1\t150\t0\tx\n");
        // The line for b is complete and valid, and only the line after it is cut off. b must
        // still not move to position 3, so a file has to be checked to its end before anything is
        // applied.
        QTest::newRow("cut in the middle") << QByteArrayLiteral("ZZGridLayout 1\nb\t3\t150\t0\tx\na\t2\t1");
        QTest::newRow("not UTF-8") << QByteArrayLiteral("ZZGridLayout 1\nb\t0\t150\t0\t\xff\xfe\x80\n");
        // The length is given because the bytes contain zeros, and a plain C string would end at
        // the first of them.
        QTest::newRow("binary") << QByteArray("\x00\x01\x02ZZ\x00\xff", 8);
    }
    void gridLayoutDamagedFile()
    {
        QFETCH(QByteArray, content);
        SqlGrid grid;
        // The widths before loading are kept, since the default width depends on the style and
        // cannot be written down as a number.
        QList<int> widths;
        for (int c = 0; c < 4; ++c)
            widths << grid.view.horizontalHeader()->sectionSize(c);
        writeFile(GridLayoutFile::pathFor(QStringLiteral("CallerID")), content);

        QVERIFY(!GridLayoutFile::load(&grid.view, QStringLiteral("CallerID")));
        // Returning false is not enough: order, widths, hidden marks and titles must be just as
        // they were.
        QCOMPARE(grid.visualOrder(), (QList<int>{0, 1, 2, 3}));
        for (int c = 0; c < 4; ++c) {
            QCOMPARE(grid.view.horizontalHeader()->sectionSize(c), widths.at(c));
            QVERIFY(!grid.view.horizontalHeader()->isSectionHidden(c));
        }
        QCOMPARE(grid.title(1), QStringLiteral("b"));
    }

    void gridLayoutMissingFileAndBadModuleName()
    {
        SqlGrid grid;
        // A missing file is an ordinary case, as on first use: load returns false and the grid
        // keeps its default order.
        QVERIFY(!GridLayoutFile::load(&grid.view, QStringLiteral("Person")));
        QCOMPARE(grid.visualOrder(), (QList<int>{0, 1, 2, 3}));
        // The module name becomes part of the file path, so a name with a slash or parent folder
        // in it throws, and so does an empty one.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, GridLayoutFile::pathFor(QStringLiteral("../Config")));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, GridLayoutFile::pathFor(QStringLiteral("a/b")));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, GridLayoutFile::pathFor(QString()));
    }

    void gridLayoutDeleteCommand()
    {
        SqlGrid grid;
        QVERIFY(GridLayoutFile::save(&grid.view, QStringLiteral("Attendance")));
        const QString path = GridLayoutFile::pathFor(QStringLiteral("Attendance"));
        QVERIFY(QFile::exists(path));

        QVERIFY(
            GridLayoutFile::deleteWithMessage(QStringLiteral("Attendance"), GridLayoutFile::Restart::Form));
        QVERIFY(!QFile::exists(path));
        QCOMPARE(Prompt::shown().size(), 1);
        // The message is compared in full, with its odd spacing and the path, so a change to the
        // wording has to be made here as well.
        QCOMPARE(Prompt::lastShown(), QStringLiteral(" File  \r\n\r\n") + path +
                                          QStringLiteral("\r\n\r\n   Deleted.\r\n\r\n Restart Form"));

        // No file: nothing to delete, nothing shown.
        QVERIFY(
            !GridLayoutFile::deleteWithMessage(QStringLiteral("Attendance"), GridLayoutFile::Restart::Form));
        // Still 1, from the first deletion: the second call showed nothing.
        QCOMPARE(Prompt::shown().size(), 1);

        // The Restart value decides only which word ends the message, Form or Program.
        QVERIFY(GridLayoutFile::deletedMessage(path, GridLayoutFile::Restart::Program)
                    .endsWith(QStringLiteral("   Deleted.\r\n\r\n Restart Program")));
    }

    // ---- window placement ---------------------------------------------------

    void placementApplied_data()
    {
        // The columns follow the order height, width, top, left of the stored row, while the
        // expected rectangle is x, y, width, height, so the pairs change places.
        QTest::addColumn<QVariant>("height");
        QTest::addColumn<QVariant>("width");
        QTest::addColumn<QVariant>("top");
        QTest::addColumn<QVariant>("left");
        QTest::addColumn<QRect>("expected"); // x, y, width, height

        // The window is designed at (10, 20) with width 300 and height 250.
        QTest::newRow("199 and -1 ignored")
            << QVariant(199) << QVariant(199) << QVariant(-1) << QVariant(-1) << QRect(10, 20, 300, 250);
        // A size counts only above 200 and a position from 0 upwards. Here the size 200 by 200 is
        // skipped, but 0, 0 moves the window to the corner.
        QTest::newRow("200 ignored, 0 applied")
            << QVariant(200) << QVariant(200) << QVariant(0) << QVariant(0) << QRect(0, 0, 300, 250);
        // Top 5 and left 7 become x 7 and y 5; a mix-up of the two would show here.
        QTest::newRow("201 applied") << QVariant(201) << QVariant(201) << QVariant(5) << QVariant(7)
                                     << QRect(7, 5, 201, 201);
        // Each value is judged by itself: height 480 and left 40 are used, width 150 and top -5
        // are not, which leaves 40, 20, 300, 480.
        QTest::newRow("each value alone")
            << QVariant(480) << QVariant(150) << QVariant(-5) << QVariant(40) << QRect(40, 20, 300, 480);
        QTest::newRow("nulls ignored")
            << nullInt() << nullInt() << nullInt() << nullInt() << QRect(10, 20, 300, 250);
    }
    void placementApplied()
    {
        QFETCH(QVariant, height);
        QFETCH(QVariant, width);
        QFETCH(QVariant, top);
        QFETCH(QVariant, left);
        QFETCH(QRect, expected);
        Db::exec(QStringLiteral("DELETE FROM person_setting WHERE code_person = ?"), {kUser});
        // The casts tell the database the type of each placeholder, which matters for the row that
        // binds nulls.
        Db::exec(QStringLiteral("INSERT INTO person_setting (code_person, Form_Height, Form_Width, Form_Top, "
                                "Form_Left) VALUES (?, ?::integer, ?::integer, ?::integer, ?::integer)"),
                 {kUser, height, width, top, left});
        // Another user's row must not be read.
        Db::exec(QStringLiteral("INSERT INTO person_setting (code_person, Form_Height, Form_Width, Form_Top, "
                                "Form_Left) VALUES (?, 900, 900, 90, 90) ON CONFLICT DO NOTHING"),
                 {kUser + 1});

        // The window is a child of a larger area, so its geometry is relative to that area and no
        // window manager can shift or resize it.
        QWidget mainArea;
        mainArea.resize(1200, 1000);
        auto* window = new QWidget(&mainArea);
        window->setGeometry(10, 20, 300, 250);

        // True means that a row was found, even when none of its values was used.
        QVERIFY(WindowPlacement::restore(window, QStringLiteral("person")));
        QCOMPARE(window->geometry(), expected);
    }

    void placementMissingRow()
    {
        Db::exec(QStringLiteral("DELETE FROM person_setting WHERE code_person = ?"), {kUser});
        QWidget window;
        window.setGeometry(10, 20, 300, 250);

        // With Skip a missing row stays missing; the empty list shows that none was added.
        QVERIFY(!WindowPlacement::restore(&window, QStringLiteral("person"), ModuleTables::MissingRow::Skip));
        QVERIFY(placementRow(kUser).isEmpty());

        // By default the missing row is added with four nulls. The result is still false, because
        // there was nothing to restore, and the window keeps its size.
        QVERIFY(!WindowPlacement::restore(&window, QStringLiteral("person")));
        QCOMPARE(window.size(), QSize(300, 250));
        const QVariantList row = placementRow(kUser);
        QCOMPARE(row.size(), 4);
        for (const QVariant& v : row)
            QVERIFY(v.isNull());

        // A second opening finds the row and does not add another.
        QVERIFY(WindowPlacement::restore(&window, QStringLiteral("person")));
        QCOMPARE(
            Db::scalar(QStringLiteral("SELECT count(*) FROM person_setting WHERE code_person = ?"), {kUser})
                .toInt(),
            1);
    }

    void placementStored_data()
    {
        QTest::addColumn<QRect>("window");          // x (left), y (top), width, height
        QTest::addColumn<QVariantList>("expected"); // Form_Height, Form_Width, Form_Top, Form_Left

        // The row holds 400, 500, 5, 6 before the window closes.
        QTest::newRow("199 and -1 keep the row") << QRect(-1, -1, 199, 199) << QVariantList{400, 500, 5, 6};
        // The limits are the same as when restoring: 200 does not replace the stored 400 and 500,
        // while 0 is a proper position and is stored.
        QTest::newRow("200 kept, 0 stored") << QRect(0, 0, 200, 200) << QVariantList{400, 500, 0, 0};
        // The rectangle is left 30, top 40, but the row lists top before left, hence 40, 30 at the
        // end.
        QTest::newRow("201 stored") << QRect(30, 40, 201, 201) << QVariantList{201, 201, 40, 30};
        // Width 640 and top 12 are stored. Height 150 and left -3 do not count, so the row keeps
        // its 400 and 6.
        QTest::newRow("each value alone") << QRect(-3, 12, 640, 150) << QVariantList{400, 640, 12, 6};
    }
    void placementStored()
    {
        QFETCH(QRect, window);
        QFETCH(QVariantList, expected);
        Db::exec(QStringLiteral("DELETE FROM person_setting WHERE code_person = ?"), {kUser});
        Db::exec(QStringLiteral("INSERT INTO person_setting (code_person, Form_Height, Form_Width, Form_Top, "
                                "Form_Left) VALUES (?, 400, 500, 5, 6)"),
                 {kUser});

        QWidget mainArea;
        mainArea.resize(1200, 1000);
        auto* w = new QWidget(&mainArea);
        w->setGeometry(window);
        // Makes sure the window really took this geometry; otherwise the comparison at the end
        // would test something else.
        QCOMPARE(w->geometry(), window);

        QVERIFY(WindowPlacement::store(w, QStringLiteral("person")));
        QCOMPARE(placementRow(kUser), expected);
    }

    void placementStoredWithoutRow()
    {
        QWidget mainArea;
        mainArea.resize(1200, 1000);
        auto* w = new QWidget(&mainArea);
        w->setGeometry(-1, 30, 640, 150);

        Db::exec(QStringLiteral("DELETE FROM person_setting WHERE code_person = ?"), {kUser});
        // With Skip and no row, nothing is written and the result is false.
        QVERIFY(!WindowPlacement::store(w, QStringLiteral("person"), ModuleTables::MissingRow::Skip));
        QVERIFY(placementRow(kUser).isEmpty());

        // By default the row is added with the values that count, and the others stay null. Unlike
        // restore, store returns true here, because something was saved.
        QVERIFY(WindowPlacement::store(w, QStringLiteral("person")));
        const QVariantList row = placementRow(kUser);
        QCOMPARE(row.size(), 4);
        QVERIFY(row.at(0).isNull()); // height 150 does not count
        QCOMPARE(row.at(1).toInt(), 640);
        QCOMPARE(row.at(2).toInt(), 30);
        QVERIFY(row.at(3).isNull()); // left -1 does not count
    }

    void placementUnknownModule()
    {
        QWidget w;
        // Module names are looked up among the known ones, so text with SQL in it throws instead
        // of becoming part of a table name.
        QVERIFY_THROWS_EXCEPTION(
            ModuleTables::UnknownModuleTable,
            WindowPlacement::restore(&w, QStringLiteral("person_setting; DROP TABLE x")));
        // sup_ins does have an access table, as rightsColumnsChecked shows. Knowing the module is
        // therefore not enough; it must have the kind of table that is asked for.
        QVERIFY_THROWS_EXCEPTION(ModuleTables::UnknownModuleTable,
                                 WindowPlacement::store(&w, QStringLiteral("sup_ins"))); // no placement table
    }

    // ---- window texts ---------------------------------------------------------

    void textsApplied()
    {
        Db::exec(QStringLiteral("DELETE FROM person_language"));
        const auto addRow = [](int lan, int code, const QString& text) {
            Db::exec(QStringLiteral("INSERT INTO person_language (code_lan, code_txt, name_txt, description) "
                                    "VALUES (?, ?, ?, 'test')"),
                     {lan, code, text});
        };
        // No call below registers code 1111: apply uses it for the window title by itself.
        addRow(2, 1111, QStringLiteral("اشخاص"));
        addRow(2, 1151, QStringLiteral("کد شخص"));
        addRow(2, 1152, QStringLiteral("افزودن"));
        addRow(2, 1153, QStringLiteral("لیست"));
        addRow(2, 1151, QStringLiteral("entered later")); // the first row of a code wins
        addRow(1, 1111, QStringLiteral("Person"));        // another language
        addRow(1, 1160, QStringLiteral("Other language"));

        QWidget window;
        window.setObjectName(QStringLiteral("TPerson_F"));
        window.setWindowTitle(QStringLiteral("design caption"));
        auto* layout = new QVBoxLayout(&window);
        auto* code = new QLineEdit(&window);
        code->setObjectName(QStringLiteral("DBE_code_person"));
        auto* add = new QPushButton(QStringLiteral("Add"), &window);
        add->setObjectName(QStringLiteral("BB_Add"));
        auto* tabs = new QTabWidget(&window);
        auto* listPage = new QWidget;
        listPage->setObjectName(QStringLiteral("TS_List"));
        // The page was created without a parent; addTab makes the tab widget its owner. Its object
        // name is what the caption for code 1153 is found by.
        tabs->addTab(listPage, QStringLiteral("List"));
        tabs->addTab(new QWidget, QStringLiteral("Detail"));
        auto* grid = new QTableView(listPage);
        grid->setObjectName(QStringLiteral("DBG_person"));
        QStandardItemModel model(0, 3);
        model.setHorizontalHeaderLabels({QStringLiteral("c0"), QStringLiteral("c1"), QStringLiteral("c2")});
        grid->setModel(&model);
        auto* other = new QLineEdit(&window);
        other->setToolTip(QStringLiteral("design hint"));
        for (QWidget* w : {static_cast<QWidget*>(code), static_cast<QWidget*>(add),
                           static_cast<QWidget*>(tabs), static_cast<QWidget*>(other)})
            layout->addWidget(w);

        WindowTexts texts(&window, QStringLiteral("person"));
        // Each call ties a text code to a place, given by object name or by pointer. One code may
        // serve several places: 1151 is both the hint of the box and the title of grid column 1.
        // setDefault holds the name and description to store if the row for 1160 is missing.
        texts.hint(1151, QStringLiteral("DBE_code_person"))
            .gridTitle(1151, QStringLiteral("DBG_person"), 1)
            .caption(1152, add)
            .caption(1153, QStringLiteral("TS_List"))
            .hint(1160, other)
            .setDefault(1160, QStringLiteral("Mobil"), QStringLiteral("Mobil Person Field"));

        const WindowTexts::Result r = texts.apply(WindowTexts::LeaveMissing);
        // Language 2 has five rows, but the second 1151 does not count, which leaves 1111, 1151,
        // 1152 and 1153.
        QCOMPARE(r.rowsRead, 4);
        // 1160 has a row in language 1 only. That does not serve as a substitute, so the code is
        // reported as missing.
        QCOMPARE(r.missing, QList<int>{1160});
        QCOMPARE(window.windowTitle(), QStringLiteral("اشخاص"));
        QCOMPARE(code->toolTip(), QStringLiteral("کد شخص"));
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("کد شخص"));
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("c0"));
        QCOMPARE(add->text(), QStringLiteral("افزودن"));
        // A caption given to a tab page goes to its tab, and the tab next to it keeps its text.
        QCOMPARE(tabs->tabText(0), QStringLiteral("لیست"));
        QCOMPARE(tabs->tabText(1), QStringLiteral("Detail"));
        QCOMPARE(other->toolTip(), QStringLiteral("design hint"));
        // Still the five rows from above: LeaveMissing reports a missing code without storing it.
        QCOMPARE(
            Db::scalar(QStringLiteral("SELECT count(*) FROM person_language WHERE code_lan = 2")).toInt(), 5);

        // Appending the missing text: this opening keeps the design text, the next one shows the row.
        QCOMPARE(texts.apply(WindowTexts::AppendMissing).missing, QList<int>{1160});
        QCOMPARE(other->toolTip(), QStringLiteral("design hint"));
        QSqlQuery q = Db::exec(QStringLiteral("SELECT name_txt, description FROM person_language "
                                              "WHERE code_lan = 2 AND code_txt = 1160"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("Mobil"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("Mobil Person Field"));
        // Exactly one row was added, so the append did not run twice for the same code.
        QVERIFY(!q.next());
        QVERIFY(texts.apply(WindowTexts::AppendMissing).missing.isEmpty());
        QCOMPARE(other->toolTip(), QStringLiteral("Mobil"));

        // The session's language decides.
        session().LanguageCode = 1;
        // The same object is applied again after the change, so the language is read at each apply
        // and not kept from the time the object was made.
        texts.apply();
        QCOMPARE(window.windowTitle(), QStringLiteral("Person"));
    }

    void textsActivityCodeAndUnknownModule()
    {
        // The last argument fills code_activity, a further column that act_language has.
        ModuleTables::appendText(QStringLiteral("act"), 2, 1131, QStringLiteral("Detail"),
                                 QStringLiteral("Detail Tabsheet Name"), 4441);
        QCOMPARE(Db::scalar(QStringLiteral("SELECT code_activity FROM act_language WHERE code_txt = 1131"))
                     .toInt(),
                 4441);
        QWidget w;
        QVERIFY_THROWS_EXCEPTION(ModuleTables::UnknownModuleTable,
                                 WindowTexts(&w, QStringLiteral("sup_ins")));
        // Names are compared with their case: "person" is accepted above, "Person" is not.
        QVERIFY_THROWS_EXCEPTION(ModuleTables::UnknownModuleTable, WindowTexts(&w, QStringLiteral("Person")));
    }

    // ---- Enter chain ------------------------------------------------------------

    void enterChain()
    {
        QWidget window;
        window.setLayoutDirection(Qt::RightToLeft);
        // A grey base colour on the window reaches the boxes that set none of their own. It
        // differs from both white and the yellow below, so each of the three states can be told
        // apart.
        QPalette grey = window.palette();
        grey.setColor(QPalette::Base, QColor(230, 230, 230));
        window.setPalette(grey);
        auto* layout = new QVBoxLayout(&window);
        auto* code = new QLineEdit;
        code->setToolTip(QStringLiteral("کد شخص"));
        auto* city = new QComboBox;
        city->setEditable(true);
        city->addItems({QStringLiteral("تهران"), QStringLiteral("شیراز")});
        auto* hidden = new QLineEdit;
        auto* date = new QDateEdit;
        auto* count = new QSpinBox;
        count->setRange(0, 1000);
        auto* sex = new QComboBox;
        sex->addItems({QStringLiteral("مرد"), QStringLiteral("زن")});
        auto* memo = new QPlainTextEdit;
        auto* location = new QLineEdit;
        location->setReadOnly(true);
        auto* company = new QLineEdit;
        company->setReadOnly(true);
        // The boxes were created without a parent; adding them to the layout makes the window
        // their owner.
        for (QWidget* w :
             std::initializer_list<QWidget*>{code, city, hidden, date, count, sex, memo, location, company})
            layout->addWidget(w);
        // Hidden explicitly, so it stays hidden when the window is shown. It sits between city and
        // date to show that the chain steps over it.
        hidden->hide();

        // The resting colour of a box, set by the window.
        QPalette yellow = code->palette();
        yellow.setColor(QPalette::Base, QColor(255, 255, 200));
        code->setPalette(yellow);
        const QColor inheritedBase(230, 230, 230);
        // A check of the starting point: city has no colour of its own, so leaving it later must
        // bring back the inherited one.
        QCOMPARE(city->palette().color(QPalette::Base), inheritedBase);

        int saved = 0;
        // Records what the spin box held at the moment of saving. -1 lies outside its range and so
        // means that save never ran.
        int countAtSave = -1;
        int locationSearches = 0;
        int companySearches = 0;
        EnterChain chain(&window);
        // The order in the list is the order Enter follows. location and company are not part of
        // it: they have only their lookups, and company also a jump back to code.
        chain.add({code, city, hidden, date, count, sex, memo})
            .setSave([&] {
                ++saved;
                countAtSave = count->value();
            })
            .lookup(location, [&] { ++locationSearches; })
            .lookup(
                company, [&] { ++companySearches; }, EnterChain::LookupKeys::PageDownOnly)
            .jump(company, code);

        window.show();
        // Key focus and focus events need an active window, so the test waits for one before it
        // moves the focus.
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QVERIFY(window.isRightToLeft());

        // Entering a field: white, with its hint as a balloon.
        code->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), code);
        QCOMPARE(code->palette().color(QPalette::Base), QColor(Qt::white));
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), QStringLiteral("کد شخص"));
        typeText(QStringLiteral("۱۲"));
        QTRY_VERIFY(!QToolTip::isVisible()); // a key hides the balloon
        QCOMPARE(code->text(), QStringLiteral("۱۲"));

        // Enter is consumed and moves on; the box gets its resting colour back.
        QSignalSpy returnPressed(code, &QLineEdit::returnPressed);
        pressKey(Qt::Key_Return);
        // The line edit never sees the key, so a slot or default button tied to Return is not
        // triggered as well.
        QCOMPARE(returnPressed.count(), 0);
        QCOMPARE(QApplication::focusWidget(), city);
        QCOMPARE(code->palette().color(QPalette::Base), QColor(255, 255, 200));
        QCOMPARE(city->palette().color(QPalette::Base), QColor(Qt::white));

        // An editable combo box keeps its items (Enter would add one), the hidden field is passed over.
        typeText(QStringLiteral("کرج"));
        // The Enter key of the number pad has its own key code and modifier and must move on just
        // as Return does.
        pressKey(Qt::Key_Enter, Qt::KeypadModifier);
        // An editable combo box normally adds the typed text to its list on Enter. The count stays
        // at 2 while the typed text remains.
        QCOMPARE(city->count(), 2);
        QCOMPARE(city->currentText(), QStringLiteral("کرج"));
        QCOMPARE(QApplication::focusWidget(), date);
        QCOMPARE(city->palette().color(QPalette::Base), inheritedBase);

        pressKey(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), count);
        // Selecting first makes the typed 42 replace the 0 instead of being added to it.
        count->selectAll();
        QTest::keyClicks(count, QStringLiteral("42"));
        pressKey(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), sex);
        QCOMPARE(count->value(), 42);
        // A combo box that cannot be edited is marked through its Button colour, not through Base
        // as the editable city was.
        QCOMPARE(sex->palette().color(QPalette::Button), QColor(Qt::white));
        pressKey(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), memo);

        // In a memo a plain Enter is a line break; Ctrl+Enter goes on, here to Save.
        typeText(QStringLiteral("خیابان"));
        pressKey(Qt::Key_Return);
        typeText(QStringLiteral("کوچه"));
        QCOMPARE(memo->toPlainText(), QStringLiteral("خیابان\nکوچه"));
        QCOMPARE(saved, 0);
        // memo is the last box in the chain, so going on from it means saving. The focus then
        // stays where it is.
        pressKey(Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(saved, 1);
        // The save saw the typed 42, so the spin box had taken over its text before then.
        QCOMPARE(countAtSave, 42);
        QCOMPARE(memo->toPlainText(), QStringLiteral("خیابان\nکوچه"));
        QCOMPARE(QApplication::focusWidget(), memo);

        // Lookup boxes: Page Down and Enter open the quick search and stay put.
        location->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), location);
        // Moving the focus by code, and not by Enter, also gives the box that was left its resting
        // colour back.
        QCOMPARE(memo->palette().color(QPalette::Base), inheritedBase);
        pressKey(Qt::Key_PageDown);
        QCOMPARE(locationSearches, 1);
        pressKey(Qt::Key_Return);
        QCOMPARE(locationSearches, 2);
        QCOMPARE(QApplication::focusWidget(), location);
        // Enter in a lookup box opened the search only; it did not save as well.
        QCOMPARE(saved, 1);

        company->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), company);
        pressKey(Qt::Key_PageDown);
        QCOMPARE(companySearches, 1);
        pressKey(Qt::Key_Return); // Page Down only: Enter follows the jump
        QCOMPARE(companySearches, 1);
        // company is not in the chain, so its jump alone decides where Enter goes.
        QCOMPARE(QApplication::focusWidget(), code);
    }

    void enterChainLastFieldSavesAndJumps()
    {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* relation = new QComboBox;
        relation->addItems({QStringLiteral("سرپرست"), QStringLiteral("همسر")});
        auto* insNum = new QLineEdit;
        auto* headSearch = new QLineEdit;
        auto* date = new QDateEdit;
        auto* time = new QLineEdit;
        auto* disabled = new QLineEdit;
        // A disabled box at the end of the chain, to see which box then counts as the last one.
        disabled->setEnabled(false);
        for (QWidget* w : std::initializer_list<QWidget*>{relation, insNum, headSearch, date, time, disabled})
            layout->addWidget(w);

        int saved = 0;
        EnterChain chain(&window);
        chain.add({date, time, disabled}).setSave([&] { ++saved; });
        // The jump target can be a function that is asked when Enter is pressed: the first entry
        // of relation leads to insNum, the second to headSearch.
        chain.jump(relation,
                   [&]() -> QWidget* { return relation->currentIndex() == 0 ? insNum : headSearch; });

        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));

        relation->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), relation);
        pressKey(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), insNum);
        // Same box, other choice: Enter must now go elsewhere without the chain being set up
        // again.
        relation->setCurrentIndex(1);
        relation->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), relation);
        pressKey(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), headSearch);

        // Enter in a field outside the chain is left to the field.
        QSignalSpy returnPressed(insNum, &QLineEdit::returnPressed);
        insNum->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), insNum);
        pressKey(Qt::Key_Return);
        QCOMPARE(returnPressed.count(), 1);

        // Date, then time; the disabled last field is passed over, so Enter in time saves.
        date->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), date);
        pressKey(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), time);
        QCOMPARE(saved, 0);
        pressKey(Qt::Key_Return);
        QCOMPARE(saved, 1);
        QCOMPARE(QApplication::focusWidget(), time);

        // Whether a box can be used is decided at the key press. The same chain now goes from time
        // to the third box, and only Enter there saves, for the second time.
        disabled->setEnabled(true);
        pressKey(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), disabled);
        pressKey(Qt::Key_Return);
        QCOMPARE(saved, 2);
    }

    // ---- rights grid ------------------------------------------------------------------

    void rightsToggle_data()
    {
        QTest::addColumn<int>(
            "modelKind"); // 0 query model, 1 table model, 2 sorting proxy over a query model
        QTest::addColumn<int>("codePerson");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("expected");

        // Five cases for each of three models give fifteen rows; the number added to the name
        // keeps the rows apart.
        for (int kind = 0; kind < 3; ++kind) {
            const QByteArray k = QByteArray::number(kind);
            QTest::newRow("true becomes false " + k) << kind << 9101 << "ab_add" << QVariant(0);
            QTest::newRow("false becomes true " + k) << kind << 9101 << "ab_del" << QVariant(1);
            // A right that was never set counts as not granted, so the first toggle grants it.
            QTest::newRow("null becomes true " + k) << kind << 9102 << "ab_edit" << QVariant(1);
            QTest::newRow("module's own right " + k) << kind << 9102 << "ab_importexcel" << QVariant(0);
            // A column that is not a right must stay as it is, so its own value is expected back.
            QTest::newRow("not a right " + k) << kind << 9101 << "code_person" << QVariant(9101);
        }
    }
    void rightsToggle()
    {
        QFETCH(int, modelKind);
        QFETCH(int, codePerson);
        QFETCH(QString, field);
        QFETCH(QVariant, expected);

        // Codes from 9100 up belong to this test, and the models below use the same limit, so they
        // show just these two rows.
        Db::exec(QStringLiteral("DELETE FROM person_access WHERE code_person >= 9100"));
        Db::exec(QStringLiteral(
            "INSERT INTO person_access (code_person, ab_admin, ab_add, ab_del, ab_edit, ab_print, "
            "ab_report, ab_AdvReport, ab_ImportExcel) VALUES "
            "(9101, 1, 1, 0, 1, 0, 1, 0, 1), (9102, 0, 1, 1, NULL, 1, 0, 1, 1)"));
        // Reads the row straight from the table, past the grid's model, so the checks see what was
        // really stored.
        const auto rowOf = [](int code) {
            QSqlQuery q =
                Db::exec(QStringLiteral("SELECT * FROM person_access WHERE code_person = ?"), {code});
            QVariantList values;
            if (q.next())
                for (int i = 0; i < q.record().count(); ++i)
                    values << q.value(i);
            return values;
        };
        const QVariantList before = rowOf(codePerson);
        // The row of the other person is kept as well, to show that a toggle does not reach beyond
        // its own row.
        const QVariantList otherBefore = rowOf(codePerson == 9101 ? 9102 : 9101);

        QTableView grid;
        grid.resize(1000, 300);
        // All three models exist in every run, but only those needed are filled. The search for
        // the column further down relies on an unused table model having an empty record.
        QSqlQueryModel queryModel;
        QSqlTableModel tableModel(nullptr, Db::adoc());
        QSortFilterProxyModel proxy;
        if (modelKind == 1) {
            tableModel.setTable(QStringLiteral("person_access"));
            tableModel.setFilter(QStringLiteral("code_person >= 9100"));
            tableModel.setSort(0, Qt::AscendingOrder);
            QVERIFY(tableModel.select());
            grid.setModel(&tableModel);
        } else {
            queryModel.setQuery(Db::exec(
                QStringLiteral("SELECT * FROM person_access WHERE code_person >= ? ORDER BY code_person"),
                {9100}));
            if (modelKind == 2) {
                proxy.setSourceModel(&queryModel);
                // The proxy sorts the other way round: 9102 is row 0 in the grid but row 1 in the
                // query. A toggle that mixed up the two row numbers would change the wrong person.
                proxy.sort(0, Qt::DescendingOrder);
                grid.setModel(&proxy);
            } else {
                grid.setModel(&queryModel);
            }
        }
        QAbstractItemModel* model = grid.model();
        QCOMPARE(model->rowCount(), 2);

        auto* rights = new RightsGrid(&grid, QStringLiteral("person"));
        QSignalSpy toggled(rights, &RightsGrid::flagToggled);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));

        // Finds a cell by person and column title, not by position. It is called again after the
        // toggle, because an index taken before may no longer be valid once the model has been
        // refreshed.
        const auto cell = [&](int code, const QString& name) {
            for (int r = 0; r < model->rowCount(); ++r) {
                if (model->index(r, 0).data().toInt() != code)
                    continue;
                for (int c = 0; c < model->columnCount(); ++c) {
                    // The database returns unquoted names in lower case, so titles are compared
                    // without regard to case.
                    if (model->headerData(c, Qt::Horizontal).toString().compare(name, Qt::CaseInsensitive) ==
                        0)
                        return model->index(r, c);
                }
            }
            return QModelIndex();
        };
        // Asks the grid's delegate for the text it would paint. The cast relies on RightsGrid
        // having installed its own delegate, so this may only run after rights has been created.
        const auto shownText = [&](const QModelIndex& index) {
            QStyleOptionViewItem option;
            static_cast<RightsFlagDelegate*>(grid.itemDelegate())->initStyleOption(&option, index);
            return option.text;
        };

        const QModelIndex index = cell(codePerson, field);
        QVERIFY(index.isValid());
        const bool isRight = field.startsWith(QLatin1String("ab_"));
        QCOMPARE(rights->isFlagColumn(index.column()), isRight);
        if (isRight)
            QCOMPARE(shownText(index),
                     ModuleTables::flagValue(index.data()) ? QStringLiteral("+") : QString());

        // A double-click as the mouse makes it: press, release, double-click, release.
        grid.scrollTo(index);
        const QPoint at = grid.visualRect(index).center();
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(toggled.count(), 0); // a single click changes nothing
        QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, at);

        // Stored at once, only that cell of that row changed.
        const QVariantList after = rowOf(codePerson);
        // Takes the record of the model that is in use. With the proxy that is the query model
        // beneath it, whose column order matches that of rowOf.
        const int column = tableModel.record().isEmpty() ? queryModel.record().indexOf(field)
                                                         : tableModel.record().indexOf(field);
        QVERIFY(column >= 0);
        QCOMPARE(after.at(column).toInt(), expected.toInt());
        // Checked separately, because a null read as an integer is 0 and would pass as a right
        // that was taken away.
        QVERIFY(!after.at(column).isNull());
        for (int i = 0; i < after.size(); ++i) {
            if (i != column)
                QCOMPARE(after.at(i), before.at(i));
        }
        QCOMPARE(rowOf(codePerson == 9101 ? 9102 : 9101), otherBefore);
        // A double-click on a column that is not a right sends no signal.
        QCOMPARE(toggled.count(), isRight ? 1 : 0);

        // The grid shows the stored value.
        const QModelIndex now = cell(codePerson, field);
        QVERIFY(now.isValid());
        if (isRight) {
            // The signal carries the person first and the new state third.
            QCOMPARE(toggled.first().at(0).toInt(), codePerson);
            QCOMPARE(toggled.first().at(2).toBool(), expected.toInt() == 1);
            QCOMPARE(shownText(now), expected.toInt() == 1 ? QStringLiteral("+") : QString());
            // Refreshing the grid must not lose the current cell, or the user would have to find
            // the place again.
            QCOMPARE(grid.currentIndex().column(), index.column());
        } else {
            // An ordinary column keeps showing its value; the plus sign is for rights only.
            QVERIFY(!shownText(now).isEmpty());
            QVERIFY(shownText(now) != QStringLiteral("+"));
        }
        // With the edit triggers off, a double-click toggles the right and does not open a cell
        // editor.
        QCOMPARE(grid.editTriggers(), QAbstractItemView::NoEditTriggers);
    }

    void rightsColumnsChecked()
    {
        Db::exec(QStringLiteral("DELETE FROM sup_ins_access WHERE code_person = 9103"));
        Db::exec(QStringLiteral("INSERT INTO sup_ins_access (code_person) VALUES (9103)"));
        // ab_set_final is accepted for sup_ins, and true means that a row was there to change.
        QVERIFY(ModuleTables::setAccessFlag(QStringLiteral("sup_ins"), 9103, QStringLiteral("ab_set_final"),
                                            true));
        QCOMPARE(
            Db::scalar(QStringLiteral("SELECT ab_set_final FROM sup_ins_access WHERE code_person = 9103"))
                .toInt(),
            1);
        // There is no row for 9999; this is reported as false and does not throw.
        QVERIFY(
            !ModuleTables::setAccessFlag(QStringLiteral("sup_ins"), 9999, QStringLiteral("ab_add"), true));
        // A column that exists but is not a right is refused like an unknown table, so this call
        // cannot overwrite a person's code.
        QVERIFY_THROWS_EXCEPTION(ModuleTables::UnknownModuleTable,
                                 ModuleTables::setAccessFlag(QStringLiteral("sup_ins"), 9103,
                                                             QStringLiteral("code_person"), true));
        // The list of rights depends on the module: ab_set_final is valid for sup_ins above but
        // not for service.
        QVERIFY_THROWS_EXCEPTION(ModuleTables::UnknownModuleTable,
                                 ModuleTables::setAccessFlag(QStringLiteral("service"), 9103,
                                                             QStringLiteral("ab_set_final"), true));
        QVERIFY_THROWS_EXCEPTION(
            ModuleTables::UnknownModuleTable,
            ModuleTables::setAccessFlag(QStringLiteral("users"), 9103, QStringLiteral("ab_admin"), true));
        // An unsuitable module is refused when the grid helper is created, not at the first
        // double-click.
        QTableView grid;
        QVERIFY_THROWS_EXCEPTION(ModuleTables::UnknownModuleTable,
                                 RightsGrid(&grid, QStringLiteral("attendance")));
    }

    // ---- money display ------------------------------------------------------------------

    void moneyText_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("expected");

        // An empty pattern stands for the default, which groups by thousands and shows no
        // decimals.
        QTest::newRow("grouped") << QVariant(QStringLiteral("1234567.0000")) << QString() << "1,234,567";
        // Halves go to the even neighbour: 2.5 becomes 2, and 3.5 in the next row becomes 4.
        QTest::newRow("half to even up") << QVariant(QStringLiteral("2.5000")) << QString() << "2";
        QTest::newRow("half to even") << QVariant(QStringLiteral("3.5000")) << QString() << "4";
        QTest::newRow("negative") << QVariant(QStringLiteral("-1234.4000")) << QString() << "-1,234";
        QTest::newRow("zero") << QVariant(QStringLiteral("0.0000")) << QString() << "0";
        QTest::newRow("integer") << QVariant(qint64(1000)) << QString() << "1,000";
        QTest::newRow("null") << QVariant(QMetaType::fromType<QString>()) << QString() << "";
        // Text that is no number is shown as it is, not as 0 or blank.
        QTest::newRow("not a number") << QVariant(QStringLiteral("n/a")) << QString() << "n/a";
        // Text that is already grouped comes out with the same grouping and without the blanks
        // around it.
        QTest::newRow("grouped text") << QVariant(QStringLiteral(" 1,234 ")) << QString() << "1,234";
        // The zeros of the pattern are places that are always filled, so 1234.5 gets a second
        // decimal.
        QTest::newRow("decimals") << QVariant(QStringLiteral("1234.5")) << "###,###,0.00"
                                  << "1,234.50";
        // At this size neighbouring doubles are 0.125 apart, so .3 would turn into .25. The
        // expected .3000 is reached only if the value never passes through a double.
        QTest::newRow("beyond double") << QVariant(QStringLiteral("900719925474099.3000")) << "###,###,0.0000"
                                       << "900,719,925,474,099.3000";
    }
    void moneyText()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, pattern);
        QFETCH(QString, expected);
        QCOMPARE(MoneyDelegate::text(value, pattern), expected);
    }

    void moneyDelegateInGrid()
    {
        QSqlQueryModel model;
        // The second value is bound without decimals, but the cast gives it four, so both money
        // columns have the same form.
        model.setQuery(Db::exec(QStringLiteral("SELECT 7 AS code_person, ?::numeric(19,4) AS m_pay, "
                                               "?::numeric(19,4) AS m_damage, 'x' AS name_person"),
                                {QStringLiteral("900719925474099.3"), QStringLiteral("-1500")}));
        QTableView grid;
        grid.setLayoutDirection(Qt::RightToLeft);
        grid.setModel(&model);
        // Columns are named by field and matched without regard to case: M_PAY finds m_pay. One
        // delegate serves both columns, and the others keep none of their own.
        MoneyDelegate* delegate =
            MoneyDelegate::install(&grid, QStringList{QStringLiteral("M_PAY"), QStringLiteral("m_damage")},
                                   QStringLiteral("###,###,###,###,###,###,0.0"));
        QCOMPARE(grid.itemDelegateForColumn(1), delegate);
        QCOMPARE(grid.itemDelegateForColumn(2), delegate);
        QVERIFY(grid.itemDelegateForColumn(0) == nullptr);
        QVERIFY(grid.itemDelegateForColumn(3) == nullptr);

        QStyleOptionViewItem option;
        option.initFrom(&grid);
        // The option starts from right to left like the grid, so the change below must come from
        // the delegate.
        QCOMPARE(option.direction, Qt::RightToLeft);
        delegate->initStyleOption(&option, model.index(0, 1));
        QCOMPARE(option.text, QStringLiteral("900,719,925,474,099.3"));
        QCOMPARE(option.direction, Qt::LeftToRight);
        // Without AlignAbsolute Qt would mirror the alignment in a right-to-left grid and put the
        // amounts on the left.
        QCOMPARE(option.displayAlignment & Qt::AlignHorizontal_Mask, Qt::AlignAbsolute | Qt::AlignRight);
        // The same option is used again on purpose; its text must be replaced by that of the new
        // cell.
        delegate->initStyleOption(&option, model.index(0, 2));
        QCOMPARE(option.text, QStringLiteral("-1,500.0"));

        // Without a pattern the delegate shows whole amounts, so the .3 of the first value is
        // rounded away while its fifteen digits before the point stay exact.
        MoneyDelegate plain(nullptr);
        QCOMPARE(plain.pattern(), QStringLiteral("###,###,###,###,###,###,0"));
        QCOMPARE(plain.displayText(model.index(0, 1).data(), QLocale()),
                 QStringLiteral("900,719,925,474,099"));
    }
};

ZZ_REGISTER_TEST(TestWindowConventions)
#include "TestWindowConventions.moc"
