/*
 * Drives the login window, the change-password window and the functions behind them against a real
 * database, then checks the messages shown, the session fields and the rows in the tables.
 * Session, prompts, shell recorder and clock are global state, so init() sets them up again before
 * each test and the tests rely on that starting point. Some tests call functions such as CheckUser
 * directly; others fill the real widgets by name and click them. A modal window blocks the call
 * that opens it, so its handler is given to onModal first, and answers to questions are queued
 * before the step that asks them.
 */
#include "TestDatabase.h"
#include "TestRegistry.h"
#include "WidgetDriver.h"

#include <AppSettings.h>
#include <Clock.h>
#include <LoginService.h>
#include <PasswordHash.h>
#include <Prompt.h>
#include <SessionState.h>
#include <Shell.h>
#include <TF_Change_Password.h>
#include <TPassword_F.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include <sodium.h>

using namespace zz;

namespace {

using zz::test::child;
using zz::test::onModal;
using zz::test::socketServer;

// Fills and confirms the change-password window.
void answerChangePassword(QWidget* w, const QString& first, const QString& second)
{
    // The widgets are looked up by name, and the confirm button is spelled BB_Ok here but BB_OK in
    // the login window. Both texts go in untrimmed, so callers can pass outer blanks to test how
    // the window treats them.
    child<QLineEdit>(w, "E_Password")->setText(first);
    child<QLineEdit>(w, "E_Password_Reenter")->setText(second);
    QTest::mouseClick(child<QPushButton>(w, "BB_Ok"), Qt::LeftButton);
}

// Counts logins and logouts alike, because the query does not look at the login column. A result
// of 0 therefore proves that neither kind was written, while a test that expects 1 must not have
// written a logout row before.
int loginRows()
{
    return Db::scalar(QStringLiteral("SELECT count(*) FROM log_users_login")).toInt();
}

// NULL and the empty string both come back as an empty text here. Tests that must tell them apart
// ask for "password IS NULL" in SQL instead.
QString storedPassword(int code)
{
    return Db::scalar(QStringLiteral("SELECT password FROM users WHERE code_person = ?"), {code}).toString();
}

// Inserts straight into the table, past the input guard and the length rule. That is how a test
// can own an account whose password is too short to be accepted. Code 1 belongs to the default
// account, so the tests number their own accounts from 2.
void addUser(int code, const QString& name, const QString& password, bool admin = false)
{
    Db::exec(
        QStringLiteral("INSERT INTO users (code_person, username, password, ab_admin) VALUES (?, ?, ?, ?)"),
        {code, name, PasswordHash::hash(password), admin ? 1 : 0});
}

// The UPDATE has no WHERE, so it changes the rows that are there and does nothing on an empty
// table. It relies on the settings row that a fresh database brings along.
void setComplexity(bool on)
{
    Db::exec(QStringLiteral("UPDATE main_setting SET complexity_password = ?"), {on ? 1 : 0});
}

// Several expected values hang on this moment: the second 9 picks "first_logo_ (9).jpg" in
// pictureChoice, and the date reads 1402/12/15 in loginLogRow. It has no milliseconds, so it
// compares equal to a time stamp stored to the second.
const QDateTime kNow(QDate(2024, 3, 5), QTime(14, 5, 9));

// Everything Qt's own logging prints while a test runs.
QStringList g_logged;
// Drops the message type and context, since a secret must not appear at any level. While this
// handler is installed, messages are collected here and not passed on to the one before it.
void recordMessage(QtMsgType, const QMessageLogContext&, const QString& text)
{
    g_logged << text;
}

} // namespace

// Qt Test runs each private slot as a test, apart from init(), cleanup() and the slots ending in
// _data. A _data slot fills the table for the test of the same name; it runs before init(), so it
// must not use the session or the database. init() and cleanup() then run around each row, which
// gives each row its own start.
class TestLogin : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Renewed by init() for each test and each data row, and handed on through the session's
    // DatabaseName.
    QString m_database;

    // Types into the login window and clicks Ok.
    void tryLogin(TPassword_F& w, const QString& user, const QString& password)
    {
        child<QLineEdit>(&w, "E_User_Name")->setText(user);
        child<QLineEdit>(&w, "E_Password")->setText(password);
        // The click is delivered before mouseClick returns, so the login attempt is over and its
        // results can be checked on the next line. setText replaces the whole content, so a second
        // attempt in the same window needs no clearing.
        QTest::mouseClick(child<QPushButton>(&w, "BB_OK"), Qt::LeftButton);
    }

