#include "TestDatabase.h"
#include "TestRegistry.h"
#include "WidgetDriver.h"

#include <ConnectDatabase.h>
#include <ConnectionFile.h>
#include <FileDialogs.h>
#include <LoginService.h>
#include <PasswordHash.h>
#include <Prompt.h>
#include <SessionState.h>
#include <Shell.h>
#include <TF_Config_Server.h>

#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

using namespace zz;

namespace {
using test::socketServer;
QString tcpServer()
{
    return QStringLiteral("127.0.0.1:") + QString::number(test::TestDatabase::target().port);
}
// Relies on nothing listening on port 1 of the local machine, so that a connection attempt fails
// without any server being involved.
const QString kUnreachable = QStringLiteral("127.0.0.1:1");
} // namespace

class TestConfigServer : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Name of the shared database and of the password role. Both are set once in initTestCase and
    // only read afterwards.
    QString m_database;
    QString m_role;
    // The single quote is deliberate test data: it has to survive the SQL literal in initTestCase,
    // the log-on itself and the connection file.
    QString m_password = QStringLiteral("Cl3rk'pass");

    // Looks a widget up by object name and type, at any depth below w. A miss ends the whole run
    // through qFatal, so callers may dereference the result without checking. The names must match
    // the form exactly, spelling included, as in "E_Sever_Name".
    template <typename T> T* child(QWidget& w, const char* name)
    {
        T* c = w.findChild<T*>(QLatin1String(name));
        if (!c)
            qFatal("no child %s", name);
        return c;
    }

    // QLineEdit::setText also works on read-only and disabled fields, so tests can fill the
    // database name without the double-click that a user needs.
    void setText(QWidget& w, const char* name, const QString& text)
    {
        child<QLineEdit>(w, name)->setText(text);
    }

