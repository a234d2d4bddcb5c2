/*
 * Works the person group, picture and quick-search windows with simulated keys and clicks, and
 * tests the functions beneath them directly. A test starts from the state init lays down, adds the
 * rows it needs, acts, then compares widgets, returned values and database contents. Where opening
 * a window blocks the caller, a handler is passed to onModal first; it works the window and closes
 * it, and the flag checked afterwards tells whether it ran. The session, the chosen group pair and
 * the recorded prompts are shared by the tests, which is why init sets them again.
 */
#include "Rows.h"
#include "TestDatabase.h"
#include "TestRegistry.h"
#include "WidgetDriver.h"

#include <Database.h>
#include <ModuleRegistry.h>
#include <PersonGroups.h>
#include <PersonImage.h>
#include <Prompt.h>
#include <QuickSearch.h>
#include <SessionLookups.h>
#include <SessionState.h>
#include <TPerson_Group_F.h>
#include <TPerson_Image_F.h>
#include <TfrmQSearch.h>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace zz;

namespace {

using zz::test::child;
using zz::test::onModal;
using zz::test::typeText;

void addLocation(int code, const QString& name)
{
    test::location(code, name).store();
}

// The picture is encoded in memory. JPEG is lossy, so a test may rely on the exact size but has to
// compare colours with some tolerance.
QByteArray jpegBytes(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

// Takes ints so that values above 127 can be written as plain numbers; the cast through unsigned
// char keeps the bit pattern even where char is signed.
QByteArray bytesOf(std::initializer_list<int> values)
{
    QByteArray data;
    for (int v : values)
        data.append(char(static_cast<unsigned char>(v)));
    return data;
}

// With ZZ_SHOT_DIR naming a folder, a picture of the window goes there.
void shoot(QWidget* w, const QString& file)
{
    // An unset variable and an empty one both read as empty here, so normal runs write no
    // pictures.
    const QString folder = qEnvironmentVariable("ZZ_SHOT_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    w->grab().save(folder + QLatin1Char('/') + file);
}

const QString kLocationTable = QStringLiteral("service_location");

// The lookup most tests share: no extra condition, rows ordered by name. Expected row orders in
// the tests depend on this, for example alpha before beta.
QuickSearchSource locations()
{
    return QuickSearchSource::pieces(QStringLiteral("name_location"), QStringLiteral("code_location"),
                                     kLocationTable, {}, QStringLiteral("name_location"));
}

// Lists the rows the model has loaded so far. For a lookup longer than a page that is not the full
// result until fetchMore has been called often enough.
QStringList listedNames(const QuickSearchModel& model)
{
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
        names << model.nameAt(row);
    return names;
}

} // namespace

class TestGroupsImagesQuickSearch : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and again before each data row, so rows stored
    // for one case do not reach the next and codes can be expected to start at 1.
    void init()
    {
        test::TestDatabase::createFresh();
        resetSession();
        // The picture window test stores its window placement under this same number.
        session().UserCode = 1;
        Prompt::startScript();
        // Several tests count the prompts shown, or expect none, so those of an earlier test must
        // not remain.
        Prompt::clearShown();
        // The group window opens on this pair and writes it back when it closes. A pair left by an
        // earlier test would change the row the next one starts on.
        ChosenGroupCode = 0;
        ChosenSubGroupCode = 0;
    }

    // ---- JPEG start -------------------------------------------------------

    void findJpegStart_data()
    {
        // The expected value is the index of the 255 that stands directly before a 216, counted
        // from 0, or -1 when there is no such pair.
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<qsizetype>("start");
        QTest::newRow("empty") << QByteArray() << qsizetype(-1);
        QTest::newRow("one 255") << bytesOf({255}) << qsizetype(-1);
        QTest::newRow("marker at start") << bytesOf({255, 216, 255, 224}) << qsizetype(0);
        QTest::newRow("255 255 216") << bytesOf({255, 255, 216}) << qsizetype(1);
        // Of the three 255 bytes at 1, 2 and 3 the last one belongs to the marker. A search that
        // skips two bytes after each failed pair would look at 1 and 2, then at 3 and 4 by luck;
        // the row "255 255 216" covers the other alignment.
        QTest::newRow("run of 255 before 216") << bytesOf({0, 255, 255, 255, 216, 1}) << qsizetype(3);
        // The 255 at index 3 is followed by 0, and the 216 at index 5 has that 0 before it, so the
        // first real pair starts at index 6.
        QTest::newRow("leading junk") << bytesOf({1, 2, 3, 255, 0, 216, 255, 216, 9}) << qsizetype(6);
        QTest::newRow("216 before 255") << bytesOf({216, 255}) << qsizetype(-1);
        QTest::newRow("255 then other byte") << bytesOf({255, 217, 216}) << qsizetype(-1);
        QTest::newRow("marker as last two bytes") << bytesOf({7, 7, 255, 216}) << qsizetype(2);
        QTest::newRow("no marker") << QByteArray("plain text, not a picture") << qsizetype(-1);
    }
    void findJpegStart()
    {
        QFETCH(QByteArray, data);
        QFETCH(qsizetype, start);
        QCOMPARE(FindJpegStart(data), start);
        // JpegPart has to agree with FindJpegStart: everything from the marker to the end of the
        // data, or nothing at all when there is no marker.
        QCOMPARE(JpegPart(data), start < 0 ? QByteArray() : data.mid(start));
    }

    // ---- type-ahead rules -------------------------------------------------

    void typingRules_data()
    {
        // Accepted keys are Latin letters without accents, the blank and a set of Arabic-script
        // letters. The rows stand on both sides of its edges: 1575 and 1740 are taken, 1741 is
        // not, and below 1575 the codes 1570 and 1572 are taken while 1571 and 1574 are refused.
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("taken");
        QTest::newRow("latin lower") << QStringLiteral("a") << true;
        QTest::newRow("latin upper") << QStringLiteral("Z") << true;
        QTest::newRow("blank") << QStringLiteral(" ") << true;
        QTest::newRow("alef 1575") << QString(QChar(1575)) << true;
        QTest::newRow("persian yeh 1740") << QString(QChar(1740)) << true;
        QTest::newRow("alef madda 1570") << QString(QChar(1570)) << true;
        QTest::newRow("waw hamza 1572") << QString(QChar(1572)) << true;
        QTest::newRow("alef hamza 1571") << QString(QChar(1571)) << false;
        QTest::newRow("yeh hamza 1574") << QString(QChar(1574)) << false;
        QTest::newRow("after range 1741") << QString(QChar(1741)) << false;
        QTest::newRow("ascii digit") << QStringLiteral("7") << false;
        QTest::newRow("persian digit") << QString(QChar(0x06F7)) << false;
        // This digit is code 1639, which lies between the accepted 1575 and 1740, so a plain range
        // test on those two ends would let it in. The Persian digit above is 1783 and falls
        // outside anyway.
        QTest::newRow("arabic-indic digit") << QString(QChar(0x0667)) << false;
        QTest::newRow("quote") << QStringLiteral("'") << false;
        QTest::newRow("percent") << QStringLiteral("%") << false;
        QTest::newRow("underscore") << QStringLiteral("_") << false;
        QTest::newRow("backslash") << QStringLiteral("\\") << false;
        QTest::newRow("latin with accent") << QStringLiteral("\u00e9") << false;
        QTest::newRow("zero-width non-joiner") << QString(QChar(0x200C)) << false;
    }
    void typingRules()
    {
        QFETCH(QString, key);
        QFETCH(bool, taken);
        QCOMPARE(QuickSearchTyping::accepts(key.at(0)), taken);
        // A refused key must leave the text as it was, not clear it or add a substitute.
        QCOMPARE(QuickSearchTyping::typed(QStringLiteral("ab"), key),
                 taken ? QStringLiteral("ab") + key : QStringLiteral("ab"));
    }

    void backspaceRemovesLastCharacter()
    {
        QCOMPARE(QuickSearchTyping::backspace(QStringLiteral("علی")), QStringLiteral("عل"));
        // Backspace on an empty text has to stay empty; the key can be pressed before anything was
        // typed.
        QCOMPARE(QuickSearchTyping::backspace(QString()), QString());
    }

    // ---- quick-search rows ------------------------------------------------

    // Texts that would break or widen a spliced statement are searched as text.
    void hostileFilterText_data()
    {
        // Each filter has a near miss among the stored names. As a LIKE wildcard, the percent in
        // "50%" would also find "500 share", and the underscore in "a_b" would also find "axb
        // depot".
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("quote") << QStringLiteral("O'B") << QStringList{QStringLiteral("O'Brien yard")};
        QTest::newRow("injection") << QStringLiteral("' OR 1=1 --") << QStringList{};
        QTest::newRow("percent") << QStringLiteral("50%") << QStringList{QStringLiteral("50% share")};
        QTest::newRow("underscore") << QStringLiteral("a_b") << QStringList{QStringLiteral("a_b depot")};
        QTest::newRow("backslash") << QStringLiteral("\\") << QStringList{QStringLiteral("back\\slash")};
        QTest::newRow("lone percent") << QStringLiteral("%") << QStringList{QStringLiteral("50% share")};
        QTest::newRow("case ignored") << QStringLiteral("o'b") << QStringList{QStringLiteral("O'Brien yard")};
        QTest::newRow("persian") << QStringLiteral("تهران") << QStringList{QStringLiteral("دفتر تهران")};
    }
    void hostileFilterText()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, names);
        addLocation(1, QStringLiteral("O'Brien yard"));
        addLocation(2, QStringLiteral("50% share"));
        addLocation(3, QStringLiteral("500 share"));
        addLocation(4, QStringLiteral("a_b depot"));
        addLocation(5, QStringLiteral("axb depot"));
        addLocation(6, QStringLiteral("back\\slash"));
        addLocation(7, QStringLiteral("دفتر تهران"));
        QuickSearchModel model;
        model.open(locations());
        QCOMPARE(model.rowCount(), 7);
        model.setFilterText(filter);
        QCOMPARE(listedNames(model), names);
        // Clearing the filter must bring back all seven rows, which shows that filtering does not
        // reduce the source itself.
        model.setFilterText(QString());
        QCOMPARE(model.rowCount(), 7);
    }

    // Large lookups are read a page at a time, in order, without overlaps.
    void rowsArePagedInOrder()
    {
        // The remainder gives just seven different names for 450 rows, so each name is shared by
        // 64 or 65 rows. Sorting by name alone would leave their order open, and pages read
        // separately could then repeat or miss rows.
        Db::exec(QStringLiteral("INSERT INTO service_location (code_location, name_location) "
                                "SELECT g, 'place ' || (g % 7) FROM generate_series(1, 450) g"));
        QuickSearchModel model;
        model.open(locations());
        QCOMPARE(model.rowCount(), QuickSearchModel::kPageRows);
        QVERIFY(model.canFetchMore());
        model.fetchMore();
        // Two full pages still leave rows over, and the third fetch brings the count to exactly
        // 450. The page size must therefore stay from 150 to 224 for these checks to hold.
        QCOMPARE(model.rowCount(), 2 * QuickSearchModel::kPageRows);
        model.fetchMore();
        QCOMPARE(model.rowCount(), 450);
        QVERIFY(!model.canFetchMore());
        // A set drops duplicates, so 450 entries from 450 rows prove that no row was delivered
        // twice.
        QSet<int> ids;
        for (int row = 0; row < model.rowCount(); ++row) {
            ids.insert(model.idAt(row).toInt());
            if (row > 0) {
                // Rows with equal names must have rising IDs. The IDs are compared as numbers,
                // since as text "10" would come before "3".
                const bool ordered = model.nameAt(row - 1) < model.nameAt(row) ||
                                     (model.nameAt(row - 1) == model.nameAt(row) &&
                                      model.idAt(row - 1).toInt() < model.idAt(row).toInt());
                QVERIFY2(ordered, qPrintable(QString::number(row)));
            }
        }
        QCOMPARE(ids.size(), 450);
        // The codes with remainder 3 run 3, 10, 17 and so on up to 444, which makes 64 rows. They
        // fit in one page, so nothing is left to fetch and the earlier paging position must not
        // carry over.
        model.setFilterText(QStringLiteral("place 3"));
        QCOMPARE(model.rowCount(), 64);
        QVERIFY(!model.canFetchMore());
    }

    void wholeStatementAndCondition()
    {
        // The table is emptied first so that the three rows below are its whole content.
        Db::exec(QStringLiteral("DELETE FROM person_AvtiveType"));
        Db::exec(QStringLiteral("INSERT INTO person_AvtiveType (Code_Activetype, Name_Activetype) VALUES "
                                "(1, 'active'), (2, 'moved away'), (3, 'deceased')"));
        QuickSearchModel model;
        model.open(QuickSearchSource::pieces(
            QStringLiteral("Name_Activetype"), QStringLiteral("Code_Activetype"),
            QStringLiteral("person_AvtiveType"), QStringLiteral(" Code_Activetype<>1 ")));
        QCOMPARE(listedNames(model), (QStringList{QStringLiteral("moved away"), QStringLiteral("deceased")}));
        // All three names contain an "e", yet "active" must stay out: the typed text narrows the
        // fixed condition and does not replace it. The filter "act" matches that excluded row
        // alone and so finds nothing.
        model.setFilterText(QStringLiteral("e"));
        QCOMPARE(listedNames(model), (QStringList{QStringLiteral("moved away"), QStringLiteral("deceased")}));
        model.setFilterText(QStringLiteral("act"));
        QCOMPARE(model.rowCount(), 0);

        // Here the source is a complete statement with a bound value, its own ORDER BY and a
        // closing semicolon. Filtering has to work on top of all three: the 1 bound to the
        // question mark leaves codes 3 and 2, in that order, and "MOVED" then finds code 2
        // regardless of case.
        model.open(
            QuickSearchSource::whole(QStringLiteral("SELECT Name_Activetype AS Name, Code_Activetype AS ID "
                                                    "FROM person_AvtiveType WHERE Code_Activetype > ? "
                                                    "ORDER BY Code_Activetype DESC;"),
                                     {1}));
        QCOMPARE(listedNames(model), (QStringList{QStringLiteral("deceased"), QStringLiteral("moved away")}));
        model.setFilterText(QStringLiteral("MOVED"));
        QCOMPARE(listedNames(model), QStringList{QStringLiteral("moved away")});
        QCOMPARE(model.idAt(0).toInt(), 2);
    }

    // ---- the quick-search window -----------------------------------------

    void pickByTypingPersian()
    {
        addLocation(10, QStringLiteral("بیمارستان مهر"));
        addLocation(11, QStringLiteral("درمانگاه آزادی"));
        addLocation(12, QStringLiteral("دفتر مرکزی"));
        addLocation(13, QStringLiteral("Main office"));
        QString seenText;
        QString afterDigits;
        int rowsAfterTyping = -1;
        // The handler must be in place before QuickSearchPick is called, because that call returns
        // only when the window has closed. A failed check inside the lambda leaves just the
        // lambda, so the texts and the row count are copied out and compared after the pick.
        const auto seen = onModal(this, QStringLiteral("TfrmQSearch"), [&](QWidget* w) {
            auto* grid = child<QTableView>(w, "DBG_QSearch");
            auto* search = child<QLineEdit>(w, "E_SearchText");
            QVERIFY(search->text().isEmpty());
            QCOMPARE(grid->model()->rowCount(), 4);
            typeText(grid, QStringLiteral("د"));
            // The grid follows the typing after a short pause, so the row count is polled. The
            // search box is read directly further down because its text changes with the key
            // press.
            QTRY_COMPARE(grid->model()->rowCount(), 2);
            // One Persian and one Latin digit; neither may reach the search text, which stays at
            // the single letter typed before.
            typeText(grid, QStringLiteral("۱2"));
            afterDigits = search->text();
            // The "x" is accepted as a letter and then removed again by the backspace, leaving
            // three letters that fit one of the four names.
            typeText(grid, QStringLiteral("رمx"));
            QTest::keyClick(grid, Qt::Key_Backspace);
            seenText = search->text();
            QTRY_COMPARE(grid->model()->rowCount(), 1);
            rowsAfterTyping = grid->model()->rowCount();
            shoot(w, QStringLiteral("quick-search.png"));
            QTest::keyClick(grid, Qt::Key_Return);
        });
        const QuickSearchResult result =
            QuickSearchPick(QStringLiteral("name_location"), QStringLiteral("code_location"), kLocationTable);
        QVERIFY(*seen);
        QCOMPARE(afterDigits, QStringLiteral("د"));
        QCOMPARE(seenText, QStringLiteral("درم"));
        QCOMPARE(rowsAfterTyping, 1);
        QCOMPARE(result.Name, QStringLiteral("درمانگاه آزادی"));
        QCOMPARE(result.ID, QStringLiteral("11"));
    }

    // Keys typed in a row narrow the rows once, with the whole text.
    void fastTypingRunsOneSearch()
    {
        addLocation(1, QStringLiteral("alpha"));
        addLocation(2, QStringLiteral("alpine"));
        addLocation(3, QStringLiteral("beta"));
        int resets = -1;
        int searches = -1;
        int rows = -1;
        const auto seen = onModal(this, QStringLiteral("TfrmQSearch"), [&](QWidget* w) {
            auto* grid = child<QTableView>(w, "DBG_QSearch");
            // The counters begin at -1 and are set in the handler, so a handler that never ran
            // cannot pass for one that saw no search.
            resets = 0;
            // The window outlives this test: the watch ends with this scope.
            QObject watch;
            connect(grid->model(), &QAbstractItemModel::modelReset, &watch, [&resets] { ++resets; });
            // The fourth letter decides the result: "alp" still fits alpha and alpine, "alph" only
            // alpha.
            typeText(grid, QStringLiteral("alph"));
            QTRY_COMPARE(grid->model()->rowCount(), 1);
            // Waiting two typing pauses gives a late second search time to show itself before the
            // resets are counted.
            QTest::qWait(2 * TfrmQSearch::kTypingPauseMs);
            rows = grid->model()->rowCount();
            searches = resets;
            QTest::keyClick(grid, Qt::Key_Return);
        });
        const QuickSearchResult result = QuickSearchPick(locations());
        QVERIFY(*seen);
        QCOMPARE(searches, 1);
        QCOMPARE(rows, 1);
        QCOMPARE(result.ID, QStringLiteral("1"));
    }

    void pickMovesAndConfirmsWithOk()
    {
        addLocation(1, QStringLiteral("alpha"));
        addLocation(2, QStringLiteral("beta"));
        const auto seen = onModal(this, QStringLiteral("TfrmQSearch"), [](QWidget* w) {
            auto* grid = child<QTableView>(w, "DBG_QSearch");
            // One press of Down is enough to reach beta, so the window must open with the first
            // row already current.
            QTest::keyClick(grid, Qt::Key_Down);
            QTest::mouseClick(child<QPushButton>(w, "Img_OK"), Qt::LeftButton);
        });
        const QuickSearchResult result = QuickSearchPick(locations());
        QVERIFY(*seen);
        QCOMPARE(result.Name, QStringLiteral("beta"));
        QCOMPARE(result.ID, QStringLiteral("2"));
    }

    // The number picks the way out of the window: 0 Escape, 1 the cancel button, 2 Enter after a
    // text that matches nothing.
    void cancelledOrEmptyPickReturnsNothing_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("escape") << 0;
        QTest::newRow("cancel image") << 1;
        QTest::newRow("enter on no rows") << 2;
    }
    void cancelledOrEmptyPickReturnsNothing()
    {
        QFETCH(int, how);
        addLocation(1, QStringLiteral("alpha"));
        const auto seen = onModal(this, QStringLiteral("TfrmQSearch"), [how](QWidget* w) {
            auto* grid = child<QTableView>(w, "DBG_QSearch");
            if (how == 0) {
                QTest::keyClick(grid, Qt::Key_Escape);
            } else if (how == 1) {
                QTest::mouseClick(child<QPushButton>(w, "Img_Cancel"), Qt::LeftButton);
            } else {
                // Enter follows at once, without waiting for the typing pause. The pick must still
                // respect the new text; taking the row shown before it would return alpha.
                typeText(grid, QStringLiteral("zzz"));
                QTest::keyClick(grid, Qt::Key_Return);
            }
        });
        const QuickSearchResult result = QuickSearchPick(locations());
        QVERIFY(*seen);
        QVERIFY(!result.picked());
        QVERIFY(result.Name.isEmpty());
        QVERIFY(result.ID.isEmpty());
    }

    void addToLists()
    {
        addLocation(1, QStringLiteral("alpha"));
        addLocation(2, QStringLiteral("beta"));
        addLocation(3, QStringLiteral("gamma"));
        Db::exec(QStringLiteral(
            "INSERT INTO person_AvtiveType (Code_Activetype, Name_Activetype) VALUES (99, 'x')"));
        // The lists already hold beta with ID 2. "All" must skip it and append the other rows
        // behind it in lookup order, keeping names and IDs at matching positions.
        QStringList names{QStringLiteral("beta")};
        QStringList ids{QStringLiteral("2")};
        QuickSearchAddToLists(names, ids, QStringLiteral("All"), locations());
        QCOMPARE(names,
                 (QStringList{QStringLiteral("beta"), QStringLiteral("alpha"), QStringLiteral("gamma")}));
        QCOMPARE(ids, (QStringList{QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("3")}));

        // Rows with a null ID are never taken.
        QStringList n2;
        QStringList i2;
        QuickSearchAddToLists(
            n2, i2, QStringLiteral("All"),
            QuickSearchSource::whole(QStringLiteral("SELECT 'none' AS name, NULL::int AS id "
                                                    "UNION ALL SELECT 'one', 1")));
        QCOMPARE(n2, QStringList{QStringLiteral("one")});

        // "Search": one picked row, not twice.
        for (int round = 0; round < 2; ++round) {
            // A new handler is set up in every round because each call opens its own window. In
            // the first round gamma is appended; in the second it is already listed, so both
            // rounds must end with the same two entries.
            const auto seen = onModal(this, QStringLiteral("TfrmQSearch"), [](QWidget* w) {
                auto* grid = child<QTableView>(w, "DBG_QSearch");
                typeText(grid, QStringLiteral("gam"));
                QTest::keyClick(grid, Qt::Key_Return);
            });
            QStringList names3{QStringLiteral("alpha")};
            QStringList ids3{QStringLiteral("1")};
            if (round == 1) {
                names3 << QStringLiteral("gamma");
                ids3 << QStringLiteral("3");
            }
            QuickSearchAddToLists(names3, ids3, QStringLiteral("Search"), locations());
            QVERIFY(*seen);
            QCOMPARE(ids3, (QStringList{QStringLiteral("1"), QStringLiteral("3")}));
            QCOMPARE(names3, (QStringList{QStringLiteral("alpha"), QStringLiteral("gamma")}));
        }
    }

    // ---- groups -----------------------------------------------------------

    void groupCodesAreNumberedOverAllGroups()
    {
        // With no rows the next code is 1. Asking for it does not use it up, as the first group
        // added below still gets 1.
        QCOMPARE(PersonGroups::nextGroupCode(), 1);
        QCOMPARE(PersonGroups::nextSubGroupCode(), 1);
        const int g1 = PersonGroups::addGroup(QStringLiteral("کارمندان"));
        const int g2 = PersonGroups::addGroup(QStringLiteral("بازنشستگان"));
        QCOMPARE(g1, 1);
        QCOMPARE(g2, 2);
        QCOMPARE(PersonGroups::addSubGroup(g1, QStringLiteral("a")), 1);
        QCOMPARE(PersonGroups::addSubGroup(g1, QStringLiteral("b")), 2);
        // The first sub-group of the second group follows the last of the first.
        QCOMPARE(PersonGroups::addSubGroup(g2, QStringLiteral("c")), 3);
        QCOMPARE(
            Db::scalar(QStringLiteral("SELECT code_group FROM person_sub_group WHERE code_sub_group = 3"))
                .toInt(),
            g2);
    }

    // Walks through a complete session: add a group, add a sub-group to it, cancel another, move
    // between the grids with Enter and close. Afterwards the same facts are checked in three
    // places: the chosen pair, the tables and the shared lookups.
    void groupWindowAddsSavesAndReturnsThePair()
    {
        PersonGroups::addGroup(QStringLiteral("کارمندان"));
        PersonGroups::addSubGroup(1, QStringLiteral("رسمی"));
        PersonGroups::addSubGroup(1, QStringLiteral("قراردادی"));
        // The shared lists are loaded before the window opens, with one group in them. The count
        // of two at the end can therefore only come from a refresh after the new group was saved.
        SessionLookups::instance().openCodeTables();
        QCOMPARE(SessionLookups::instance().QP_group.rowCount(), 1);

        const auto seen = onModal(this, QStringLiteral("TPerson_Group_F"), [this](QWidget* w) {
            auto* window = qobject_cast<TPerson_Group_F*>(w);
            QVERIFY(window);
            QCOMPARE(w->windowTitle(), QStringLiteral("Person Group & Sub Group"));
            auto* groups = child<QTableView>(w, "DBG_QP_group");
            auto* subs = child<QTableView>(w, "DBG_QP_sub_group");
            // The window opens on the first group, whose two sub-groups were stored above.
            QCOMPARE(subs->model()->rowCount(), 2);

            // A new group: F5, type its name, F8.
            groups->setFocus();
            QTest::keyClick(groups, Qt::Key_F5);
            QCOMPARE(window->groupState(), TPerson_Group_F::EditState::Insert);
            // F5 is expected to add a row and open its cell editor with the focus, so the focus
            // widget is the place to type. If it were still the grid, the letters would not go
            // into the new name.
            QWidget* editor = QApplication::focusWidget();
            QVERIFY(editor && editor != groups);
            typeText(editor, QStringLiteral("بازنشستگان"));
            // The key goes to the grid while the editor is still open, so saving has to take over
            // the unfinished text first.
            QTest::keyClick(groups, Qt::Key_F8);
            QCOMPARE(window->groupState(), TPerson_Group_F::EditState::Browse);
            QCOMPARE(window->currentGroupCode(), 2);
            // Moving to the new group must reload the second grid; the two rows of the first group
            // may not stay visible.
            QCOMPARE(subs->model()->rowCount(), 0);

            // A sub-group of the new group gets the next code over all groups.
            subs->setFocus();
            QTest::keyClick(subs, Qt::Key_F5);
            typeText(QApplication::focusWidget(), QStringLiteral("ویژه"));
            QTest::keyClick(subs, Qt::Key_F8);
            // The first group already uses 1 and 2, and sub-group codes run on over all groups, so
            // this one gets 3 although it is the first in its group.
            QCOMPARE(window->currentSubGroupCode(), 3);

            // Cancel drops an added row.
            QTest::keyClick(subs, Qt::Key_F5);
            typeText(QApplication::focusWidget(), QStringLiteral("dropped"));
            QTest::keyClick(subs, Qt::Key_F9);
            QCOMPARE(subs->model()->rowCount(), 1);
            QCOMPARE(window->currentSubGroupCode(), 3);

            shoot(w, QStringLiteral("person-group.png"));
            // Enter in the group grid moves on; Enter in the sub-group grid closes.
            groups->setFocus();
            QTest::keyClick(groups, Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), subs);
            QTest::keyClick(subs, Qt::Key_Return);
        });
        OpenPersonGroupWindow();
        QVERIFY(*seen);
        // The pair is set when the window closes, from the rows that were current: the new group 2
        // and its sub-group 3.
        QCOMPARE(ChosenGroupCode, 2);
        QCOMPARE(ChosenSubGroupCode, 3);
        QCOMPARE(
            Db::scalar(QStringLiteral("SELECT name_group FROM person_group WHERE code_group = 2")).toString(),
            QStringLiteral("بازنشستگان"));
        // Two sub-groups stored at the start and one saved in the window; the cancelled one must
        // not have reached the table.
        QCOMPARE(Db::scalar(QStringLiteral("SELECT count(*) FROM person_sub_group")).toInt(), 3);
        QCOMPARE(
            Db::scalar(QStringLiteral("SELECT code_group FROM person_sub_group WHERE code_sub_group = 3"))
                .toInt(),
            2);
        // The shared drop-down lists see the new group and sub-group.
        QCOMPARE(SessionLookups::instance().QP_group.rowCount(), 2);
        QCOMPARE(SessionLookups::instance().QP_sub_group.rowCount(), 3);
    }

    void groupWindowReopensOnTheChosenPair()
    {
        PersonGroups::addGroup(QStringLiteral("g1"));
        PersonGroups::addGroup(QStringLiteral("g2"));
        PersonGroups::addSubGroup(1, QStringLiteral("s1"));
        PersonGroups::addSubGroup(2, QStringLiteral("s2"));
        PersonGroups::addSubGroup(2, QStringLiteral("s3"));
        // Group 2 owns sub-groups 2 and 3. Choosing the last row of each grid shows that both
        // positions are restored, since a window that simply opened on the first rows would report
        // 1 and 1.
        ChosenGroupCode = 2;
        ChosenSubGroupCode = 3;
        int shownGroup = 0;
        int shownSub = 0;
        const auto seen = onModal(this, QStringLiteral("TPerson_Group_F"), [&](QWidget* w) {
            auto* window = qobject_cast<TPerson_Group_F*>(w);
            shownGroup = window->currentGroupCode();
            shownSub = window->currentSubGroupCode();
            // Moving to the first group shows its sub-groups; Escape closes.
            auto* groups = child<QTableView>(w, "DBG_QP_group");
            groups->setFocus();
            QTest::keyClick(groups, Qt::Key_Up);
            QCOMPARE(child<QTableView>(w, "DBG_QP_sub_group")->model()->rowCount(), 1);
            // Escape closes the window but does not bring back the old pair: the rows current at
            // that moment are stored, so the globals change from 2 and 3 to 1 and 1.
            QTest::keyClick(groups, Qt::Key_Escape);
        });
        OpenPersonGroupWindow();
        QVERIFY(*seen);
        QCOMPARE(shownGroup, 2);
        QCOMPARE(shownSub, 3);
        QCOMPARE(ChosenGroupCode, 1);
        QCOMPARE(ChosenSubGroupCode, 1);
    }

    void groupWindowEditsAndDeletes()
    {
        PersonGroups::addGroup(QStringLiteral("g1"));
        PersonGroups::addGroup(QStringLiteral("g2"));
        PersonGroups::addSubGroup(1, QStringLiteral("s1"));
        // The window is shown directly and not through OpenPersonGroupWindow, so nothing blocks
        // and the test can work on it without a handler.
        TPerson_Group_F window;
        window.show();
        QApplication::setActiveWindow(&window);
        // The focus widget used below is reliable only in an active window, hence the wait.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto* groups = child<QTableView>(&window, "DBG_QP_group");
        groups->setFocus();
        QTest::keyClick(groups, Qt::Key_F7);
        QCOMPARE(window.groupState(), TPerson_Group_F::EditState::Edit);
        QWidget* editor = QApplication::focusWidget();
        QVERIFY(editor && editor != groups);
        // Selecting the old name first makes the typed text replace it, whether or not the editor
        // opens with its text selected.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        typeText(editor, QStringLiteral("renamed"));
        QTest::keyClick(groups, Qt::Key_F8);
        QCOMPARE(
            Db::scalar(QStringLiteral("SELECT name_group FROM person_group WHERE code_group = 1")).toString(),
            QStringLiteral("renamed"));
        // Del removes the current row at once, without a question.
        auto* subs = child<QTableView>(&window, "DBG_QP_sub_group");
        subs->setFocus();
        // F6 is the key that deletes. The count is read from the table, so the row must be gone
        // from the database and not just from the grid.
        QTest::keyClick(subs, Qt::Key_F6);
        QCOMPARE(Db::scalar(QStringLiteral("SELECT count(*) FROM person_sub_group")).toInt(), 0);
        QVERIFY(Prompt::shown().isEmpty());
        window.close();
    }

    // ---- pictures ---------------------------------------------------------

    void storeAndShowPictures()
    {
        QTemporaryDir dir;
        const QByteArray red = jpegBytes(40, 30, Qt::red);
        const QByteArray blue = jpegBytes(20, 50, Qt::blue);
        QFile first(dir.filePath(QStringLiteral("first.jpg")));
        QVERIFY(first.open(QIODevice::WriteOnly));
        // The file is accepted because a marker is found further in. The stored bytes are compared
        // later with the leading junk still in front, so skipping to the marker happens when the
        // picture is shown, not when it is stored.
        first.write(QByteArray("junk before") + red); // bytes before the marker
        first.close();
        QVERIFY(StorePersonImage(7, first.fileName()));

        QLabel box;
        box.show();
        QVERIFY(ShowPersonImage(&box, 7));
        QVERIFY(box.isVisible());
        QCOMPARE(box.pixmap().size(), QSize(40, 30));
        // The middle of the picture is sampled, and red only has to exceed 200 because JPEG does
        // not keep exact colours.
        QCOMPARE(box.pixmap().toImage().pixelColor(20, 15).red() > 200, true);

        QFile second(dir.filePath(QStringLiteral("second.jpg")));
        QVERIFY(second.open(QIODevice::WriteOnly));
        second.write(blue);
        second.close();
        // Storing again adds a row and does not overwrite the old one, so person 7 has two rows.
        // The different sizes, 40 by 30 and 20 by 50, tell which one is on display: it must be the
        // newer.
        QVERIFY(StorePersonImage(7, second.fileName()));
        QVERIFY(ShowPersonImage(&box, 7));
        QCOMPARE(box.pixmap().size(), QSize(20, 50));
        QCOMPARE(
            Db::scalar(QStringLiteral("SELECT count(*) FROM person_image WHERE code_person = 7")).toInt(), 2);
        QCOMPARE(Db::scalar(QStringLiteral("SELECT image_person FROM person_image WHERE code_person = 7 "
                                           "ORDER BY id LIMIT 1"))
                     .toByteArray(),
                 QByteArray("junk before") + red);
        QVERIFY(Prompt::shown().isEmpty());
    }

    void picturesThatCannotBeShown_data()
    {
        // A missing row or null data just means there is no picture, and the box is hidden without
        // a message. Data that is present but cannot be shown also hides the box and gives one
        // message.
        QTest::addColumn<int>("rows"); // 0: no row, 1: a row with `data`
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("nullData");
        QTest::addColumn<bool>("message");
        QTest::newRow("no row") << 0 << QByteArray() << false << false;
        QTest::newRow("null data") << 1 << QByteArray() << true << false;
        QTest::newRow("no marker") << 1 << QByteArray("GIF89a....") << false << true;
        // The marker stands at index 1, so the search succeeds and it is the decoding that fails.
        QTest::newRow("broken jpeg") << 1 << bytesOf({1, 255, 216, 0, 0, 0}) << false << true;
    }
    void picturesThatCannotBeShown()
    {
        QFETCH(int, rows);
        QFETCH(QByteArray, data);
        QFETCH(bool, nullData);
        QFETCH(bool, message);
        // An older, good picture must not be shown in place of the current one.
        StorePersonImageData(8, jpegBytes(10, 10, Qt::green));
        if (rows == 0)
            Db::exec(QStringLiteral("DELETE FROM person_image"));
        else if (nullData)
            Db::exec(QStringLiteral("INSERT INTO person_image (code_person, image_person) VALUES (8, NULL)"));
        else
            StorePersonImageData(8, data);
        // The box is made visible first, so the check below proves that the failed call hid it.
        QLabel box;
        box.show();
        QVERIFY(!ShowPersonImage(&box, 8));
        QVERIFY(!box.isVisible());
        QCOMPARE(Prompt::shown().size(), message ? 1 : 0);
    }

    void storingRefusesFilesWithoutAPicture()
    {
        QTemporaryDir dir;
        QFile text(dir.filePath(QStringLiteral("note.jpg")));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("not a picture");
        text.close();
        // The name ends in .jpg but the content has no marker, so the content decides. The missing
        // file is refused as well, and each refusal shows one message and stores nothing.
        QVERIFY(!StorePersonImage(9, text.fileName()));
        QVERIFY(!StorePersonImage(9, dir.filePath(QStringLiteral("missing.jpg"))));
        QCOMPARE(Prompt::shown().size(), 2);
        QCOMPARE(Db::scalar(QStringLiteral("SELECT count(*) FROM person_image")).toInt(), 0);
    }

    void pictureWindowShowsPersonAndKeepsPlacement()
    {
        test::person(21).name(QStringLiteral("زهرا احمدی")).store();
        StorePersonImageData(21, jpegBytes(64, 48, Qt::darkCyan));
        // The placement row is keyed by 1, the user code set in init, and not by the person in the
        // picture, who is 21. Height comes before width in this column list, while the QSize
        // compared below takes width first.
        Db::exec(QStringLiteral(
            "INSERT INTO person_image_setting (code_person, Form_Height, Form_Width, Form_Top, "
            "Form_Left) VALUES (1, 300, 250, 5, 6)"));
        ModuleRegistry::reset();
        RegisterPersonPickers();
        TPerson_Image_F* window = ShowPersonImageWindow(21);
        QVERIFY(window);
        QCOMPARE(child<QLabel>(window, "L_code_person")->text(), QStringLiteral("21"));
        QCOMPARE(child<QLabel>(window, "L_name_person")->text(), QStringLiteral("زهرا احمدی"));
        QVERIFY(window->pictureBox()->isVisible());
        QCOMPARE(window->pictureBox()->pixmap().size(), QSize(64, 48));
        QCOMPARE(window->size(), QSize(250, 300));
        // A second request brings the same window to the front.
        QCOMPARE(ShowPersonImageWindow(21), window);
        shoot(window, QStringLiteral("person-image.png"));
        // The new size is written when the window closes: the stored width changes from 250 to
        // 320.
        window->resize(320, 380);
        window->close();
        QCOMPARE(
            Db::scalar(QStringLiteral("SELECT Form_Width FROM person_image_setting WHERE code_person = 1"))
                .toInt(),
            320);
        // The window may leave the registry a little after close returns, once events have been
        // processed, so this is polled. The reset comes last to keep the registered pickers out of
        // later tests.
        QTRY_VERIFY(ModuleRegistry::openChild(QStringLiteral("TPerson_Image_F")) == nullptr);
        ModuleRegistry::reset();
    }
};

ZZ_REGISTER_TEST(TestGroupsImagesQuickSearch)
#include "TestGroupsImagesQuickSearch.moc"
