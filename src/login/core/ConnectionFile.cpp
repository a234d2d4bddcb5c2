/*
 * Moves the connection settings between a six-line text file, a ConnectionSettings value and the
 * session. Reading goes from file to parse to setSessionConnection; writing goes through format
 * and an atomic replacement of the file. The password is scrambled in the file alone and plain in
 * the settings and the session. parse and format must keep the same line order, because lines are
 * known by position and carry no names.
 */
#include "ConnectionFile.h"

#include "ScrambleText.h"

#include <AppPaths.h>
#include <Prompt.h>
#include <SessionState.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace zz {

namespace ConnectionFile {

QString path()
{
    return AppPaths::inAppFolder(QStringLiteral("Config/Set_Contact.ini"));
}

bool parseLogonKind(const QString& text, bool* ok)
{
    const QString t = text.trimmed();
    *ok = true;
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    bool isNumber = false;
    const qlonglong n = t.toLongLong(&isNumber);
    if (isNumber)
        return n != 0;
    *ok = false;
    // This false is a placeholder, not a log-on kind, so callers must test ok before using the
    // result.
    return false;
}

bool parse(const QString& text, ConnectionSettings* settings, QString* error)
{
    QString normalised = text;
    // A byte order mark is not white space, so trimmed() would leave it in the server name and "."
    // would no longer be recognised as the local server.
    if (normalised.startsWith(QChar(0xFEFF)))
        normalised.remove(0, 1);
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = normalised.split(QLatin1Char('\n'));
    // A final line break ends the last line; it does not start another one.
    if (normalised.endsWith(QLatin1Char('\n')))
        lines.removeLast();
    // Six lines with a final break split into seven pieces, and the removal above brings them back
    // to six. An empty file counts as one line. Lines after the sixth are ignored.
    if (lines.size() < 6) {
        *error = QStringLiteral(" The connection file has %1 lines; it needs six: server, log-on kind, user, "
                                "password, server machine, database. ")
                     .arg(lines.size());
        return false;
    }
    bool ok = false;
    settings->serverName = lines.at(0).trimmed();
    settings->windowsLogon = parseLogonKind(lines.at(1), &ok);
    if (!ok) {
        *error = QStringLiteral(" Line 2 of the connection file must be -1, 0, True or False, not \"%1\". ")
                     .arg(lines.at(1).trimmed());
        return false;
    }
    settings->sqlUserName = lines.at(2).trimmed();
    settings->sqlPassword = ScrambleText(lines.at(3).trimmed(), kUnscramble);
    settings->lanName = lines.at(4).trimmed();
    settings->databaseName = lines.at(5).trimmed();
    return true;
}

QString format(const ConnectionSettings& s)
{
    // The order here is the index order in parse: 0 server, 1 log-on kind, 2 user, 3 password, 4
    // server machine, 5 database. The log-on kind is normalised, so a file that said "True" is
    // written back with "-1".
    const QStringList lines{
        s.serverName.trimmed(),  s.windowsLogon ? QStringLiteral("-1") : QStringLiteral("0"),
        s.sqlUserName.trimmed(), ScrambleText(s.sqlPassword.trimmed(), kScramble),
        s.lanName.trimmed(),     s.databaseName.trimmed()};
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

bool write(const ConnectionSettings& settings, QString* error)
{
    // QSaveFile writes to a temporary file and puts it in place at commit, so a failure on the way
    // leaves the previous connection file as it was.
    QSaveFile file(path());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *error = file.errorString();
        return false;
    }
    // The file holds a scrambled password: keep it to its owner.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    // The result needs no check here: QSaveFile remembers a write error and commit() then fails.
    // The permissions are set before this, so the password is not written under wider ones.
    file.write(format(settings).toUtf8());
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace ConnectionFile

bool ReadConnectionFile()
{
    SessionState& s = session();
    // A folder that was already set is kept; the default fills in just an empty one.
    if (s.AppFolder.isEmpty())
        s.AppFolder = AppPaths::dataFolder();
    s.SystemFolder = QStringLiteral("/etc").left(50);

    const QString filePath = ConnectionFile::path();
    QFile file(filePath);
    if (!file.exists()) {
        Prompt::info(QStringLiteral(" There is no ") + QDir::toNativeSeparators(filePath) +
                     QStringLiteral("in root folder"));
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        Prompt::error(QStringLiteral(" Cannot read ") + filePath + QStringLiteral(" : ") +
                      file.errorString());
        return false;
    }
    // Parsed into a local value first, so a faulty file leaves the session's connection fields
    // untouched instead of half replaced.
    ConnectionSettings settings;
    QString error;
    if (!ConnectionFile::parse(QString::fromUtf8(file.readAll()), &settings, &error)) {
        Prompt::error(error + QLatin1Char('\n') + filePath);
        return false;
    }
    setSessionConnection(settings);
    return true;
}

ConnectionSettings sessionConnection()
{
    const SessionState& s = session();
    // Filled by position, in the order the struct declares its fields. Five of the six are
    // strings, so reordering them there would still compile and mix up the values here.
    return {s.ServerName, s.WindowsLogon, s.SqlUserName, s.SqlPassword, s.LanName, s.DatabaseName};
}

// Changes the session in memory alone; the file keeps its content until ConnectionFile::write is
// called, and an open connection is not affected.
void setSessionConnection(const ConnectionSettings& settings)
{
    SessionState& s = session();
    s.ServerName = settings.serverName;
    s.WindowsLogon = settings.windowsLogon;
    s.SqlUserName = settings.sqlUserName;
    s.SqlPassword = settings.sqlPassword;
    s.LanName = settings.lanName;
    s.DatabaseName = settings.databaseName;
}

} // namespace zz
