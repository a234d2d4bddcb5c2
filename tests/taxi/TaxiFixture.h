/*
 * Builds the data the taxi tests share and gives them short ways to read it back. dispatchDesk()
 * resets the session, fixes the clock and fills the person, driver, car, route and service-kind
 * tables, so it needs an open database with empty taxi tables. queueDrivers() and waitCustomers()
 * then add rows with times from 07:00:00 on, which lie before the desk's 08:05. queue() and
 * count() read the tables directly, so a test can compare them with what a window shows.
 */
#pragma once

#include "Rows.h"

#include <Clock.h>
#include <Database.h>
#include <Money.h>
#include <SessionState.h>

#include <QDateTime>

// The small dispatch desk the taxi tests start from: customers 10 and 11,
// drivers 21, 22 and 23 with a car each, one route, and a clock fixed on
// 1405/02/03 (2026-04-23) 08:05.
namespace zz::test {

// The text must parse as an amount, for example "25000": the result is dereferenced without a
// check.
inline Money money(const char* text)
{
    return *Money::parse(QString::fromLatin1(text));
}

// The table name is joined into the SQL text, because a placeholder cannot stand for a table.
inline qint64 count(const char* table)
{
    return Db::scalar(QStringLiteral("SELECT count(*) FROM ") + QLatin1String(table)).toLongLong();
}

// Person codes from the head to the end; rows with an equal time fall back to their id.
inline QList<qint64> queue(const char* table = "taxitel_turn")
{
    QList<qint64> codes;
    QSqlQuery q = Db::exec(QStringLiteral("SELECT code_person FROM ") + QLatin1String(table) +
                           QStringLiteral(" ORDER BY sdate, id"));
    while (q.next())
        codes << q.value(0).toLongLong();
    return codes;
}

// Drivers join the queue one second apart, in the order given.
inline void queueDrivers(std::initializer_list<qint64> drivers)
{
    int second = 0;
    for (qint64 d : drivers)
        Db::exec(QStringLiteral("INSERT INTO taxitel_turn (code_person, sdate) VALUES (?, ?)"),
                 {d, QDateTime(QDate(2026, 4, 23), QTime(7, 0, second++))});
}

// As for the drivers: {11, 10} puts 11 at 07:00:00 and 10 at 07:00:01.
inline void waitCustomers(std::initializer_list<qint64> customers)
{
    int second = 0;
    for (qint64 c : customers)
        Db::exec(QStringLiteral("INSERT INTO taxitel_expect (code_person, sdate) VALUES (?, ?)"),
                 {c, QDateTime(QDate(2026, 4, 23), QTime(7, 0, second++))});
}

inline void dispatchDesk()
{
    resetSession();
    session().UserCode = 1;
    session().UserName = QStringLiteral("a");
    session().TodayDate = QStringLiteral("1405/02/03");
    session().OrgTitle = QStringLiteral("آژانس نمونه");
    // The 42 seconds show whether a minute field drops them: 08:05:42 must appear as 08:05.
    Clock::setFixed(QDateTime(QDate(2026, 4, 23), QTime(8, 5, 42)));
    person(10).name(QStringLiteral("سارا کریمی")).mobile(QStringLiteral("09120000010")).store();
    person(11).name(QStringLiteral("مریم احمدی")).mobile(QStringLiteral("09120000011")).store();
    person(21).name(QStringLiteral("رضا راننده")).with("code_group", 5).with("code_sub_group", 1).store();
    person(22).name(QStringLiteral("علی راننده")).with("code_group", 5).with("code_sub_group", 2).store();
    person(23).name(QStringLiteral("حسن راننده")).with("code_group", 5).with("code_sub_group", 1).store();
    Db::exec(
        QStringLiteral("INSERT INTO taxitel_driver (code_person, row_id) VALUES (21, 1), (22, 2), (23, 3)"));
    Db::exec(QStringLiteral("INSERT INTO taxitel_machine (code_machine, name_machine, code_person) VALUES "
                            "(1, 'پژو ۴۰۵', 21), (2, 'سمند', 22), (3, 'پراید', 23)"));
    Db::exec(
        QStringLiteral("INSERT INTO taxitel_path (code_path, name_path, cost, \"limit\", duration) VALUES "
                       "(7, 'فرودگاه', 250000, 300000, 45), (8, 'abc بازار', 90000, 100000, 20)"));
    Db::exec(QStringLiteral("INSERT INTO taxitel_kind_service (code_kind_service, name_kind_service) VALUES "
                            "(1, 'عادی'), (2, 'پیک')"));
}

} // namespace zz::test
