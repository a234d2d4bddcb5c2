/*
 * Verifies typed names and passwords against the users table and writes the login and logout rows.
 * CheckUser connects first, fills the default account's empty password, then tests each row of the
 * name against its own hash; a single match fills the shared session and g_foundUser.
 * WriteLogoutLog reads that session, so it writes a row only once a user is logged in.
 * IsAdministratorLogin makes a similar check on a connection that is already open and leaves the
 * session alone.
 */
#include "LoginService.h"

#include <PersianInput.h>

#include "ConnectDatabase.h"
#include "PasswordHash.h"

#include <AppSettings.h>
#include <Clock.h>
#include <Database.h>
#include <PersianInput.h>
#include <Prompt.h>
#include <SessionState.h>

namespace zz {

namespace {

// Set to 0 at the start of each CheckUser and given a code only after every check has passed.
int g_foundUser = 0;

// A hash that no typed password matches in practice; checked against when a
// name has no account, so that an unknown name costs as much time as a known one.
const QString& decoyHash()
{
    // Hashed on the first call and kept, so later calls pay only for the verification.
    static const QString decoy = PasswordHash::hash(QStringLiteral("decoy-for-unknown-names"));
    return decoy;
}

// Counts characters rather than UTF-16 units: a surrogate pair counts once, so a letter followed
// by one emoji has size() 3 but counts as 2. A surrogate without its partner counts as one.
int codePointCount(const QString& text)
{
    int count = 0;
    for (auto it = text.cbegin(); it != text.cend(); ++it) {
        if (it->isHighSurrogate() && it + 1 != text.cend() && (it + 1)->isLowSurrogate())
            ++it;
        ++count;
    }
    return count;
}

} // namespace

bool IsForbiddenInput(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.contains(QLatin1Char('\'')))
        return true;
    // Lower-casing lets one test catch "HTML" and "Script". The match is on any part of the text,
    // so a word such as "description" is refused as well.
    const QString lower = trimmed.toLower();
    if (lower.contains(QLatin1String("html")) || lower.contains(QLatin1String("script")) ||
        lower.contains(QLatin1Char('"')) || lower.contains(QLatin1Char(')')) ||
        lower.contains(QLatin1Char('(')))
        return true;
    // Runs over the text as given, not the trimmed copy, so " ali" is refused for its leading
    // blank.
    for (const QChar c : text)
        if (c.isSpace())
            return true;
    return false;
}

int FoundUserCode()
{
    return g_foundUser;
}

QString DefaultCredentialsMessage()
{
    // Both values go into one arg call, which fills the places in a single pass; a password that
    // itself contains "%1" is therefore shown as it is.
    const QString password = AppSettings::get(AppSettings::DefaultPassword).toString();
    return QStringLiteral(" نام کاربری یا رمز عبور درست نیست ") + QLatin1Char('\n') +
           QStringLiteral(" در پایگاه داده تازه، نام کاربری «%1» و رمز عبور «%2» است ")
               .arg(QLatin1String(kDefaultUserName), password);
}

int ApplyDefaultPassword()
{
    QSqlQuery empty = Db::exec(QStringLiteral("SELECT code_person FROM users "
                                              "WHERE lower(username) = lower(?) "
                                              "AND (password IS NULL OR password = '')"),
                               {QLatin1String(kDefaultUserName)});
    // The codes are gathered before the first update, so the reading query is finished when the
    // rows it selects by start to change.
    QList<int> codes;
    while (empty.next())
        codes << empty.value(0).toInt();
    if (codes.isEmpty())
        return 0;
    const QString initial = AppSettings::get(AppSettings::DefaultPassword).toString();
    int changed = 0;
    for (int code : codes) {
        // Each account its own salt; a password set meanwhile stays.
        QSqlQuery update = Db::exec(QStringLiteral("UPDATE users SET password = ? WHERE code_person = ? "
                                                   "AND (password IS NULL OR password = '')"),
                                    {PasswordHash::hash(initial), code});
        // Adds 0 for an account whose password was set after the SELECT, so the result counts real
        // changes only.
        changed += update.numRowsAffected();
    }
    return changed;
}

