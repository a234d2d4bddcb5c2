#pragma once

#include <QHash>
#include <QString>

namespace zz {

// Person names by code, for the lookups of many windows (users, main
// settings, the activity log). Names are read on demand and kept, so that a
// register of a million persons costs nothing at login.
class PersonNames
{
public:
    // The name of the person (empty text when there is no such person).
    static QString name(qint64 codePerson);

    // Reads the names of many codes in one statement (a grid about to show them).
    static void prefetch(const QList<qint64>& codes);

    // Forgets what was read (after persons were added or renamed, and on refresh).
    static void clear();
    static void forget(qint64 codePerson);

private:
    static QHash<qint64, QString>& cache();
};

} // namespace zz
