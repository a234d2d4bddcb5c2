#pragma once

#include <Database.h>

#include <QCommandLineOption>
#include <QCommandLineParser>

namespace zz {

// The database options of the programs that work beside the program without
// windows (the SMS sender, the caller-ID recorder): --host, --port, --dbname
// and --user, the password from PGPASSWORD or ~/.pgpass. Without --dbname the
// program's connection file is read, as the program itself does.
class DatabaseOptions
{
public:
    DatabaseOptions();

    void addTo(QCommandLineParser& parser) const;

    // Opens the shared connection as the parsed options say (*opened, when
    // given, receives where it leads); on failure prints why and returns false.
    bool connect(const QCommandLineParser& parser, DbTarget* opened = nullptr) const;

private:
    QCommandLineOption m_host;
    QCommandLineOption m_port;
    QCommandLineOption m_dbname;
    QCommandLineOption m_user;
};

} // namespace zz
