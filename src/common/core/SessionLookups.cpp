/*
 * Fills a set of query models that one shared instance keeps for the whole program. Code tables,
 * calendars and languages are read at once, while the expert and technician lists take two steps:
 * openPersonClassLists() finds their filter values in person_class, and the first call of
 * expertNames() or technicianNames() reads the persons. An absent class or an empty calendar or
 * language list comes back as a message text, while an error left on a model is thrown as DbError.
 */
#include "SessionLookups.h"

#include "Database.h"

#include <QHash>
#include <QSqlError>
#include <QSqlRecord>

namespace zz {

namespace {

void open(QSqlQueryModel& model, const QString& sql, const QVariantList& params = {})
{
    QSqlQuery query = Db::exec(sql, params);
    model.setQuery(std::move(query));
    // QSqlQueryModel may load rows in batches, so rowCount() is only complete after this loop;
    // findClass() and activeSmsGatewayCount() need the full number.
    while (model.canFetchMore())
        model.fetchMore();
    if (model.lastError().isValid())
        throw DbError(model.lastError().text());
}

// Compares trimmed names without regard to case. With duplicates the first row wins; -1 means not
// found.
int findClass(const QSqlQueryModel& classes, const QString& name)
{
    for (int row = 0; row < classes.rowCount(); ++row)
        if (classes.record(row)
                .value(QStringLiteral("name_class"))
                .toString()
                .trimmed()
                .compare(name, Qt::CaseInsensitive) == 0)
            return row;
    return -1;
}

} // namespace

SessionLookups& SessionLookups::instance()
{
    static SessionLookups lookups;
    return lookups;
}

void SessionLookups::openCodeTables()
{
    openEach({&QP_education, &QP_sex, &QP_job, &QP_group, &QP_sub_group, &Q_SMS_Title, &Q_sms_parameter,
              &Q_S_Group, &Q_S_Section});
}

void SessionLookups::openEach(const QList<QSqlQueryModel*>& models)
{
    // The statement of each shared list.
    const QHash<QSqlQueryModel*, QString> statements{
        {&QP_education, QStringLiteral("SELECT * FROM person_education ORDER BY code_education")},
        {&QP_sex, QStringLiteral("SELECT * FROM person_sex ORDER BY code_sex")},
        {&QP_job, QStringLiteral("SELECT * FROM person_job ORDER BY code_job")},
        {&QP_group, QStringLiteral("SELECT * FROM person_group ORDER BY code_group")},
        {&QP_sub_group, QStringLiteral("SELECT * FROM person_sub_group ORDER BY code_sub_group")},
        {&Q_SMS_Title, QStringLiteral("SELECT * FROM sms_title")},
        {&Q_sms_parameter, QStringLiteral("SELECT * FROM sms_parameter WHERE active <> 0")},
        {&Q_S_Group, QStringLiteral("SELECT * FROM service_group ORDER BY code_group")},
        {&Q_S_Section, QStringLiteral("SELECT * FROM service_section ORDER BY code_section")},
    };
    // Each model passed in needs an entry in the hash above, since value() gives an empty
    // statement for an unknown key.
    for (QSqlQueryModel* model : models)
        open(*model, statements.value(model));
}

QStringList SessionLookups::openPersonClassLists()
{
    QStringList messages;
    open(Q_Person_Class, QStringLiteral("SELECT * FROM person_class"));
    auto locate = [&](ClassList& list, const QString& name) {
        const int row = findClass(Q_Person_Class, name);
        list.found = row >= 0;
        // Resetting opened and the model makes a repeated call drop persons read with the old
        // filter, so the next use reads them anew.
        list.opened = false;
        list.model.clear();
        if (!list.found) {
            messages << QStringLiteral("Record not found For %1 in person_class table").arg(name);
            return;
        }
        // The group narrowing takes its value from driver_code_group.
        const QSqlRecord classRow = Q_Person_Class.record(row);
        list.byGroup = classRow.value(QStringLiteral("code_group")).toInt() != 0;
        list.group = classRow.value(QStringLiteral("driver_code_group")).toInt();
        list.subGroup = classRow.value(QStringLiteral("code_sub_group")).toInt();
    };
    locate(m_experts, QStringLiteral("expert"));
    locate(m_technicians, QStringLiteral("technician"));
    return messages;
}

QSqlQueryModel& SessionLookups::expertNames()
{
    return openedList(m_experts);
}

QSqlQueryModel& SessionLookups::technicianNames()
{
    return openedList(m_technicians);
}

QSqlQueryModel& SessionLookups::openedList(ClassList& list)
{
    // Until openPersonClassLists() has found the class, the caller gets an empty model.
    if (list.found && !list.opened) {
        // The always-true condition lets each filter be added with AND. With byGroup true, group 7
        // and subGroup 0, the text ends in WHERE 1 > 0 AND code_group = ? ORDER BY name_person,
        // with 7 bound.
        QString sql = QStringLiteral("SELECT code_person, name_person FROM person WHERE 1 > 0");
        QVariantList params;
        if (list.byGroup) {
            sql += QStringLiteral(" AND code_group = ?");
            params << list.group;
        }
        if (list.subGroup != 0) {
            sql += QStringLiteral(" AND code_sub_group = ?");
            params << list.subGroup;
        }
        open(list.model, sql + QStringLiteral(" ORDER BY name_person"), params);
        // Set only after open() returns, so a throw leaves the list unopened and the next call
        // tries again.
        list.opened = true;
    }
    return list.model;
}

QStringList SessionLookups::openCalendarsAndLanguages()
{
    QStringList messages;
    open(Q_calendar, QStringLiteral("SELECT * FROM calendar WHERE active <> 0 ORDER BY code_calendar"));
    if (Q_calendar.rowCount() == 0)
        messages << QStringLiteral("One active record  should be in calendar table");
    open(Q_language, QStringLiteral("SELECT * FROM language WHERE active <> 0 ORDER BY code_language"));
    if (Q_language.rowCount() == 0)
        messages << QStringLiteral("One active record should be in language table");
    return messages;
}

void SessionLookups::refresh()
{
    // The expert and technician lists are not among these; persons already read stay until
    // openPersonClassLists() runs again.
    openEach({&Q_SMS_Title, &QP_education, &QP_sex, &QP_job, &QP_group, &QP_sub_group});
}

} // namespace zz
