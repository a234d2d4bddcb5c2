#pragma once

#include <QString>

namespace zz {

// The six lines of Config/Set_Contact.ini.
struct ConnectionSettings
{
    QString serverName;       // "." is the program's own local server; else host or host:port
    bool windowsLogon = true; // log in as the operating-system user
    QString sqlUserName;
    QString sqlPassword; // plain
    QString lanName;
    QString databaseName;
};

namespace ConnectionFile {

// AppFolder + "Config/Set_Contact.ini".
QString path();

// Reads line 2: "-1", "0", any other integer (non-zero is true), "True" or
// "False" (any letter case). ok is false for anything else.
bool parseLogonKind(const QString& text, bool* ok);

// Parses the file's text. On failure returns false and sets error.
bool parse(const QString& text, ConnectionSettings* settings, QString* error);

// The file's text for the settings (password scrambled, "-1"/"0" on line 2).
QString format(const ConnectionSettings& settings);

// Writes the file, replacing it; false with error when it cannot.
bool write(const ConnectionSettings& settings, QString* error);

} // namespace ConnectionFile

// Fills the session's connection fields from the file and sets AppFolder and
// SystemFolder. A missing or unreadable file shows its message and returns
// false: the program then ends without a login.
bool ReadConnectionFile();

// The session's connection fields as settings, and back.
ConnectionSettings sessionConnection();
void setSessionConnection(const ConnectionSettings& settings);

} // namespace zz
