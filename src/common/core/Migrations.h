#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace zz {

// Brings a database's schema up to date from the numbered files
// db/migrations/NNN_name.sql. Each file runs in a transaction of its own and is
// recorded in schema_version; a file already recorded is skipped. Workstations
// that connect at the same moment wait for one another on an advisory lock.
class Migrations
{
public:
    explicit Migrations(QString folder);

    // The migration files in the order they apply.
    QStringList files() const;

    // Applies what has not run yet; returns the names applied. Throws DbError.
    QStringList apply(QSqlDatabase db) const;

    // The highest version recorded in the database (0 for a new database).
    static int currentVersion(QSqlDatabase db);

    static int versionOf(const QString& fileName);

private:
    QString m_folder;
};

} // namespace zz
