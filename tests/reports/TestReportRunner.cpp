/*
 * Runs whole reports, from template file to recorded output, and checks the messages shown and the
 * text of the PDF. init() resets the session, points it at a temporary folder and starts recording
 * before each test row; the tests then read the results from Prompt::shown() and
 * ReportOutput::records(). The two temporary folders live as long as the test object, so a test
 * that needs a template to be absent removes it first. A separate test swaps the share folder and
 * follows one shipped template through install, update and user edit.
 */
#include "ReportTestSupport.h"
#include "TestRegistry.h"

#include <Prompt.h>
#include <ReportRunner.h>
#include <SessionState.h>
#include <TemplateFiles.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace zz;

namespace {

// Creates the parent folders first, because opening a file for writing does not create them. A
// failed QVERIFY in a helper returns from the helper only: the test is marked as failed, but its
// next lines still run.
void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// The marker text keeps a file that cannot be opened apart from an empty one, and it shows up in
// the output of a failed comparison.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The names here must match the tags of the template written in runs(): the section DB_log, its
// field description and the text M_Tarikh. Fields, captions, numeric flags and the cells of a row
// belong together by position, so a second field would need an entry in all four.
ReportData logRows()
{
    ReportData data;
    ReportDataSet set;
    set.name = QStringLiteral("DB_log");
    set.fields = {QStringLiteral("description")};
    set.captions = set.fields;
    set.numeric = {false};
    set.rows = {{QStringLiteral("ویرایش قلم سند")}, {QStringLiteral("حذف عنوان سند")}};
    data.dataSets << set;
    data.texts.insert(QStringLiteral("M_Tarikh"), QStringLiteral("1403/02/01"));
    return data;
}

} // namespace

