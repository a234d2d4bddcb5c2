#pragma once

#include <QSqlQueryModel>
#include <QString>

namespace zz {

// A call of one of the database's procedures that answer with a result set.
// The rows stay available through model() for the caller's grid.
class StoredProcedure
{
public:
    StoredProcedure();

    // Runs procName(operation, params, userCode) and returns the number of rows.
    // procName must be a name from the program's code (checked).
    int run(const QString& procName, const QString& operation, const QString& userCode,
            const QString& params);

    QSqlQueryModel* model() { return &m_model; }

    // The result is a status row: exactly one row of exactly the columns
    // s_result, s_message and s_param, in that order.
    bool hasStatusRow() const;
    // s_result of the status row (0 when there is none).
    int statusResult() const;
    QString statusMessage() const;

private:
    QSqlQueryModel m_model;
};

// Runs the procedure and, when its answer is a status row whose s_result is
// below 1, shows the three status values in one message. Returns the row count.
int RunStoredProcedure(StoredProcedure& procedure, const QString& procName, const QString& operation,
                       const QString& userCode, const QString& params);

// The dispatcher procedure of the database.
inline const QString kExecProc = QStringLiteral("_Exec_Proc");

// Builds a parameter text for the dispatcher: each value in single quotes
// (quotes inside doubled), separated by commas.
QString QuotedParams(const QStringList& values);

} // namespace zz
