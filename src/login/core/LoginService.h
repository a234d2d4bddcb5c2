#pragma once

#include <QDateTime>
#include <QString>

namespace zz {

// Logging in: the input guard, the user check, the password-length rule of the
// main settings and the login / logout rows of log_users_login.
//
// Passwords are kept as Argon2id hashes (PasswordHash). A user is looked up by
// name (bound, without regard to letter case) and each row of that name is
// checked against its own hash; the login goes ahead only when exactly one row
// matches, so two accounts with the same name and password block each other.

// The user name of the account a new database starts with. While that account
// has no password, connecting gives it the hash of the DefaultPassword setting.
inline constexpr const char* kDefaultUserName = "a";

namespace LoginTexts {
inline const QString ForbiddenInput =
    QStringLiteral(".  شما قصد هک کردن سیستم را دارید و به پلیس فتا اطلاع داده شد  ");
inline const QString NoServer = QStringLiteral("   اشكال در وصل شدن به سرور پايگاه  داده Zuzuduzar    ");
inline const QString SettingsRows = QStringLiteral("table settinga more than one record");
inline const QString ShortPassword = QStringLiteral(" رمز عبور باید بیش از 8 کاراکتر باشد ");
inline const QString LoginLogFailed = QStringLiteral("wrong insert log_users_login table ");
} // namespace LoginTexts

// True when typed text must be refused: it holds a single or double quote, a
// bracket "(" or ")", "html" or "script" in any letter case, or a blank (any
// white space). Callers pass trimmed text, so outer blanks are harmless.
bool IsForbiddenInput(const QString& text);

// Connects to the database of the session's connection settings and looks the
// user up. True when exactly one account matches the name and password; it then
// sets UserName, UserCode, IsAdmin and LoggedIn of the session and remembers the
// account (FoundUserCode) for a password change. Shows the reason on failure.
// With a user name and password for the server itself a connection failure is
// raised (DbError).
bool CheckUser(const QString& userName, const QString& password);

// The account the last successful CheckUser found (0 when the last check failed).
int FoundUserCode();

// The message of a failed user check: it names the default account and the
// default password (the DefaultPassword setting).
QString DefaultCredentialsMessage();

// Gives the default account the hash of the DefaultPassword setting while its
// password is empty (NULL or ""). Returns the number of accounts changed.
int ApplyDefaultPassword();

// True when, on the open connection, exactly one account matches the name and
// password and that account is an administrator (ab_admin). Changes nothing in
// the session; used to authorise maintenance such as running a script file.
bool IsAdministratorLogin(const QString& userName, const QString& password);

// True when the password may be used under the main settings' length rule
// (complexity_password: at least 8 characters). Shows the reason on refusal.
bool CheckPasswordComplexity(const QString& password);

// Stores the hash of a new password for an account. True when the account exists.
bool SetUserPassword(int codePerson, const QString& newPassword);

// Writes a login (login 1) or logout (login 0) row for the user. Shows
// "wrong insert log_users_login table " and returns false when no row was written.
bool WriteLoginLog(int userCode, int login);

// The logout row of the program's end: written only when a user is logged in,
// so a program that ends from the login window writes none.
bool WriteLogoutLog();

} // namespace zz
