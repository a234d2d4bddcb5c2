#pragma once

#include <QString>

namespace zz {

// The one process-wide record written at start-up and login and read everywhere.
struct SessionState
{
    // Connection (from the connection file)
    QString ServerName;
    bool WindowsLogon = true;
    QString SqlUserName;
    QString SqlPassword; // plain text, only in memory
    QString LanName;
    QString DatabaseName;
    QString AppFolder;    // the program's data folder, with a trailing "/"
    QString SystemFolder; // the system's configuration folder, at most 50 characters

    // The logged-in user
    QString UserName;
    int UserCode = 0;
    bool IsAdmin = false;
    bool LoggedIn = false;

    // Set at start-up from the main settings
    QString TodayDate;
    int LanguageCode = 1;
    int CalendarCode = 1;
    QString OrgTitle;
    QString OrgAddress;
    QString OrgTel;
    QString OrgWebsite;
    QString ReportTitle;
    bool SqlDebugMode = false;

    // The person last chosen, handed between windows
    qint64 SelectedPersonCode = 0;
};

SessionState& session();

// Puts every field back to its start-up value (tests use it between cases).
void resetSession();

} // namespace zz
