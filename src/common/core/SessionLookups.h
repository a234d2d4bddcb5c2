#pragma once

#include <QSqlQueryModel>
#include <QString>
#include <QStringList>

namespace zz {

// The lookup data sets opened once after login and shared by the module
// windows (code tables of persons and services, SMS titles and gateways,
// calendars, languages, the expert and technician lists). Person names are not
// among them: PersonNames reads those on demand.
class SessionLookups
{
public:
    static SessionLookups& instance();

    QSqlQueryModel QP_education;
    QSqlQueryModel QP_sex;
    QSqlQueryModel QP_job;
    QSqlQueryModel QP_group;
    QSqlQueryModel QP_sub_group;
    QSqlQueryModel Q_SMS_Title;
    QSqlQueryModel Q_sms_parameter;
    QSqlQueryModel Q_S_Group;
    QSqlQueryModel Q_S_Section;
    QSqlQueryModel Q_Person_Class;
    QSqlQueryModel Q_calendar;
    QSqlQueryModel Q_language;

    // Opens the code tables and the SMS data sets, in the order of start-up.
    void openCodeTables();

    // Finds the expert and technician classes in person_class; returns the
    // messages for a class that has no row. The lists themselves are read
    // when first used, so that login stays fast on a large register.
    QStringList openPersonClassLists();

    // The persons of the class "expert" / "technician" (code_person, name_person).
    QSqlQueryModel& expertNames();
    QSqlQueryModel& technicianNames();

    // Opens the calendars and languages; returns the messages for an empty list.
    QStringList openCalendarsAndLanguages();

    // Re-reads the lists that the refresh command re-queries.
    void refresh();

    // Active SMS gateway rows (the sender starts only when there is exactly one).
    int activeSmsGatewayCount() const { return Q_sms_parameter.rowCount(); }

private:
    SessionLookups() = default;

    struct ClassList
    {
        bool found = false;
        bool opened = false;
        bool byGroup = false;
        int group = 0;
        int subGroup = 0; // 0: any subgroup
        QSqlQueryModel model;
    };
    ClassList m_experts;
    ClassList m_technicians;
    QSqlQueryModel& openedList(ClassList& list);
    void openEach(const QList<QSqlQueryModel*>& models);
};

} // namespace zz
