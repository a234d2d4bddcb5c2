#pragma once

#include <QString>
#include <QVariantList>

namespace zz {

// The dispatch settings (the first row of taxitel_setting; not per user) and
// the user's rights row of taxitel_access.
struct TaxiSettings
{
    bool found = false; // a settings row exists
    int id = 0;
    int codeUser = 0;
    bool selectDriverFromTurnAfterInsert = false;
    bool deleteTurnAfterService = false;
    bool showKindService = false;
    bool showSharh = false;
    bool selectEntezar = false;
    bool selectMachineDriver = false;
    bool addNobatAfterEtmam = false;
    bool alarmTurnDelAdd = false;
    int darsad = 0;
    int driverCodeGroup = 0;
    int driverCodeSubGroup = 0;
    int userCodeGroup = 0;
    int userCodeSubGroup = 0;

    static TaxiSettings read();
    // Stores the row (adds it when there is none); refuses a percent outside 0..100.
    bool store() const;
    // Stores the drivers' group and sub-group (the group picker's choice).
    static void storeDriverGroup(int group, int subGroup);
};

struct TaxiRights
{
    bool found = false; // the user has a rights row
    bool admin = false;
    bool add = false;
    bool del = false;
    bool edit = false;

    static TaxiRights read(int userCode);
};

// The person lists that name drivers and users: persons of the configured
// group and sub-group (0 = any). The statement has no typed text: the two
// codes are bound.
namespace TaxiNames {

struct Statement
{
    QString sql; // "SELECT code_person, name_person FROM person WHERE ..."
    QVariantList params;
};

Statement drivers(const TaxiSettings& settings);
Statement users(const TaxiSettings& settings);

// The name of a person of the list, or empty when the person is not in it.
QString nameIn(const Statement& list, qint64 codePerson);

} // namespace TaxiNames

inline const QString kTaxiAccessEmpty = QStringLiteral("Table taxitel_access is empty ");

} // namespace zz