bool CheckUser(const QString& userName, const QString& password)
{
    // Cleared before anything can fail, so a lost connection or a wrong password leaves no earlier
    // account behind for a password change.
    g_foundUser = 0;
    SessionState& s = session();
    if (!ConnectDatabase(s.ServerName, s.WindowsLogon, s.SqlUserName, s.DatabaseName, s.SqlPassword)) {
        Prompt::info(LoginTexts::NoServer);
        return false;
    }
    // Needs the open connection and must precede the SELECT below: the stored hash read there is
    // then already the new one, and the default account can log in at the first attempt.
    ApplyDefaultPassword();

    struct Match
    {
        int code;
        QString userName;
        QString stored;
        bool admin;
    };
    QList<Match> matches;
    // The name as typed on a Persian or an Arabic keyboard, with Persian or
    // ASCII digits, finds the same account.
    QSqlQuery users = Db::exec(QStringLiteral("SELECT code_person, username, password, ab_admin FROM users "
                                              "WHERE lower(zz_digits(zz_letters(username))) = lower(?) "
                                              "ORDER BY code_person"),
                               {PersianInput::searchText(userName)});
    // Tells an unknown name from a known name with a wrong password; both leave matches empty, but
    // only the first needs the decoy check.
    bool anyRow = false;
    while (users.next()) {
        anyRow = true;
        const QString stored = users.value(2).toString();
        if (PasswordHash::verify(stored, password))
            matches.append(
                {users.value(0).toInt(), users.value(1).toString(), stored, users.value(3).toInt() == 1});
    }
    if (!anyRow)
        PasswordHash::verify(decoyHash(), password);

    // An unknown name, a wrong password and two matching accounts all end in the same message.
    if (matches.size() != 1) {
        Prompt::info(DefaultCredentialsMessage());
        return false;
    }

    const Match& user = matches.first();
    // The typed password is at hand only during a login, so an outdated hash is renewed here. The
    // old hash in the WHERE clause keeps a password changed since the SELECT from being
    // overwritten.
    if (PasswordHash::needsRehash(user.stored))
        Db::exec(QStringLiteral("UPDATE users SET password = ? WHERE code_person = ? AND password = ?"),
                 {PasswordHash::hash(password), user.code, user.stored});

    g_foundUser = user.code;
    // The name as stored in the table, which can differ from the typed one in letter case or
    // digits.
    s.UserName = user.userName;
    s.UserCode = user.code;
    s.IsAdmin = user.admin;
    s.LoggedIn = true;
    return true;
}

bool IsAdministratorLogin(const QString& userName, const QString& password)
{
    QSqlQuery users = Db::exec(QStringLiteral("SELECT password, ab_admin FROM users "
                                              "WHERE lower(username) = lower(?) ORDER BY code_person"),
                               {userName});
    int matches = 0;
    bool admin = false;
    bool anyRow = false;
    while (users.next()) {
        anyRow = true;
        if (PasswordHash::verify(users.value(0).toString(), password)) {
            ++matches;
            // Holds the flag of the last matching row; it counts only because the result also
            // requires a single match.
            admin = users.value(1).toInt() == 1;
        }
    }
    if (!anyRow)
        PasswordHash::verify(decoyHash(), password);
    return matches == 1 && admin;
}

bool CheckPasswordComplexity(const QString& password)
{
    QSqlQuery setting = Db::exec(QStringLiteral("SELECT complexity_password FROM main_setting"));
    int rows = 0;
    bool required = false;
    while (setting.next()) {
        ++rows;
        required = setting.value(0).toInt() == 1;
    }
    // An empty table is refused just like one with several rows, since neither gives one definite
    // rule.
    if (rows != 1) {
        Prompt::info(LoginTexts::SettingsRows);
        return false;
    }
    // With the rule on, 8 characters pass and 7 do not; with it off, any length passes, even an
    // empty password.
    if (!required || codePointCount(password) >= 8)
        return true;
    Prompt::info(LoginTexts::ShortPassword);
    return false;
}

bool SetUserPassword(int codePerson, const QString& newPassword)
{
    QSqlQuery update = Db::exec(QStringLiteral("UPDATE users SET password = ? WHERE code_person = ?"),
                                {PasswordHash::hash(newPassword), codePerson});
    // An unknown code updates no row and gives false. The length rule is not applied here; that is
    // CheckPasswordComplexity's part.
    return update.numRowsAffected() == 1;
}

bool WriteLoginLog(int userCode, int login)
{
    QSqlQuery insert =
        Db::exec(QStringLiteral("INSERT INTO log_users_login (code_person, stime, login, sys_name, "
                                "sys_ip) VALUES (?, ?, ?, ?, ?)"),
                 {userCode, Clock::now(), login, QStringLiteral("sys_name"), QStringLiteral("sys_ip")});
    // Below 1 also covers the -1 Qt reports when the number of rows is not known.
    if (insert.numRowsAffected() < 1) {
        Prompt::info(LoginTexts::LoginLogFailed);
        return false;
    }
    return true;
}

bool WriteLogoutLog()
{
    const SessionState& s = session();
    // Returns without a message, unlike a failed insert, because ending without a login is a
    // normal case.
    if (!s.LoggedIn)
        return false;
    return WriteLoginLog(s.UserCode, 0);
}

} // namespace zz
