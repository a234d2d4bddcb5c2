#pragma once

#include <QString>
#include <QStringList>

namespace zz {

// What the command line asks of the program.
struct StartupOptions
{
    bool loadDemoData = false; // prepare the database with demo data and end
    bool migrateOnly = false;  // bring the schema up to date and end
    qint64 demoPersons = 0;    // 0: the demo generator's small default
    qint64 demoClaimRows = 0;
    bool help = false;
    QString error; // set when the command line cannot be understood

    static StartupOptions parse(const QStringList& arguments);
    static QString usage();
};

} // namespace zz