private slots:
    // Runs once before the first test. The role is created through the connection that createFresh
    // leaves in Db::adoc(), and the table grant reaches only tables that exist at that moment, so
    // the database has to come first.
    void initTestCase()
    {
        m_database = test::TestDatabase::createFresh();
        // Roles belong to the whole server and not to one database, so the process id keeps runs
        // that overlap from asking for the same name.
        m_role = QStringLiteral("clerk_%1").arg(QCoreApplication::applicationPid());
        // A password login over the network, as a clerk on another workstation.
        Db::execScript(
            Db::adoc(),
            QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2';"
                           "GRANT ALL ON SCHEMA public TO %1;"
                           "GRANT ALL ON ALL TABLES IN SCHEMA public TO %1;")
                .arg(m_role, QString(m_password).replace(QLatin1Char('\''), QStringLiteral("''"))));
    }
    // Runs before each test and each data row. AppFolder must be set before ConnectionFile::path()
    // is used, because the connection file lives in Config below that folder. Removing the file
    // lets a test take its later existence as proof that the window saved it.
    void init()
    {
        resetSession();
        session().AppFolder = m_dir.path() + QLatin1Char('/');
        QDir(m_dir.path()).mkpath(QStringLiteral("Config"));
        QFile::remove(ConnectionFile::path());
        Prompt::startScript();
        Shell::startRecording();
    }
    void cleanup()
    {
        FileDialogs::stopScript();
        Shell::stopRecording();
    }
    // The tests leave extra tables, accounts and changed passwords behind, so the run ends by
    // creating a fresh database again.
    void cleanupTestCase() { test::TestDatabase::createFresh(); }

    // inet_client_addr() is NULL for a Unix-domain socket, so a non-null value proves that the
    // log-on really went over TCP. The role check proves that the given user was used and not the
    // operating-system account.
    void passwordLoginOverTheNetwork()
    {
        QVERIFY(ConnectDatabase(tcpServer(), false, m_role, m_database, m_password));
        QCOMPARE(Db::scalar(QStringLiteral("SELECT current_user")).toString(), m_role);
        QCOMPARE(Db::scalar(QStringLiteral("SELECT inet_client_addr() IS NOT NULL")).toBool(), true);
    }

    // A role with data rights only (no CREATE anywhere) works on a schema that
    // is up to date: the migrations are checked, not attempted.
    void dataRightsRoleConnectsToAnUpToDateSchema()
    {
        const QString reader = QStringLiteral("reader_%1").arg(QCoreApplication::applicationPid());
        QVERIFY(ConnectDatabase(socketServer(), true, QString(), m_database, QString()));
        Db::execScript(Db::adoc(),
                       QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD 'r3ader';"
                                      "GRANT USAGE ON SCHEMA public TO %1;"
                                      "GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public "
                                      "TO %1;"
                                      "GRANT USAGE ON ALL SEQUENCES IN SCHEMA public TO %1;")
                           .arg(reader));
        // Results are kept in variables and checked only after the role is dropped. A failing
        // QVERIFY returns from the test at once and would leave the role on the server.
        const bool connected =
            ConnectDatabase(tcpServer(), false, reader, m_database, QStringLiteral("r3ader"));
        const QString user = Db::scalar(QStringLiteral("SELECT current_user")).toString();
        // Goes back to the operating-system log-on, since the reader has no right to drop roles.
        QVERIFY(ConnectDatabase(socketServer(), true, QString(), m_database, QString()));
        // DROP OWNED comes first because it also revokes the grants made above. PostgreSQL refuses
        // to drop a role that still holds privileges in a database.
        Db::execScript(Db::adoc(), QStringLiteral("DROP OWNED BY %1; DROP ROLE %1").arg(reader));
        QVERIFY(connected);
        QCOMPARE(user, reader);
    }

    // A failed password log-on reaches the caller as a DbError carrying the server's text, with no
    // message shown and no connection left open. The operating-system log-on in the next test
    // fails differently: it returns false and shows a fixed message.
    void wrongPasswordRaisesTheServersError()
    {
        try {
            ConnectDatabase(tcpServer(), false, m_role, m_database, QStringLiteral("wrong"));
            QFAIL("the connection opened with a wrong password");
        } catch (const DbError& e) {
            QVERIFY2(e.text().contains(QStringLiteral("password")), qPrintable(e.text()));
        }
        QVERIFY(!Db::isOpen());
        QVERIFY(Prompt::shown().isEmpty());
    }

    void operatingSystemLogonFailureShowsItsMessage()
    {
        QVERIFY(!ConnectDatabase(kUnreachable, true, QString(), m_database, QString()));
        QCOMPARE(Prompt::shown(), QStringList{QStringLiteral(" Please Attache The DataBase On Server ")});
    }

    // With the operating-system log-on chosen, a user name and password passed along must not get
    // in the way. Both values here are made up, and the connection still has to open on the
    // requested database.
    void operatingSystemLogonOnTheSocket()
    {
        QVERIFY(ConnectDatabase(socketServer(), true, QStringLiteral("ignored"), m_database,
                                QStringLiteral("x")));
        QCOMPARE(Db::scalar(QStringLiteral("SELECT current_database()")).toString(), m_database);
    }

    // The session asks for a password log-on, yet the window must open with the operating-system
    // log-on chosen. The user name is filled in all the same, inside a disabled box. The database
    // name is locked against accidental edits until it is double-clicked.
    void windowStartsFromTheSession()
    {
        session().ServerName = QStringLiteral("db.example");
        session().WindowsLogon = false;
        session().SqlUserName = QStringLiteral("u");
        session().SqlPassword = QStringLiteral("p");
        session().LanName = QStringLiteral("lan");
        session().DatabaseName = QStringLiteral("Other");
        TF_Config_Server w;
        QCOMPARE(w.windowTitle(), QStringLiteral("Config DataBase Server"));
        QCOMPARE(child<QLineEdit>(w, "E_Sever_Name")->text(), QStringLiteral("db.example"));
        QCOMPARE(child<QLineEdit>(w, "E_User_Name")->text(), QStringLiteral("u"));
        QCOMPARE(child<QLineEdit>(w, "E_Password")->echoMode(), QLineEdit::Password);
        QVERIFY(w.windowsLogonChosen()); // never taken from the file
        QVERIFY(!child<QGroupBox>(w, "GroupBox_User_Pass")->isEnabled());
        auto* database = child<QLineEdit>(w, "E_DataBase_Name");
        QVERIFY(database->isReadOnly());
        QTest::mouseDClick(database, Qt::LeftButton);
        QVERIFY(!database->isReadOnly());
    }

    // Switching to the password log-on keeps the user name taken from the session. Switching back
    // empties both fields, so no credentials stay behind in the disabled box.
    void logonChoiceEnablesAndClearsTheUserBox()
    {
        session().SqlUserName = QStringLiteral("u");
        session().SqlPassword = QStringLiteral("p");
        TF_Config_Server w;
        w.show();
        child<QRadioButton>(w, "RB_Sql_Server_Authentication")->click();
        QVERIFY(child<QGroupBox>(w, "GroupBox_User_Pass")->isEnabled());
        QCOMPARE(child<QLineEdit>(w, "E_User_Name")->text(), QStringLiteral("u"));
        child<QRadioButton>(w, "RB_Windows_Authentication")->click();
        QVERIFY(!child<QGroupBox>(w, "GroupBox_User_Pass")->isEnabled());
        QVERIFY(child<QLineEdit>(w, "E_User_Name")->text().isEmpty());
        QVERIFY(child<QLineEdit>(w, "E_Password")->text().isEmpty());
    }

    // Two texts are expected in this order: ConnectDatabase shows the first when the
    // operating-system log-on fails, as tested above, and TestConnection adds its own. No answer
    // is queued, because a failed test must not reach the question about saving.
    void failedTestShowsBothMessages()
    {
        TF_Config_Server w;
        w.show();
        setText(w, "E_Sever_Name", kUnreachable);
        w.TestConnection();
        QCOMPARE(Prompt::shown(), (QStringList{QStringLiteral(" Please Attache The DataBase On Server "),
                                               QStringLiteral(" اتصال ناموفق دوباره سعي كنيد ")}));
        QVERIFY(!QFile::exists(ConnectionFile::path()));
    }

    void successfulTestSavesOnYes()
    {
        // A different user name in the session shows that the typed one replaces it in the file.
        session().SqlUserName = QStringLiteral("kept");
        TF_Config_Server w;
        child<QRadioButton>(w, "RB_Sql_Server_Authentication")->click();
        setText(w, "E_Sever_Name", QStringLiteral("  ") + tcpServer() + QStringLiteral(" "));
        setText(w, "E_User_Name", m_role);
        setText(w, "E_Password", m_password);
        setText(w, "E_Lan_Name", QStringLiteral(" fileserver "));
        setText(w, "E_DataBase_Name", m_database);
        // The single Yes answers the question whether to save the settings that were just tested.
        Prompt::queueAnswers({true});
        w.TestConnection();
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QFile f(ConnectionFile::path());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        // "0" is the stored form of a password log-on; the reading side turns it back into false.
        QCOMPARE(lines.mid(0, 3), (QStringList{tcpServer(), QStringLiteral("0"), m_role}));
        // The password line must not hold the plain text, while the session keeps the usable
        // password.
        QVERIFY(lines.at(3) != m_password);
        QCOMPARE(lines.at(4), QStringLiteral("fileserver"));
        QCOMPARE(lines.at(5), m_database);
        QCOMPARE(session().SqlPassword, m_password);
        QCOMPARE(session().WindowsLogon, false);
    }

    void successfulTestKeepsFileOnNo()
    {
        TF_Config_Server w;
        setText(w, "E_Sever_Name", socketServer());
        setText(w, "E_DataBase_Name", m_database);
        Prompt::queueAnswers({false});
        w.TestConnection();
        QVERIFY(!QFile::exists(ConnectionFile::path()));
        QVERIFY(Db::isOpen()); // stays open on the tested settings
        // Rejected is 0, which is also the result of a dialog that was never closed, so this only
        // shows that No did not accept the window.
        QCOMPARE(w.result(), int(QDialog::Rejected));
    }

    // Answers the password window of a script run, or cancels it.
    std::shared_ptr<bool> answerScriptPassword(QWidget* scope, const QString& user, const QString& password,
                                               bool ok = true)
    {
        // The lambda copies its captures because it runs later, after this function has returned
        // and its arguments are gone.
        return test::onModal(scope, QStringLiteral("TF_Script_Password"), [=](QWidget* d) {
            auto* userEdit = d->findChild<QLineEdit*>(QStringLiteral("E_User_Name"));
            // A read-only user name is left as the window set it; only an editable one is filled
            // with the given user.
            if (!userEdit->isReadOnly())
                userEdit->setText(user);
            d->findChild<QLineEdit*>(QStringLiteral("E_Password"))->setText(password);
            QTest::mouseClick(
                d->findChild<QPushButton*>(ok ? QStringLiteral("BB_Ok") : QStringLiteral("BB_Cancel")),
                Qt::LeftButton);
        });
    }

    static QString writeScript(const QTemporaryDir& dir, const QString& name, const QByteArray& text)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(text);
        return path;
    }

    // Walks through a full run, a script that fails halfway, a server that cannot be reached and a
    // refusal. The order of steps is: first question, file dialog, question naming the file,
    // password window, then the script. Each run takes its own queued answers, so they are queued
    // again every time.
    void scriptRunsAsOneTransaction()
    {
        QTemporaryDir scripts;
        const QString good =
            writeScript(scripts, QStringLiteral("good.sql"),
                        "CREATE TABLE t_script(x int);\nINSERT INTO t_script VALUES (1), (2);\n");
        // The first statement is valid and the second fails, so the table t_half would remain if
        // the statements were committed one by one.
        const QString bad =
            writeScript(scripts, QStringLiteral("bad.sql"),
                        "CREATE TABLE t_half(x int);\nINSERT INTO no_such_table VALUES (1);\n");
        // Gives the account used below as "a" a known password, so that the password window can be
        // answered.
        QVERIFY(SetUserPassword(1, QStringLiteral("admin-pass")));

        TF_Config_Server w;
        setText(w, "E_Sever_Name", socketServer());
        setText(w, "E_DataBase_Name", m_database);
        // The message for a failed connection further down takes the database name from the
        // session.
        session().DatabaseName = m_database;

        // The question names the file; an administrator login of the program
        // authorises an operating-system log-on.
        Prompt::clearShown();
        Prompt::queueAnswers({true, true});
        FileDialogs::queueAnswers({good});
        auto seen = answerScriptPassword(&w, QStringLiteral("a"), QStringLiteral("admin-pass"));
        w.RunScriptFromFile();
        QVERIFY(*seen);
        QCOMPARE(Prompt::shown().at(1), ScriptConfirmationText(good, m_database));
        QCOMPARE(FileDialogs::askedCaptions().last(), QStringLiteral("انتخاب فایل اسکریپت برای اجرا"));
        QVERIFY(Prompt::shown().at(1).contains(good));
        QCOMPARE(Prompt::lastShown(), QStringLiteral(". پايان اجراي اسكريپت "));
        // The rows 1 and 2 add up to 3, which shows that both statements ran and were committed.
        QCOMPARE(Db::scalar(QStringLiteral("SELECT sum(x) FROM t_script")).toInt(), 3);

        Prompt::queueAnswers({true, true});
        FileDialogs::queueAnswers({bad});
        answerScriptPassword(&w, QStringLiteral("a"), QStringLiteral("admin-pass"));
        QVERIFY_THROWS_EXCEPTION(DbError, w.RunScriptFromFile());
        // to_regclass gives NULL for a missing table instead of raising an error. That the query
        // runs at all also shows that the failed transaction was ended, since PostgreSQL refuses
        // further statements until then.
        QCOMPARE(Db::scalar(QStringLiteral("SELECT to_regclass('t_half') IS NULL")).toBool(), true);

        // Cannot connect: the message names the session's database.
        setText(w, "E_Sever_Name", kUnreachable);
        Prompt::clearShown();
        Prompt::queueAnswers({true, true});
        FileDialogs::queueAnswers({good});
        answerScriptPassword(&w, QStringLiteral("a"), QStringLiteral("admin-pass"));
        w.RunScriptFromFile();
        QCOMPARE(Prompt::lastShown(), QStringLiteral(" Error To Connect To DataBase ") + m_database);

        // No on the question: no file is asked for.
        Prompt::queueAnswers({false});
        FileDialogs::queueAnswers({});
        // The captions of the earlier runs are still in the list, so the count before and after is
        // compared instead of expecting an empty list.
        const int asked = FileDialogs::askedCaptions().size();
        w.RunScriptFromFile();
        QCOMPARE(FileDialogs::askedCaptions().size(), asked);
    }

    // Without the right login the script does not run: No on the question
    // naming the file, a cancelled password window, a wrong password, an
    // account that is not an administrator.
    void scriptNeedsConfirmationAndAnAdministrator_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::newRow("file not confirmed") << false << true << "a"
                                            << "admin-pass" << QString();
        QTest::newRow("password window cancelled") << true << false << "a"
                                                   << "admin-pass" << QString();
        QTest::newRow("wrong password") << true << true << "a"
                                        << "guess" << NotAdministratorText();
        QTest::newRow("not an administrator") << true << true << "clerk"
                                              << "clerk-pass" << NotAdministratorText();
    }
    void scriptNeedsConfirmationAndAnAdministrator()
    {
        QFETCH(bool, confirm);
        QFETCH(bool, ok);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, message);
        QVERIFY(ConnectDatabase(socketServer(), true, QString(), m_database, QString()));
        QVERIFY(SetUserPassword(1, QStringLiteral("admin-pass")));
        // The test runs once per data row on the same database, so the clerk left by the previous
        // row is removed before it is inserted again.
        Db::exec(QStringLiteral("DELETE FROM users WHERE username = 'clerk'"));
        // The account is stored with a hashed password and ab_admin 0. Its log-on is therefore
        // correct, and only the missing administrator flag can cause the refusal.
        Db::exec(QStringLiteral(
                     "INSERT INTO users (code_person, username, password, ab_admin) VALUES (?, ?, ?, 0)"),
                 {990, QStringLiteral("clerk"), PasswordHash::hash(QStringLiteral("clerk-pass"))});
        QTemporaryDir scripts;
        const QString path =
            writeScript(scripts, QStringLiteral("drop.sql"), "CREATE TABLE t_refused(x int);");

        TF_Config_Server w;
        setText(w, "E_Sever_Name", socketServer());
        setText(w, "E_DataBase_Name", m_database);
        Prompt::clearShown();
        // The first answer lets the file dialog open; the second is the one that varies by row.
        Prompt::queueAnswers({true, confirm});
        FileDialogs::queueAnswers({path});
        auto seen = answerScriptPassword(&w, user, password, ok);
        w.RunScriptFromFile();
        // The password window may appear only after the file was confirmed: seen stays false in
        // the first row and is true in the other three.
        QCOMPARE(*seen, confirm);
        QCOMPARE(Prompt::shown().at(1), ScriptConfirmationText(path, m_database));
        if (!message.isEmpty())
            QCOMPARE(Prompt::lastShown(), message);
        else
            QCOMPARE(Prompt::shown().size(), 2);
        // A refusal must leave a connection open, which the next query also needs in order to look
        // for the table.
        QVERIFY(Db::isOpen());
        QCOMPARE(Db::scalar(QStringLiteral("SELECT to_regclass('t_refused') IS NULL")).toBool(), true);
    }

    // With a password log-on the script connects with the password typed for
    // it, not with the one the window was opened with.
    void scriptWithAPasswordLogonUsesThePasswordTypedForIt()
    {
        QTemporaryDir scripts;
        const QString path =
            writeScript(scripts, QStringLiteral("clerk.sql"), "CREATE TABLE t_by_clerk(x int);");
        TF_Config_Server w;
        setText(w, "E_Sever_Name", tcpServer());
        child<QRadioButton>(w, "RB_Sql_Server_Authentication")->click();
        setText(w, "E_User_Name", m_role);
        setText(w, "E_Password", m_password);
        setText(w, "E_DataBase_Name", m_database);

        Prompt::queueAnswers({true, true});
        FileDialogs::queueAnswers({path});
        // The form holds the right password and only the password window gets a wrong one. An
        // error here proves that the typed password is the one used.
        answerScriptPassword(&w, QString(), QStringLiteral("not the password"));
        QVERIFY_THROWS_EXCEPTION(DbError, w.RunScriptFromFile());

        // A failed password log-on leaves no connection open, so one is opened to check that the
        // table was not created.
        QVERIFY(ConnectDatabase(socketServer(), true, QString(), m_database, QString()));
        QCOMPARE(Db::scalar(QStringLiteral("SELECT to_regclass('t_by_clerk') IS NULL")).toBool(), true);

        Prompt::queueAnswers({true, true});
        FileDialogs::queueAnswers({path});
        answerScriptPassword(&w, QString(), m_password);
        w.RunScriptFromFile();
        QCOMPARE(Prompt::lastShown(), QStringLiteral(". پايان اجراي اسكريپت "));
        // The connection now belongs to the clerk, so the script ran with the clerk's rights.
        // Creating the table works because initTestCase granted all rights on the schema.
        QCOMPARE(Db::scalar(QStringLiteral("SELECT current_user")).toString(), m_role);
        QCOMPARE(Db::scalar(QStringLiteral("SELECT to_regclass('t_by_clerk') IS NULL")).toBool(), false);
        // Returns to the operating-system log-on, so that what follows does not run under the
        // clerk's role.
        QVERIFY(ConnectDatabase(socketServer(), true, QString(), m_database, QString()));
    }

    // One question is answered with Yes and three texts are shown in all. The last one leaves
    // creating and restoring the database to the operator.
    void createDatabaseOnlyExplains()
    {
        TF_Config_Server w;
        Prompt::queueAnswers({true});
        w.CreateDatabase();
        QCOMPARE(Prompt::shown().size(), 3);
        QCOMPARE(
            Prompt::shown().last(),
            QStringLiteral(" Please Create Database [....] in SQL Server and then restore [..._Backup]"));
    }

    // The typed name loses its blanks and gets a UNC prefix: " fileserver " becomes \\fileserver,
    // written with doubled backslashes in the literal. Shell records the folder for the comparison
    // because init() started the recording.
    void lanTestOpensTheServersShares()
    {
        TF_Config_Server w;
        setText(w, "E_Lan_Name", QStringLiteral(" fileserver "));
        QTest::mouseClick(child<QPushButton>(w, "B_Lan_Test"), Qt::LeftButton);
        QCOMPARE(Shell::openedFolders(), QStringList{QStringLiteral("\\\\fileserver")});
    }
};

ZZ_REGISTER_TEST(TestConfigServer)
#include "TestConfigServer.moc"
