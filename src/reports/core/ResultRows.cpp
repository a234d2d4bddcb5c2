/*
 * Reads a whole query result into memory and shows it as a table model. The read runs on a worker
 * thread while the caller spins an event loop; rows and a possible error pass through local
 * variables that the worker fills and the caller reads after joining it. The model holds such a
 * result together with titles that may override the field names.
 */
#include "ResultRows.h"

#include <Database.h>
#include <ReadOnlyQuery.h>

#include <QEventLoop>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QThread>
#include <atomic>
#include <memory>
#include <optional>

namespace zz {

ResultRows ReadRowsInBackground(const QString& sql, const QVariantList& values)
{
    static std::atomic<int> serial{0};
    const QString connection = QStringLiteral("REPORT_ROWS_%1").arg(++serial);
    // Taken before the worker starts: a Qt connection may be used only on the thread that created
    // it, so the worker opens its own.
    const DbTarget target = Db::targetOf(Db::reports());
    const int timeoutMs = ReportStatementTimeoutMs();
    ResultRows out;
    std::optional<DbError> error;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        try {
            QSqlDatabase db = Db::openNamed(connection, target);
            QSqlQuery query = RunReadOnly(db, sql, values, timeoutMs);
            out.fields = query.record();
            const int columns = out.fields.count();
            while (query.next()) {
                QVariantList row;
                row.reserve(columns);
                for (int c = 0; c < columns; ++c)
                    row << query.value(c);
                out.rows << row;
            }
        } catch (const DbError& e) {
            // An exception cannot cross threads, so it is carried over and thrown again after the
            // join.
            error = e;
        }
        // Reached after a DbError too, and once db and query are out of scope; Qt wants none in
        // use when a connection is removed.
        Db::closeNamed(connection);
    }));
    QEventLoop loop;
    // Connected before the start, so a worker that ends at once still has its signal queued for
    // the loop.
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The finished signal comes before the thread has fully ended, and a running QThread must not
    // be destroyed.
    worker->wait();
    if (error)
        throw *error;
    return out;
}

void ResultRowsModel::setRows(ResultRows rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    // Invalid entries, one per column, make headerData fall back to the field names; titles set
    // for an earlier result are dropped.
    m_titles = QList<QVariant>(m_rows.fields.count());
    endResetModel();
}

int ResultRowsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.rows.size());
}

int ResultRowsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows.fields.count();
}

QVariant ResultRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const QVariantList& row = m_rows.rows.at(index.row());
    return index.column() < row.size() ? row.at(index.column()) : QVariant();
}

QVariant ResultRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && (role == Qt::DisplayRole || role == Qt::EditRole) && section >= 0 &&
        section < m_titles.size())
        return m_titles.at(section).isValid() ? m_titles.at(section)
                                              : QVariant(m_rows.fields.fieldName(section));
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool ResultRowsModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::EditRole) || section < 0 ||
        section >= m_titles.size())
        return false;
    // An invalid value brings the field name back.
    m_titles[section] = value;
    emit headerDataChanged(orientation, section, section);
    return true;
}

QSqlRecord ModelRecord(const QAbstractItemModel* model)
{
    if (const auto* sql = qobject_cast<const QSqlQueryModel*>(model))
        return sql->record();
    if (const auto* rows = qobject_cast<const ResultRowsModel*>(model))
        return rows->record();
    return {};
}

} // namespace zz
