#pragma once

#include <QString>
#include <QVariant>

namespace zz {

// The program's own settings of this workstation, kept in AppFolder +
// "Config/zuzuduzar.ini". Each setting is a key of the enum with its name in
// the file and its default value; reading a key that the file does not hold
// gives the default. Secrets of this workstation (database passwords) are never
// kept here.
//
//     const QString initial = AppSettings::get(AppSettings::DefaultPassword).toString();
//     AppSettings::set(AppSettings::DefaultPassword, QStringLiteral("..."));
class AppSettings
{
public:
    enum Key
    {
        // The initial password of the default account of a new database and of
        // every account added in the users window. The login's "wrong user"
        // message names it, so it is public knowledge, not a secret.
        DefaultPassword,
        // The longest a report statement may run, in seconds (0: no limit).
        ReportStatementTimeout,
        // The database role the program works as on the local server "."; the
        // operating-system user creates it and logs in as it by peer
        // authentication. It owns the schema but is not a superuser.
        ApplicationRole,
        // A read-only standby (streaming replica) of the database server that
        // reports and the report builder read from, so that heavy reports do
        // not slow the clerks: "host", "host:port" or "socket folder:port".
        // Empty: reports read from the server the program is connected to.
        ReportServer,
        // The folder the backup's save dialog opens in (empty: AppFolder + "Backup/").
        BackupFolder,
        // The key of the person exchange file (an SQLCipher database). It is a
        // key shared by every office that exchanges such files, not a secret of
        // this workstation; an office that exchanges only with itself changes it.
        ExchangeFileKey,

        KeyCount // not a key
    };

    static QVariant get(Key key);
    static void set(Key key, const QVariant& value);
    // Removes the key from the file, so that its default applies again.
    static void reset(Key key);

    // Writes every key that the file does not hold yet with its default, so
    // that a new workstation finds its settings in the file to change them.
    static void writeMissingDefaults(const QString& path);

    // The key's name in the file ("Login/DefaultPassword") and its default.
    static QString name(Key key);
    static QVariant defaultValue(Key key);

    // AppFolder + "Config/zuzuduzar.ini" (the data folder when AppFolder is not set yet).
    static QString filePath();
};

} // namespace zz