private slots:
    void init()
    {
        m_database = test::TestDatabase::createFresh();
        // The reset has to come before the assignments below, which fill in what the login needs
        // for this test.
        resetSession();
        SessionState& s = session();
        // AppFolder ends in a slash and SystemFolder does not. Paths are joined to match, as in
        // app + "wallpaper/..." but sys + "/wallpaper/...", so changing one ending here breaks the
        // expected paths in pictureChoice.
        s.AppFolder = m_dir.path() + QStringLiteral("/app/");
        s.SystemFolder = m_dir.path() + QStringLiteral("/system");
        QDir().mkpath(s.AppFolder + QStringLiteral("Config"));
        // m_dir lives as long as the test object, so a setting saved by one test would still be
        // there for the next. Left in place, the default password "Start123" from
        // defaultPasswordFollowsTheSetting would make later logins with "a" fail.
        QFile::remove(AppSettings::filePath());
        s.ServerName = socketServer();
        // With this flag on, a failed connection ends in messages and a false result; with it off,
        // the server's error is thrown. unreachableServer checks both.
        s.WindowsLogon = true;
        s.DatabaseName = m_database;
        Prompt::startScript();
        Shell::startRecording();
        Clock::setFixed(kNow);
    }
    // Qt Test calls this after a failed test too, so the recorder and the fixed clock do not carry
    // over into whatever runs next.
    void cleanup()
    {
        Shell::stopRecording();
        Clock::reset();
    }

    // ---- the input guard ------------------------------------------------------

    void guard_data()
    {
        // The rows fix the rule: quotes, round brackets, blanks and tabs are refused, and so are
        // "html" and "script" in any letter case, even inside a longer word. Empty text passes, so
        // the guard does not stand in for a check that something was typed.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("refused");
        QTest::newRow("plain") << "ali" << false;
        QTest::newRow("digits and signs") << "user_1.x@y-z" << false;
        QTest::newRow("persian") << QStringLiteral("کاربر۱") << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("single quote") << "o'neil" << true;
        QTest::newRow("quote alone") << "'" << true;
        QTest::newRow("double quote") << "a\"b" << true;
        QTest::newRow("open bracket") << "f(x" << true;
        QTest::newRow("close bracket") << "x)" << true;
        QTest::newRow("html lower") << "html" << true;
        QTest::newRow("HTML upper") << "HTML" << true;
        QTest::newRow("html mixed inside") << "myHtMlPage" << true;
        QTest::newRow("script inside a word") << "javascripted" << true;
        QTest::newRow("SCRIPT") << "SCRIPT" << true;
        QTest::newRow("scrip is not script") << "scrip" << false;
        QTest::newRow("inner blank") << "ab cd" << true;
        QTest::newRow("inner tab") << "ab\tcd" << true;
        QTest::newRow("outer blanks") << "  ab  " << true; // callers trim first
    }
    void guard()
    {
        QFETCH(QString, text);
        QFETCH(bool, refused);
        QCOMPARE(IsForbiddenInput(text), refused);
    }

    // Each row puts the refused text in one field and a plain "a" in the other, and the rows cover
    // both fields. As "a" is both name and password of the default account, the harmless field
    // gives no reason for a refusal, and a window that guarded just one field would fail some
    // rows.
    void windowRefusesGuardedInput_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::newRow("quote in name") << "a'--"
                                       << "a";
        QTest::newRow("quote in password") << "a"
                                           << "x' or '1'='1";
        QTest::newRow("brackets") << "a"
                                  << "(a)";
        QTest::newRow("HTML any case") << "HtMl"
                                       << "a";
        QTest::newRow("script inside a word") << "a"
                                              << "nonscripted";
        QTest::newRow("inner blank") << "a b"
                                     << "a";
        QTest::newRow("double quote") << "a"
                                      << "\"a\"";
    }
    void windowRefusesGuardedInput()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        TPassword_F w;
        w.show();
        tryLogin(w, user, password);
        QCOMPARE(Prompt::shown(), QStringList{LoginTexts::ForbiddenInput});
        // The comparison above follows the constant wherever it goes. This one spells the wording
        // out, so a change to the constant shows up here.
        QCOMPARE(Prompt::shown().first(),
                 QStringLiteral(".  شما قصد هک کردن سیستم را دارید و به پلیس فتا اطلاع داده شد  "));
        QVERIFY(w.isVisible());
        QVERIFY(!w.loggedIn());
        QVERIFY(!session().LoggedIn);
        QCOMPARE(loginRows(), 0);
        // The guard stops before the accounts are touched: the default account
        // has not been given its password yet.
        QVERIFY(
            Db::scalar(QStringLiteral("SELECT password IS NULL FROM users WHERE code_person = 1")).toBool());
    }

    // "  a " and " a  " both become "a", the default account's name and password. Without
    // trimming, the blanks would reach the guard, which refuses them, as the "outer blanks" row of
    // guard_data shows.
    void outerBlanksAreTrimmedAway()
    {
        TPassword_F w;
        w.show();
        tryLogin(w, QStringLiteral("  a "), QStringLiteral(" a  "));
        QVERIFY2(Prompt::shown().isEmpty(), qPrintable(Prompt::shown().join(QLatin1Char('|'))));
        QVERIFY(w.loggedIn());
        QVERIFY(!w.isVisible());
    }

    // ---- logging in ---------------------------------------------------------

    void defaultAccountLogsInAndWritesItsRow()
    {
        bool result = false;
        QObject scope;
        // RunLogin does not return until the window is gone, so the typing has to be arranged
        // before the call. *seen turns true once the handler has run, which proves the result came
        // from this window and not from a path that skipped it.
        const auto seen = onModal(&scope, QStringLiteral("TPassword_F"), [](QWidget* w) {
            child<QLineEdit>(w, "E_User_Name")->setText(QStringLiteral("a"));
            child<QLineEdit>(w, "E_Password")->setText(QStringLiteral("a"));
            QTest::mouseClick(child<QPushButton>(w, "BB_OK"), Qt::LeftButton);
        });
        result = RunLogin();
        QVERIFY(*seen);
        QVERIFY(result);
        const SessionState& s = session();
        QVERIFY(s.LoggedIn);
        QCOMPARE(s.UserName, QStringLiteral("a"));
        QCOMPARE(s.UserCode, 1);
        QVERIFY(s.IsAdmin);

        // The account got a hash of the default password, nothing reversible.
        const QString stored = storedPassword(1);
        QVERIFY2(stored.startsWith(QStringLiteral("$argon2id$")), qPrintable(stored));
        QVERIFY(PasswordHash::verify(stored, QStringLiteral("a")));

        QSqlQuery row = Db::exec(QStringLiteral("SELECT code_person, stime, login, sys_name, sys_ip "
                                                "FROM log_users_login"));
        QVERIFY(row.next());
        QCOMPARE(row.value(0).toInt(), 1);
        QCOMPARE(row.value(1).toDateTime(), kNow);
        QCOMPARE(row.value(2).toInt(), 1);
        // These two columns hold fixed texts equal to their own names, not details of the
        // workstation.
        QCOMPARE(row.value(3).toString(), QStringLiteral("sys_name"));
        QCOMPARE(row.value(4).toString(), QStringLiteral("sys_ip"));
        // One successful click leaves exactly one row. The logout further down adds a second one,
        // with login = 0 and the same person code.
        QVERIFY(!row.next());

        // The logout row at the program's end.
        QVERIFY(WriteLogoutLog());
        QCOMPARE(Db::scalar(QStringLiteral("SELECT count(*) FROM log_users_login WHERE login = 0 AND "
                                           "code_person = 1"))
                     .toInt(),
                 1);
    }

    void defaultPasswordFollowsTheSetting()
    {
        // Must be saved before the first CheckUser call. The default account starts with a NULL
        // password, and the first attempt that gets past the guard stores a hash of whatever the
        // setting says then. A refused attempt does this too, so "Start123" is already in place
        // after the next line.
        AppSettings::set(AppSettings::DefaultPassword, QStringLiteral("Start123"));
        QVERIFY(!CheckUser(QStringLiteral("a"), QStringLiteral("a")));
        // The refusal names the default account and the setting's password.
        QCOMPARE(Prompt::shown().size(), 1);
        QVERIFY(Prompt::lastShown().contains(QStringLiteral("«a»")));
        QVERIFY(Prompt::lastShown().contains(QStringLiteral("«Start123»")));
        QCOMPARE(Prompt::lastShown(), DefaultCredentialsMessage());
        QVERIFY(CheckUser(QStringLiteral("a"), QStringLiteral("Start123")));
        // Once set, the hash stays: a later change of the setting does not reset it.
        AppSettings::set(AppSettings::DefaultPassword, QStringLiteral("Other999"));
        QVERIFY(CheckUser(QStringLiteral("a"), QStringLiteral("Start123")));
        QVERIFY(!CheckUser(QStringLiteral("a"), QStringLiteral("Other999")));
    }

    void onlyTheDefaultAccountGetsTheDefaultPassword()
    {
        Db::exec(QStringLiteral("INSERT INTO users (code_person, username, password, ab_admin) VALUES "
                                "(2, 'nopass', NULL, 0), (3, 'blank', '', 0)"));
        // The return value counts the accounts that were given a password. Of the three without
        // one, only the default account with code 1 qualifies; NULL and '' on the others stay as
        // they are.
        QCOMPARE(ApplyDefaultPassword(), 1);
        QVERIFY(!CheckUser(QStringLiteral("nopass"), QStringLiteral("a")));
        QVERIFY(!CheckUser(QStringLiteral("blank"), QStringLiteral("a")));
        // An empty stored password does not match an empty typed one. PasswordHash::verify returns
        // false for an empty hash, so such an account cannot log in until it gets a real password.
        QVERIFY(!CheckUser(QStringLiteral("blank"), QString()));
        QVERIFY(
            Db::scalar(QStringLiteral("SELECT password IS NULL FROM users WHERE code_person = 2")).toBool());
        // Account 1 has its hash by now, so a repeated call finds nothing to do and cannot
        // overwrite a password.
        QCOMPARE(ApplyDefaultPassword(), 0);
    }

    void wrongPasswordStaysAndNamesNoSecret()
    {
        TPassword_F w;
        w.show();
        tryLogin(w, QStringLiteral("a"), QStringLiteral("Wr0ngSecret"));
        QCOMPARE(Prompt::shown(), QStringList{DefaultCredentialsMessage()});
        // The equality above would still hold if DefaultCredentialsMessage() itself began to carry
        // the typed text or a hash. These two checks do not depend on that function.
        QVERIFY(!Prompt::lastShown().contains(QStringLiteral("Wr0ngSecret")));
        QVERIFY(!Prompt::lastShown().contains(QStringLiteral("$argon2")));
        QVERIFY(w.isVisible());
        QVERIFY(!session().LoggedIn);
        QCOMPARE(loginRows(), 0);
    }

    void userNameIgnoresLetterCase()
    {
        QVERIFY(CheckUser(QStringLiteral("A"), QStringLiteral("a")));
        // The session takes the name as it is stored, "a", not as it was typed, "A".
        QCOMPARE(session().UserName, QStringLiteral("a"));
        QVERIFY(!CheckUser(QStringLiteral("a"), QStringLiteral("A"))); // the password does not
    }

    // A Persian name typed with the Arabic keyboard's letters or with Persian
    // digits finds the account it names.
    void userNameIgnoresArabicLettersAndPersianDigits_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::newRow("arabic yeh and kaf typed") << QStringLiteral("کاربری۲") << QStringLiteral("كاربري2");
        QTest::newRow("persian digits typed") << QStringLiteral("user2") << QStringLiteral("user۲");
        // Here the stored name has the Arabic letters and the typed one the Persian letters.
        // Folding just the typed text would pass the first row and fail this one, so both sides
        // have to be brought to the same form.
        QTest::newRow("arabic letters stored") << QStringLiteral("كاربري") << QStringLiteral("کاربری");
    }
    void userNameIgnoresArabicLettersAndPersianDigits()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        addUser(2, stored, QStringLiteral("Secret#22"));
        QVERIFY(CheckUser(typed, QStringLiteral("Secret#22")));
        QCOMPARE(session().UserCode, 2);
    }

    // The names "dup" and "Dup" count as the same, so the password has to decide between accounts
    // 2 and 3. With "Shared#1" on both there are two matches and the login is refused; with
    // "Other#22" on the second, "Shared#1" matches account 2 alone and "Other#22" account 3 alone.
    // No match is refused as well.
    void exactlyOneMatchingAccount_data()
    {
        QTest::addColumn<QString>("secondPassword");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<int>("code");
        QTest::newRow("same name and password") << "Shared#1"
                                                << "Shared#1" << false << 0;
        QTest::newRow("same name, first password") << "Other#22"
                                                   << "Shared#1" << true << 2;
        QTest::newRow("same name, second password") << "Other#22"
                                                    << "Other#22" << true << 3;
        QTest::newRow("same name, neither") << "Other#22"
                                            << "Nobody#3" << false << 0;
    }
    void exactlyOneMatchingAccount()
    {
        QFETCH(QString, secondPassword);
        QFETCH(QString, typed);
        QFETCH(bool, loggedIn);
        QFETCH(int, code);
        addUser(2, QStringLiteral("dup"), QStringLiteral("Shared#1"));
        addUser(3, QStringLiteral("Dup"), secondPassword);
        QCOMPARE(CheckUser(QStringLiteral("dup"), typed), loggedIn);
        QCOMPARE(session().LoggedIn, loggedIn);
        // The code is 0 unless exactly one account matched, so a refused attempt leaves no person
        // code behind from either candidate.
        QCOMPARE(FoundUserCode(), code);
        if (loggedIn) {
            QCOMPARE(session().UserCode, code);
            QVERIFY(Prompt::shown().isEmpty());
        } else {
            // Two matches give the same message as none, so the user is not told that a double
            // account is the reason.
            QCOMPARE(Prompt::shown(), QStringList{DefaultCredentialsMessage()});
        }
    }

    void twoAccountsWithTheSameNameAndPasswordBlockTheWindow()
    {
        // Hashes are salted, so these two accounts hold different texts in the password column
        // although the password is the same. The clash comes to light only by verifying the typed
        // password against both, not by comparing stored values.
        addUser(2, QStringLiteral("twin"), QStringLiteral("Twin#pass"));
        addUser(3, QStringLiteral("twin"), QStringLiteral("Twin#pass"));
        TPassword_F w;
        w.show();
        tryLogin(w, QStringLiteral("twin"), QStringLiteral("Twin#pass"));
        QVERIFY(w.isVisible());
        QVERIFY(!w.loggedIn());
        QCOMPARE(loginRows(), 0);
    }

    // With the rule on, 7 characters are refused and 8 are accepted; with it off, even one is
    // enough. Length is counted in whole characters: the last row has four, which make 8 UTF-16
    // units and 16 UTF-8 bytes, and is refused. Counting by QString::size() would let it through.
    void complexityRule_data()
    {
        QTest::addColumn<bool>("rule");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("rule off, one character") << false << "x" << true;
        QTest::newRow("rule on, 7 characters") << true << "abcd123" << false;
        QTest::newRow("rule on, 8 characters") << true << "abcd1234" << true;
        QTest::newRow("rule on, 8 persian letters") << true << QStringLiteral("رمزعبورم") << true;
        // Four characters outside the basic plane are eight UTF-16 units.
        QTest::newRow("rule on, 4 wide characters") << true << QStringLiteral("😀😀😀😀") << false;
    }
    void complexityRule()
    {
        QFETCH(bool, rule);
        QFETCH(QString, password);
        QFETCH(bool, accepted);
        setComplexity(rule);
        QCOMPARE(CheckPasswordComplexity(password), accepted);
        QCOMPARE(Prompt::shown(), accepted ? QStringList() : QStringList{LoginTexts::ShortPassword});
        if (!accepted)
            QCOMPARE(Prompt::lastShown(), QStringLiteral(" رمز عبور باید بیش از 8 کاراکتر باشد "));
    }

    void complexityNeedsExactlyOneSettingsRow_data()
    {
        QTest::addColumn<int>("rows");
        QTest::newRow("none") << 0;
        QTest::newRow("two") << 2;
    }
    void complexityNeedsExactlyOneSettingsRow()
    {
        QFETCH(int, rows);
        // The new rows have complexity_password = 0 and the password is 20 characters long, so the
        // length rule has no reason to refuse. What is left is the number of rows: the function
        // needs exactly one and gives the same message for none as for two.
        Db::exec(QStringLiteral("DELETE FROM main_setting"));
        for (int i = 0; i < rows; ++i)
            Db::exec(
                QStringLiteral("INSERT INTO main_setting (code_person, complexity_password) VALUES (?, 0)"),
                {i + 1});
        QVERIFY(!CheckPasswordComplexity(QStringLiteral("long enough password")));
        QCOMPARE(Prompt::shown(), QStringList{QStringLiteral("table settinga more than one record")});
    }

    // The length rule holds at login as well as when a password is changed. Account 2 types its
    // correct password, "abc1234", and is still turned away for having 7 characters; account 3
    // gets in with 8. Turning the rule on therefore shuts out users whose existing password is too
    // short.
    void shortPasswordIsRefusedAtLogin()
    {
        setComplexity(true);
        addUser(2, QStringLiteral("seven"), QStringLiteral("abc1234"));
        addUser(3, QStringLiteral("eight"), QStringLiteral("abcd1234"));
        TPassword_F w;
        w.show();
        QApplication::setActiveWindow(&w);
        tryLogin(w, QStringLiteral("seven"), QStringLiteral("abc1234"));
        QCOMPARE(Prompt::shown(), QStringList{LoginTexts::ShortPassword});
        QVERIFY(!session().LoggedIn);
        QVERIFY(w.isVisible());
        QCOMPARE(loginRows(), 0);
        // Clears the refusal from the first attempt, so the empty list below speaks for the second
        // attempt alone.
        Prompt::clearShown();
        tryLogin(w, QStringLiteral("eight"), QStringLiteral("abcd1234"));
        QVERIFY(Prompt::shown().isEmpty());
        QVERIFY(w.loggedIn());
        QCOMPARE(session().UserCode, 3);
        QCOMPARE(loginRows(), 1);
    }

    // ---- leaving the window ---------------------------------------------------

    void leavingWithoutLoginWritesNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Exit") << "BB_Exit";
        QTest::newRow("Esc") << "Esc";
        QTest::newRow("menu Exit") << "MN_Exit";
        QTest::newRow("Find Target") << "MN_FindTarget";
    }
    void leavingWithoutLoginWritesNothing()
    {
        QFETCH(QString, how);
        QObject scope;
        const auto seen = onModal(&scope, QStringLiteral("TPassword_F"), [how](QWidget* w) {
            // A failed attempt first: it must not count as a login either.
            child<QLineEdit>(w, "E_User_Name")->setText(QStringLiteral("a"));
            child<QLineEdit>(w, "E_Password")->setText(QStringLiteral("wrong"));
            QTest::mouseClick(child<QPushButton>(w, "BB_OK"), Qt::LeftButton);
            // "BB_Exit" is a button and "Esc" a key press; any other text is taken as the name of
            // a menu action. A further menu way out therefore needs just one more row in the data
            // table.
            if (how == QLatin1String("BB_Exit"))
                QTest::mouseClick(child<QPushButton>(w, "BB_Exit"), Qt::LeftButton);
            else if (how == QLatin1String("Esc"))
                QTest::keyClick(w, Qt::Key_Escape);
            else
                child<QAction>(w, how.toLatin1().constData())->trigger();
        });
        QVERIFY(!RunLogin());
        QVERIFY(*seen);
        QVERIFY(!session().LoggedIn);
        // Without a login there is no person to log out: the function returns false and writes
        // nothing, so the log holds no logout without its login.
        QVERIFY(!WriteLogoutLog());
        QCOMPARE(loginRows(), 0);
        // "Find Target" leaves the window without a login and opens the program's folder. The call
        // is read back from the recorder that init() started.
        if (how == QLatin1String("MN_FindTarget"))
            QCOMPARE(Shell::openedFolders(), QStringList{session().AppFolder});
    }

    void closingAfterAPasswordChangeIsNoLogin()
    {
        // Proving the password to change it does not log the user in.
        QObject scope;
        const auto seen = onModal(&scope, QStringLiteral("TPassword_F"), [&scope](QWidget* w) {
            child<QLineEdit>(w, "E_User_Name")->setText(QStringLiteral("a"));
            child<QLineEdit>(w, "E_Password")->setText(QStringLiteral("a"));
            // This runs inside the login window's own event loop. The handler for the second
            // window has to be in place, and the answer to the question queued, before the menu
            // action is triggered, because the trigger returns only after the change window is
            // done. scope belongs to the test function and outlives both windows.
            onModal(&scope, QStringLiteral("TF_Change_Password"), [](QWidget* c) {
                answerChangePassword(c, QStringLiteral("NewPass1"), QStringLiteral("NewPass1"));
            });
            Prompt::queueAnswers({true});
            child<QAction>(w, "MN_NewPassword")->trigger();
            w->close();
        });
        QVERIFY(!RunLogin());
        QVERIFY(*seen);
        QVERIFY(!session().LoggedIn);
        QCOMPARE(loginRows(), 0);
        // The change itself was saved; it is just the login that did not happen.
        QVERIFY(PasswordHash::verify(storedPassword(1), QStringLiteral("NewPass1")));
    }

    // ---- changing the password from the login window ----------------------------

    void changePassword()
    {
        TPassword_F w;
        w.show();
        child<QLineEdit>(&w, "E_User_Name")->setText(QStringLiteral(" a "));
        child<QLineEdit>(&w, "E_Password")->setText(QStringLiteral("a"));
        QObject scope;
        const auto seen = onModal(&scope, QStringLiteral("TF_Change_Password"), [](QWidget* c) {
            // The two texts differ in their outer blanks and still count as equal, since both are
            // trimmed before they are compared. The stored hash is that of "Fresh#42", without the
            // blanks.
            answerChangePassword(c, QStringLiteral(" Fresh#42 "), QStringLiteral("Fresh#42"));
        });
        Prompt::queueAnswers({true});
        w.MN_NewPasswordClick();
        QVERIFY(*seen);
        // The order matters: the question comes first, and the success message only after the
        // change. The login window stays open afterwards and no log row is written, so the user
        // still has to log in with the new password.
        QCOMPARE(Prompt::shown(), (QStringList{QStringLiteral(" Change Password  ؟ "),
                                               QStringLiteral(" Change password was successfully ")}));
        QVERIFY(PasswordHash::verify(storedPassword(1), QStringLiteral("Fresh#42")));
        QVERIFY(!CheckUser(QStringLiteral("a"), QStringLiteral("a")));
        QVERIFY(w.isVisible());
        QCOMPARE(loginRows(), 0);
    }

    void changePasswordStopsOnNoOrWrongPassword()
    {
        TPassword_F w;
        child<QLineEdit>(&w, "E_User_Name")->setText(QStringLiteral("a"));
        child<QLineEdit>(&w, "E_Password")->setText(QStringLiteral("wrong"));
        QObject scope;
        // One handler stays armed through both attempts, so the check on *seen at the end shows
        // that the change window opened in neither.
        const auto seen = onModal(&scope, QStringLiteral("TF_Change_Password"), [](QWidget* c) {
            answerChangePassword(c, QStringLiteral("Never#1"), QStringLiteral("Never#1"));
        });
        Prompt::queueAnswers({false});
        w.MN_NewPasswordClick();
        // A "no" ends it at once. The password is wrong as well, yet no message about it appears,
        // so it was not checked before the answer.
        QCOMPARE(Prompt::shown(), QStringList{QStringLiteral(" Change Password  ؟ ")});
        Prompt::queueAnswers({true});
        w.MN_NewPasswordClick();
        QCOMPARE(Prompt::lastShown(), DefaultCredentialsMessage());
        QVERIFY(!*seen);
        // The refused attempt gave the default account its hash of "a", and "Never#1" did not get
        // in.
        QVERIFY(PasswordHash::verify(storedPassword(1), QStringLiteral("a")));
    }

    void changePasswordKeepsTheLengthRule()
    {
        setComplexity(true);
        // The current password has 11 characters and passes the rule, so the refusal can come only
        // from the new one, "short7!", with 7.
        addUser(2, QStringLiteral("clerk"), QStringLiteral("Longer#pass"));
        TPassword_F w;
        child<QLineEdit>(&w, "E_User_Name")->setText(QStringLiteral("clerk"));
        child<QLineEdit>(&w, "E_Password")->setText(QStringLiteral("Longer#pass"));
        QObject scope;
        onModal(&scope, QStringLiteral("TF_Change_Password"), [](QWidget* c) {
            answerChangePassword(c, QStringLiteral("short7!"), QStringLiteral("short7!"));
        });
        Prompt::queueAnswers({true});
        w.MN_NewPasswordClick();
        QCOMPARE(Prompt::lastShown(), LoginTexts::ShortPassword);
        QVERIFY(PasswordHash::verify(storedPassword(2), QStringLiteral("Longer#pass")));
    }

    void changeWindowAsksAgain_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("message");
        QTest::newRow("different") << "abc"
                                   << "abd"
                                   << " Please Enter Password Again  ";
        // After trimming, "" and "  " are equal, so comparing the two fields is not enough: an
        // empty password has to be refused separately, with the same message.
        QTest::newRow("both empty") << ""
                                    << "  "
                                    << " Please Enter Password Again  ";
        // The two texts match, but the inner blank fails the input guard. A new password goes
        // through the same guard as the login, otherwise a user could set one that the login
        // window then refuses.
        QTest::newRow("guarded text") << "my pass"
                                      << "my pass"
                                      << ".  شما قصد هک کردن سیستم را دارید و به پلیس فتا اطلاع داده شد  ";
    }
    void changeWindowAsksAgain()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, message);
        // Shown with show() and not run modally, so the test can look at the window between a
        // refused and an accepted answer.
        TF_Change_Password c;
        c.show();
        QCOMPARE(c.windowTitle(), QStringLiteral("Change Password"));
        QCOMPARE(child<QLineEdit>(&c, "E_Password")->echoMode(), QLineEdit::Password);
        QCOMPARE(child<QLineEdit>(&c, "E_Password_Reenter")->echoMode(), QLineEdit::Password);
        answerChangePassword(&c, first, second);
        QCOMPARE(Prompt::shown(), QStringList{message});
        QVERIFY(c.isVisible());
        QVERIFY(!c.passwordAccepted());
        // Both fields are emptied after a refusal, so the user types both again and a hidden
        // typing error in the first does not stay.
        QVERIFY(child<QLineEdit>(&c, "E_Password")->text().isEmpty());
        QVERIFY(child<QLineEdit>(&c, "E_Password_Reenter")->text().isEmpty());
        // Then the same text twice is taken.
        answerChangePassword(&c, QStringLiteral("Good#123"), QStringLiteral("Good#123 "));
        QVERIFY(c.passwordAccepted());
        QCOMPARE(c.newPassword(), QStringLiteral("Good#123"));
        QVERIFY(!c.isVisible());
    }

    void changeWindowEnterKeys()
    {
        TF_Change_Password c;
        c.show();
        QApplication::setActiveWindow(&c);
        // A widget reports focus only while its window is the active one. Without this wait the
        // hasFocus() check below could fail although the Enter key worked.
        QVERIFY(QTest::qWaitForWindowActive(&c));
        auto* first = child<QLineEdit>(&c, "E_Password");
        auto* second = child<QLineEdit>(&c, "E_Password_Reenter");
        first->setFocus();
        QTest::keyClicks(first, QStringLiteral("Same#111"));
        QTest::keyClick(first, Qt::Key_Return);
        QVERIFY(second->hasFocus());
        QTest::keyClicks(second, QStringLiteral("Same#111"));
        QTest::keyClick(second, Qt::Key_Return);
        QVERIFY(c.passwordAccepted());
        QCOMPARE(c.newPassword(), QStringLiteral("Same#111"));
    }

    // ---- the window itself ------------------------------------------------------

    void windowLooksAsItShould()
    {
        // Not shown on purpose of need: size, texts and picture are complete once the constructor
        // returns.
        TPassword_F w;
        QCOMPARE(w.windowTitle(), QStringLiteral("Enter User Name & Password"));
        QVERIFY(w.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(w.size(), QSize(750, 450));
        auto* version = child<QLabel>(&w, "L_Version");
        QCOMPARE(version->text(), QStringLiteral("1400/07/06"));
        QCOMPARE(version->toolTip(), QStringLiteral("Version"));
        QCOMPARE(version->layoutDirection(), Qt::LeftToRight);
        QCOMPARE(child<QGroupBox>(&w, "GB_Login")->title(), QStringLiteral(" [ Login ] "));
        auto* user = child<QLineEdit>(&w, "E_User_Name");
        QCOMPARE(user->toolTip(), QStringLiteral("User Name"));
        QCOMPARE(user->placeholderText(), QStringLiteral("نام کاربری"));
        auto* password = child<QLineEdit>(&w, "E_Password");
        QCOMPARE(password->toolTip(), QStringLiteral("Password"));
        QCOMPARE(password->placeholderText(), QStringLiteral("رمز عبور"));
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        QCOMPARE(child<QPushButton>(&w, "BB_OK")->text(), QStringLiteral("Ok"));
        QCOMPARE(child<QPushButton>(&w, "BB_Exit")->text(), QStringLiteral("Exit"));
        auto* image = child<QLabel>(&w, "Password_Image");
        QCOMPARE(image->geometry(), QRect(0, 0, 750, 450));
        QCOMPARE(image->pixmap().size(), QSize(750, 450));
    }

    // Captions are compared to the letter, double blanks as in "Find  Target" included. An empty
    // key sequence means the item must have no shortcut, so a key added by accident fails its row.
    void popupMenu_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QKeySequence>("shortcut");
        QTest::newRow("help") << "MN_Help"
                              << "Help" << QKeySequence(Qt::Key_F1);
        QTest::newRow("find") << "MN_FindTarget"
                              << "Find  Target" << QKeySequence();
        QTest::newRow("new password") << "MN_NewPassword"
                                      << "New  Password" << QKeySequence();
        QTest::newRow("config") << "MN_DataBaseConfig"
                                << "DataBase  Config" << QKeySequence();
        QTest::newRow("access") << "MN_AccessPath"
                                << "Access DataBase Path" << QKeySequence();
        QTest::newRow("wallpaper") << "MN_WallPaperPath"
                                   << "Wall Paper  Path" << QKeySequence();
        QTest::newRow("network") << "MN_Network"
                                 << "Network" << QKeySequence();
        QTest::newRow("language") << "MN_Language"
                                  << "Language" << QKeySequence();
        QTest::newRow("mouse") << "MN_Mouse"
                               << "Mouse" << QKeySequence();
        QTest::newRow("printer") << "MN_Printer"
                                 << "Printer" << QKeySequence();
        QTest::newRow("exit") << "MN_Exit"
                              << "Exit" << QKeySequence(Qt::Key_Escape);
    }
    void popupMenu()
    {
        QFETCH(QString, item);
        QFETCH(QString, caption);
        QFETCH(QKeySequence, shortcut);
        TPassword_F w;
        auto* menu = child<QMenu>(&w, "PM_Password");
        QAction* action = child<QAction>(&w, item.toLatin1().constData());
        // Finding the action as a child of the window does not prove the user can reach it; it
        // also has to be in the popup menu.
        QVERIFY(menu->actions().contains(action));
        QCOMPARE(action->text(), caption);
        QCOMPARE(action->shortcut(), shortcut);
        // Items without an action of their own leave the window as it is.
        if (item == QLatin1String("MN_AccessPath") || item == QLatin1String("MN_Printer")) {
            // A window that was never shown is not visible anyway, so it must be shown before the
            // check that it stays open means anything.
            w.show();
            action->trigger();
            QVERIFY(w.isVisible());
            QVERIFY(Prompt::shown().isEmpty());
        }
    }

    void helpKey()
    {
        TPassword_F w;
        w.show();
        QApplication::setActiveWindow(&w);
        // The shortcut works only in the active window, so the key is held back until the window
        // is active.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTest::keyClick(&w, Qt::Key_F1);
        QCOMPARE(Prompt::shown(), QStringList{QStringLiteral("Help")});
    }

    void databaseConfigAsksFirst()
    {
        TPassword_F w;
        w.show();
        QObject scope;
        // The handler closes the configuration window as soon as it appears. It stays armed after
        // the "no", so the same flag first proves the window did not open and then, after the
        // "yes", that it did.
        auto seen = onModal(&scope, QStringLiteral("TF_Config_Server"), [](QWidget* c) { c->close(); });
        Prompt::queueAnswers({false});
        child<QAction>(&w, "MN_DataBaseConfig")->trigger();
        QCOMPARE(Prompt::shown(), QStringList{QStringLiteral(" Change Database Server Config ? ")});
        QVERIFY(!*seen);
        Prompt::queueAnswers({true});
        child<QAction>(&w, "MN_DataBaseConfig")->trigger();
        QVERIFY(*seen);
        QVERIFY(w.isVisible());
    }

    void enterKeys()
    {
        TPassword_F w;
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto* user = child<QLineEdit>(&w, "E_User_Name");
        auto* password = child<QLineEdit>(&w, "E_Password");
        user->setFocus();
        QTest::keyClicks(user, QStringLiteral("   "));
        QTest::keyClick(user, Qt::Key_Return);
        QVERIFY(user->hasFocus()); // a blank name goes nowhere
        // The three blanks are still in the field. Without clearing them the name would read "
        // a", and the exact comparison further down would fail.
        user->clear();
        QTest::keyClicks(user, QStringLiteral("a"));
        QTest::keyClick(user, Qt::Key_Return);
        QVERIFY(password->hasFocus());
        QCOMPARE(user->text(), QStringLiteral("a")); // the key was consumed
        QTest::keyClicks(password, QStringLiteral("a"));
        QTest::keyClick(password, Qt::Key_Return);
        QVERIFY(w.loggedIn());
        QCOMPARE(loginRows(), 1);
    }

    void enterInPasswordNeedsAName()
    {
        TPassword_F w;
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto* password = child<QLineEdit>(&w, "E_Password");
        password->setFocus();
        QTest::keyClicks(password, QStringLiteral("a"));
        QTest::keyClick(password, Qt::Key_Return);
        // Enter with an empty name does nothing at all: no message and no login attempt, even
        // though the password is the default account's.
        QVERIFY(Prompt::shown().isEmpty());
        QVERIFY(!w.loggedIn());
    }

    void clickOnTheLoginBoxTurnsOnDebugMode()
    {
        TPassword_F w;
        w.show();
        auto* box = child<QGroupBox>(&w, "GB_Login");
        QVERIFY(!session().SqlDebugMode);
        QTest::mouseClick(box, Qt::RightButton, {}, QPoint(6, box->height() - 6)); // the popup menu's button
        QVERIFY(!session().SqlDebugMode);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() - 6));
        QVERIFY(session().SqlDebugMode);
        QCOMPARE(box->title(), QStringLiteral("[ debuge_sql_text ] "));
        // A click in the edits is no click on the box.
        session().SqlDebugMode = false;
        // Qt passes a mouse press that a child ignores on to its parent, so a click in an edit
        // could in principle reach the box. This makes sure that placing the cursor does not
        // switch the debug mode on.
        QTest::mouseClick(child<QLineEdit>(&w, "E_User_Name"), Qt::LeftButton);
        QVERIFY(!session().SqlDebugMode);
    }

    void pictureChoice()
    {
        const QString app = session().AppFolder;
        const QString sys = session().SystemFolder;
        // Three steps, each with the system folder before the program folder: the single logo,
        // number 0, then the number passed in, here 37. The number is an argument, so this part
        // does not depend on the clock.
        QCOMPARE(TPassword_F::pictureCandidates(sys, app, 37),
                 (QStringList{sys + QStringLiteral("/wallpaper/Image/first_logo.jpg"),
                              app + QStringLiteral("wallpaper/Image/first_logo.jpg"),
                              sys + QStringLiteral("/wallpaper/First_Logo/first_logo_ (0).jpg"),
                              app + QStringLiteral("wallpaper/First_Logo/first_logo_ (0).jpg"),
                              sys + QStringLiteral("/wallpaper/First_Logo/first_logo_ (37).jpg"),
                              app + QStringLiteral("wallpaper/First_Logo/first_logo_ (37).jpg")}));

        // No file: the built-in picture.
        {
            // The picture is chosen while the window is built, so each change of files needs a new
            // window. An empty pictureFile() stands for the built-in picture.
            TPassword_F w;
            QVERIFY(w.pictureFile().isEmpty());
        }
        // The image is just 40 by 24, so the 750 by 450 pixmap checked further down proves that
        // the picture is scaled. QVERIFY in here leaves the lambda only: a failed save marks the
        // test as failed, but the lines after the call still run.
        auto write = [](const QString& file, const QColor& colour) {
            QDir().mkpath(QFileInfo(file).absolutePath());
            QImage image(40, 24, QImage::Format_RGB32);
            image.fill(colour);
            QVERIFY(image.save(file, "JPG"));
        };
        // The program's folder spells it "Wallpaper"; a later step wins, the
        // second of the clock picks the numbered file, the system folder wins
        // within a step.
        const QString logo = app + QStringLiteral("Wallpaper/Image/first_logo.jpg");
        write(logo, Qt::red);
        {
            TPassword_F w;
            // The candidates say "wallpaper" while the file lies under "Wallpaper". The result has
            // to carry the spelling on the disk.
            QCOMPARE(w.pictureFile(), logo);
        }
        const QString zero = app + QStringLiteral("Wallpaper/First_Logo/first_logo_ (0).jpg");
        write(zero, Qt::green);
        {
            TPassword_F w;
            QCOMPARE(w.pictureFile(), zero);
        }
        const QString nine = app + QStringLiteral("Wallpaper/First_Logo/first_logo_ (9).jpg");
        write(nine, Qt::blue);
        {
            TPassword_F w; // the clock says 14:05:09
            QCOMPARE(w.pictureFile(), nine);
            QCOMPARE(child<QLabel>(&w, "Password_Image")->pixmap().size(), QSize(750, 450));
        }
        const QString systemNine = sys + QStringLiteral("/wallpaper/First_Logo/first_logo_ (9).jpg");
        write(systemNine, Qt::yellow);
        {
            TPassword_F w;
            QCOMPARE(w.pictureFile(), systemNine);
        }
        // The clock now says 14:05:10, and there is no picture numbered 10 in either folder. The
        // choice falls back one step to number 0, even though both files numbered 9 still exist.
        Clock::setFixed(kNow.addSecs(1));
        {
            TPassword_F w;
            QCOMPARE(w.pictureFile(), zero);
        }
    }

    // ---- the server -------------------------------------------------------------

    void unreachableServer()
    {
        // Port 1 on this machine, where the test counts on no server answering. init() left
        // WindowsLogon on, so the failure is reported in two messages and CheckUser returns false.
        session().ServerName = QStringLiteral("127.0.0.1:1");
        QVERIFY(!CheckUser(QStringLiteral("a"), QStringLiteral("a")));
        QCOMPARE(Prompt::shown(),
                 (QStringList{QStringLiteral(" Please Attache The DataBase On Server "),
                              QStringLiteral("   اشكال در وصل شدن به سرور پايگاه  داده Zuzuduzar    ")}));
        QVERIFY(!session().LoggedIn);
        // A server log-in with a user name raises the server's error instead.
        session().WindowsLogon = false;
        session().SqlUserName = QStringLiteral("nobody");
        session().SqlPassword = QStringLiteral("nothing");
        QVERIFY_THROWS_EXCEPTION(DbError, CheckUser(QStringLiteral("a"), QStringLiteral("a")));
    }

    // ---- the log row ----------------------------------------------------------

    void loginLogRow()
    {
        // The arguments land in code_person and login. 42 is not an account the test creates, and
        // the row is written all the same.
        QVERIFY(WriteLoginLog(42, 0));
        QSqlQuery row = Db::exec(QStringLiteral("SELECT code_person, stime, login FROM log_users_login"));
        QVERIFY(row.next());
        QCOMPARE(row.value(0).toInt(), 42);
        QCOMPARE(row.value(2).toInt(), 0);
        // A time stamp, to the second, whatever the workstation's formats.
        QCOMPARE(row.value(1).toDateTime(), kNow);
        QVERIFY(Prompt::shown().isEmpty());
        // Users read it in the Solar Hijri calendar.
        QSqlQuery shown = Db::exec(QStringLiteral("SELECT sdate, time_of_day FROM log_users_login_view"));
        QVERIFY(shown.next());
        // 1 Esfand 1402 was 20 February 2024, so 5 March, 14 days later, is day 15 of month 12.
        QCOMPARE(shown.value(0).toString(), QStringLiteral("1402/12/15"));
        QCOMPARE(shown.value(1).toString(), QStringLiteral("14:05:09"));
    }

    void loginLogFailure()
    {
        // A rule that turns the row away leaves nothing written: the message says so.
        Db::execScript(Db::adoc(),
                       QStringLiteral("CREATE RULE no_rows AS ON INSERT TO log_users_login DO INSTEAD "
                                      "NOTHING"));
        // With DO INSTEAD NOTHING the INSERT raises no error; it just affects no row. Catching
        // database errors would miss this, so the function has to look at whether a row was really
        // written.
        QVERIFY(!WriteLoginLog(1, 1));
        QCOMPARE(Prompt::shown(), QStringList{QStringLiteral("wrong insert log_users_login table ")});
    }

    // ---- hashes -------------------------------------------------------------------

    void hashes()
    {
        const QString one = PasswordHash::hash(QStringLiteral("same"));
        const QString two = PasswordHash::hash(QStringLiteral("same"));
        QVERIFY(one != two); // salted
        QVERIFY(one.startsWith(QStringLiteral("$argon2id$")));
        QVERIFY(PasswordHash::verify(one, QStringLiteral("same")));
        QVERIFY(PasswordHash::verify(two, QStringLiteral("same")));
        QVERIFY(!PasswordHash::verify(one, QStringLiteral("Same")));
        QVERIFY(!PasswordHash::verify(one, QString()));
        QVERIFY(!PasswordHash::needsRehash(one));
        // An empty stored value matches nothing, not even an empty password. Accounts with a blank
        // password column depend on this to stay closed.
        QVERIFY(!PasswordHash::verify(QString(), QString()));
        QVERIFY(!PasswordHash::verify(QStringLiteral("same"), QStringLiteral("same"))); // text is no hash
        const QString persian = PasswordHash::hash(QStringLiteral("گذرواژه"));
        QVERIFY(PasswordHash::verify(persian, QStringLiteral("گذرواژه")));
    }

    void weakerHashIsReplacedAtLogin()
    {
        char weak[crypto_pwhash_STRBYTES];
        // sodium_init returns 0 the first time and 1 if the library is already set up, so both
        // count as success.
        QVERIFY(sodium_init() >= 0);
        // The 9 is the length of "Old#pass1" without its closing zero. The lowest operation limit
        // and 8192 bytes of memory give a valid hash that is cheaper to compute than the program's
        // own, which is what needsRehash has to notice.
        QCOMPARE(crypto_pwhash_str(weak, "Old#pass1", 9, crypto_pwhash_OPSLIMIT_MIN, 8192), 0);
        // Inserted by hand, because addUser would hash the password with the program's current
        // settings.
        Db::exec(QStringLiteral(
                     "INSERT INTO users (code_person, username, password, ab_admin) VALUES (2, 'old', ?, "
                     "0)"),
                 {QString::fromLatin1(weak)});
        QVERIFY(PasswordHash::needsRehash(QString::fromLatin1(weak)));
        // The plain password is known only during a login, so that is when a hash can be renewed.
        // The user notices nothing: the same password verifies against the new hash.
        QVERIFY(CheckUser(QStringLiteral("old"), QStringLiteral("Old#pass1")));
        const QString now = storedPassword(2);
        QVERIFY(now != QString::fromLatin1(weak));
        QVERIFY(!PasswordHash::needsRehash(now));
        QVERIFY(PasswordHash::verify(now, QStringLiteral("Old#pass1")));
    }

    void noSecretReachesALogOrMessage()
    {
        const QString secret = QStringLiteral("Tr4cer#Secret");
        g_logged.clear();
        const QtMessageHandler previous = qInstallMessageHandler(recordMessage);
        // Debug mode stays on for the whole run, so whatever it records is part of the search at
        // the end.
        session().SqlDebugMode = true;
        addUser(2, QStringLiteral("tracer"), secret);
        {
            TPassword_F w;
            w.show();
            // The wrong password contains the real one, so a message that repeated the typed text
            // would be found by the same search. The steps then cover a refused login, a password
            // change and a login with the new password.
            tryLogin(w, QStringLiteral("tracer"), secret + QStringLiteral("x"));
            QObject scope;
            child<QLineEdit>(&w, "E_Password")->setText(secret);
            onModal(&scope, QStringLiteral("TF_Change_Password"), [](QWidget* c) {
                answerChangePassword(c, QStringLiteral("N3w#Secret"), QStringLiteral("N3w#Secret"));
            });
            Prompt::queueAnswers({true});
            w.MN_NewPasswordClick();
            tryLogin(w, QStringLiteral("tracer"), QStringLiteral("N3w#Secret"));
            QVERIFY(w.loggedIn());
        }
        qInstallMessageHandler(previous);
        // Read after the change, so this is the hash of the new password. The one it replaced is
        // covered by the search for "$argon2", with which both begin.
        const QString hash = storedPassword(2);
        QStringList seen = g_logged + Prompt::shown();
        // Joins the log columns into one text for each row and adds the recorded SQL statements,
        // so a single loop can search both tables. coalesce turns a missing statement into an
        // empty text.
        QSqlQuery logs =
            Db::exec(QStringLiteral("SELECT stime || sys_name || sys_ip FROM log_users_login "
                                    "UNION ALL SELECT coalesce(sql_text, '') FROM sql_text_log"));
        while (logs.next())
            seen << logs.value(0).toString();
        for (const QString& text : seen) {
            for (const QString& s : {secret, QStringLiteral("N3w#Secret"), hash, QStringLiteral("$argon2")})
                QVERIFY2(!text.contains(s), qPrintable(text));
        }
    }
};

// The class with Q_OBJECT stands in a .cpp file, so its moc code has to be included here, after
// the class is complete.
ZZ_REGISTER_TEST(TestLogin)
#include "TestLogin.moc"