class TestReportRunner : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        QVERIFY(m_data.isValid() && m_out.isValid());
        // The reset comes before AppFolder is set, so that the folder chosen here is the one in
        // force during the test.
        resetSession();
        session().AppFolder = m_data.path() + QLatin1Char('/');
        Prompt::clearShown();
        ReportOutput::startRecording(m_out.path());
    }
    void cleanup() { ReportOutput::stopRecording(); }

    void runs_data()
    {
        QTest::addColumn<bool>("quiet");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("shownPath");
        QTest::addColumn<int>("recordedMode"); // 0: nothing recorded
        QTest::newRow("preview") << false << true << 2 << true << 2;
        QTest::newRow("print") << false << true << 1 << true << 1;
        QTest::newRow("design") << false << true << 3 << true << 3;
        QTest::newRow("other mode only loads") << false << true << 4 << true << 0;
        QTest::newRow("quiet preview") << true << true << 2 << false << 2;
        // A missing file is announced in the quiet run too: runs() expects the kNoFile message
        // whenever exists is false, whatever quiet says. Only the plain path message is dropped by
        // the quiet call.
        QTest::newRow("missing") << false << false << 2 << false << 0;
        QTest::newRow("quiet missing") << true << false << 2 << false << 0;
    }
    void runs()
    {
        QFETCH(bool, quiet);
        QFETCH(bool, exists);
        QFETCH(int, mode);
        QFETCH(bool, shownPath);
        QFETCH(int, recordedMode);
        const QString path = TemplateFiles::path(QStringLiteral("Test"), QStringLiteral("log"));
        // m_data is shared by all rows, so the template of the row before would still be there and
        // the "missing" rows would find it.
        QFile::remove(path);
        if (exists)
            writeFile(path, "<p>{{M_Tarikh}}</p>{{#DB_log}}<p>{{description}}</p>{{/DB_log}}");

        const bool ran =
            quiet ? RunReportFileQuietly(path, mode, logRows()) : RunReportFile(path, mode, logRows());
        // The result tells whether the file could be run, not whether anything was output: mode 4
        // returns true and records nothing.
        QCOMPARE(ran, exists);
        QStringList expected;
        if (!exists)
            expected << kNoFile + path;
        if (shownPath)
            expected << path;
        QCOMPARE(Prompt::shown(), expected);
        const QList<ReportOutput::Record> records = ReportOutput::records();
        QCOMPARE(records.size(), recordedMode == 0 ? 0 : 1);
        // With nothing recorded the list is empty, and first() below must not be called on it.
        if (recordedMode == 0)
            return;
        QCOMPARE(records.first().mode, recordedMode);
        // Design mode hands over the template itself, so its record is checked by path and not by
        // PDF text.
        if (recordedMode == 3) {
            QCOMPARE(records.first().designPath, path);
            return;
        }
        // Both row texts must be present, which shows that the section was repeated for each row,
        // and the date shows that a text outside the data sets was filled in.
        const QString text = test::pdfText(records.first().pdf);
        QVERIFY2(text.contains(QStringLiteral("ویرایش قلم سند")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("حذف عنوان سند")));
        QVERIFY(text.contains(QStringLiteral("1403/02/01")));
    }

    // The shipped default appears on first use; a user's edit is kept; an
    // untouched copy follows a newer shipped default.
    void shippedTemplates()
    {
        QTemporaryDir share;
        // The environment is shared by the whole process, so the former value is kept and put back
        // on the last line of this test.
        const QByteArray oldShare = qgetenv("ZZ_SHARE_DIR");
        qputenv("ZZ_SHARE_DIR", share.path().toUtf8());
        // The shipped folder mirrors module and name: "Mod" and "r" become templates/Mod/r.html
        // below the share folder.
        const QString shipped = share.filePath(QStringLiteral("templates/Mod/r.html"));
        const QString installed = TemplateFiles::path(QStringLiteral("Mod"), QStringLiteral("r"));
        const QString other = TemplateFiles::path(QStringLiteral("Mod"), QStringLiteral("none"));

        writeFile(shipped, "v1");
        QCOMPARE(TemplateFiles::shippedFor(installed), shipped);
        QVERIFY(TemplateFiles::ensureInstalled(installed));
        QCOMPARE(readFile(installed), QByteArray("v1"));

        writeFile(shipped, "v2"); // a newer program
        QVERIFY(TemplateFiles::ensureInstalled(installed));
        QCOMPARE(readFile(installed), QByteArray("v2"));

        // The copy last installed was v2, so other content means that the user changed it.
        // ensureInstalled() still returns true here: it reports that a usable file is in place,
        // not that it copied one.
        writeFile(installed, "edited by the user");
        writeFile(shipped, "v3");
        QVERIFY(TemplateFiles::ensureInstalled(installed));
        QCOMPARE(readFile(installed), QByteArray("edited by the user"));

        // A file that was there before the program kept a record is the user's.
        const QString early = TemplateFiles::path(QStringLiteral("Mod"), QStringLiteral("early"));
        writeFile(early, "mine");
        writeFile(share.filePath(QStringLiteral("templates/Mod/early.html")), "shipped");
        QVERIFY(TemplateFiles::ensureInstalled(early));
        QCOMPARE(readFile(early), QByteArray("mine"));

        // Nothing is shipped or installed under the name "none", so there is no file to offer and
        // the call fails. A path that TemplateFiles::path() did not build has no shipped
        // counterpart either.
        QVERIFY(!TemplateFiles::ensureInstalled(other));
        QVERIFY(TemplateFiles::shippedFor(m_out.filePath(QStringLiteral("x.html"))).isEmpty());
        qputenv("ZZ_SHARE_DIR", oldShare);
    }

    // The program's own default templates render with the data set names the
    // windows offer.
    void defaultTemplatesRender_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("dataSet");
        QTest::addColumn<QString>("field");
        QTest::newRow("activity log") << "Sup_Ins"
                                      << "log_users_table_event"
                                      << "DB_log_users_table_event"
                                      << "description";
        QTest::newRow("statistics") << "DynamicRep"
                                    << "amar"
                                    << "DB_All"
                                    << "name_mahal";
    }
    void defaultTemplatesRender()
    {
        QFETCH(QString, module);
        QFETCH(QString, name);
        QFETCH(QString, dataSet);
        QFETCH(QString, field);
        const QString path = TemplateFiles::path(module, name);
        // With the copy gone, the run below has to install the default by itself, which the check
        // for the file's existence then confirms.
        QFile::remove(path);
        ReportData data;
        ReportDataSet set;
        set.name = dataSet;
        set.fields = {field};
        set.captions = {field};
        set.numeric = {false};
        set.rows = {{QStringLiteral("ردیف آزمایشی")}};
        data.dataSets << set;
        QVERIFY(RunReportFileQuietly(path, kReportPreview, data));
        QVERIFY(QFile::exists(path));
        // value(0) yields an empty record when nothing was recorded, where first() would read past
        // an empty list.
        const QString text = test::pdfText(ReportOutput::records().value(0).pdf);
        // (a narrow column may wrap the words)
        QVERIFY2(test::squeezed(text).contains(QStringLiteral("ردیفآزمایشی")), qPrintable(text));
    }

private:
    QTemporaryDir m_data;
    QTemporaryDir m_out;
};

// The class has Q_OBJECT inside a .cpp file, so the moc output has to be included at the end,
// after the class is complete.
ZZ_REGISTER_TEST(TestReportRunner)
#include "TestReportRunner.moc"
