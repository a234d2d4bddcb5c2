#pragma once

#include <QString>
#include <stdexcept>

namespace zz {

// An error raised by the database or by the connection. It is not caught by
// the operation that ran the statement: it reaches the application's default
// error box, and the operation stops there.
class DbError : public std::runtime_error
{
public:
    DbError(const QString& text, const QString& sqlState = {}, const QString& statement = {})
        : std::runtime_error(text.toStdString()), m_text(text), m_sqlState(sqlState), m_statement(statement)
    {
    }

    QString text() const { return m_text; }
    // The five-character SQLSTATE, for example "23505" for a unique-key violation.
    QString sqlState() const { return m_sqlState; }
    QString statement() const { return m_statement; }
    bool isUniqueViolation() const { return m_sqlState == QLatin1String("23505"); }

private:
    QString m_text;
    QString m_sqlState;
    QString m_statement;
};

} // namespace zz
