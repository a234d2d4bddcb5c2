#pragma once

#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace zz {

// Brings a database's schema up to date from the numbered files
// db/migrations/NNN_name.sql. Each file runs in a transaction of its own and is
// recorded in schema_version; a file already recorded is skipped, and every file
// not recorded runs, in version order, whatever versions are recorded above it.
// Workstations that connect at the same moment wait for one another on an
// advisory lock. When nothing is missing, nothing is written.
class Migrations
{
public:
    explicit Migrations(QString folder);

    // The migration files in the order they apply.
    QStringList files() const;

    // Applies what has not run yet; returns the names applied. Throws DbError.
    QStringList apply(QSqlDatabase db) const;

    // The files whose version is not recorded in the database, in order.
    QStringList missing(QSqlDatabase db) const;

    // The highest version recorded in the database (0 for a new database).
    static int currentVersion(QSqlDatabase db);

    // Every version recorded in the database.
    static QSet<int> appliedVersions(QSqlDatabase db);

    static int versionOf(const QString& fileName);

private:
    QString m_folder;
};

} // namespace zz
