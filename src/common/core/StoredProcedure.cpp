/*
 * Calls a database procedure and keeps its rows in a model, which the status methods then inspect.
 * run() must come first, and a further call replaces the previous result. The dispatcher is read
 * through a cursor inside a transaction, other procedures by a plain SELECT. RunStoredProcedure()
 * adds the message for a status row that reports failure.
 */
#include "StoredProcedure.h"

#include "Database.h"
#include "Prompt.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlRecord>

namespace zz {

StoredProcedure::StoredProcedure() = default;

int StoredProcedure::run(const QString& procName, const QString& operation, const QString& userCode,
                         const QString& params)
{
    // A procedure name cannot be bound as a parameter and goes into the SQL text below, so only
    // letters, digits and underscores pass, with no leading digit.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!identifier.match(procName).hasMatch())
        throw DbError(QStringLiteral("Not a procedure name: %1").arg(procName));

    if (procName.compare(kExecProc, Qt::CaseInsensitive) == 0) {
        // The dispatcher's operations answer with rows of their own columns
        // through a cursor that lives until the end of the transaction.
        Transaction tx;
        // The database takes params before userCode, the reverse of run()'s own argument order.
        Db::exec(QStringLiteral("SELECT _exec_proc_open(?, ?, ?)"), {operation, params, userCode});
        m_model.setQuery(Db::exec(QStringLiteral("FETCH ALL FROM exec_proc_rows")));
        while (m_model.canFetchMore())
            m_model.fetchMore();
        tx.commit();
    } else {
        m_model.setQuery(Db::exec(QStringLiteral("SELECT * FROM %1(?, ?, ?)").arg(procName),
                                  {operation, params, userCode}));
        while (m_model.canFetchMore())
            m_model.fetchMore();
    }
    if (m_model.lastError().isValid())
        throw DbError(m_model.lastError().text());
    return m_model.rowCount();
}

bool StoredProcedure::hasStatusRow() const
{
    const QSqlRecord record = m_model.record();
    return m_model.rowCount() == 1 && record.count() == 3 &&
           record.fieldName(0).compare(QLatin1String("s_result"), Qt::CaseInsensitive) == 0 &&
           record.fieldName(1).compare(QLatin1String("s_message"), Qt::CaseInsensitive) == 0 &&
           record.fieldName(2).compare(QLatin1String("s_param"), Qt::CaseInsensitive) == 0;
}

int StoredProcedure::statusResult() const
{
    // 0 stands for no status row as well as for a status of 0 or a non-numeric one; hasStatusRow()
    // tells them apart.
    return hasStatusRow() ? m_model.record(0).value(0).toInt() : 0;
}

QString StoredProcedure::statusMessage() const
{
    return hasStatusRow() ? m_model.record(0).value(1).toString() : QString();
}

int RunStoredProcedure(StoredProcedure& procedure, const QString& procName, const QString& operation,
                       const QString& userCode, const QString& params)
{
    const int rows = procedure.run(procName, operation, userCode, params);
    if (procedure.hasStatusRow() && procedure.statusResult() < 1) {
        const QSqlRecord row = procedure.model()->record(0);
        const QString eol = QStringLiteral("\n\r");
        // run() has finished its own transaction by now, but inside a caller's open transaction
        // Prompt refuses to show this text.
        Prompt::info(QStringLiteral("s_result=") + row.value(0).toString() + eol +
                     QStringLiteral("s_message=") + row.value(1).toString() + eol +
                     QStringLiteral("s_param=") + row.value(2).toString() + eol);
    }
    return rows;
}

QString QuotedParams(const QStringList& values)
{
    QStringList quoted;
    quoted.reserve(values.size());
    // Taken by value because replace() changes the text in place. The values a and O'Neil give
    // 'a','O''Neil', and an empty list gives an empty text.
    for (QString v : values)
        quoted << QLatin1Char('\'') + v.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    return quoted.join(QLatin1Char(','));
}

} // namespace zz
