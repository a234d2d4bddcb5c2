/*
 * Holds the fixed tables that tie action codes and button names to window names. Each table is a
 * static built on the first call and returned by reference, so a pointer from find stays valid
 * while the program runs. Both find and codeListText walk all(), so an entry added there reaches
 * the lookup and the printed list together.
 */
#include "ActionTable.h"

#include <QStringList>

namespace zz::ActionTable {

const QList<Action>& all()
{
    static const QList<Action> actions{
        {1111, "Person_F_Show", "TPerson_F"},
        {1112, "SMS_F_Show", "TSMS_F"},
        {1113, "CallerID_F_Show", "TCallerID_F"},
        {1121, "Acc_F_Show", "TAcc_F"},
        {1137, "Act_F_Show", "TAct_F"},
        {1138, "Attendance_F_Show", "TAttendance_F"},
        {1139, "TaxiTel_Service_F_Show", "TTaxiTel_Service_F"},
        {kBackupDatabase, "Backup_DataBase", ""},
        {kRestoreDatabase, "Restore_DataBase", ""},
        {1143, "Show_User_F", "TUsers_F"},
        {1144, "Main_Setting_F_Show", "TMain_Setting_F"},
        {1160, "Sup_Ins_F_Show", "TSup_Ins_F"},
    };
    return actions;
}

const QList<ButtonWindow>& buttonWindows()
{
    static const QList<ButtonWindow> buttons{
        {"BB_Person", "TPerson_F"},
        {"BB_Sup_Ins", "TSup_Ins_F"},
        {"BitBtn1", "TfrmAdvReport"},
        {"btnImportExecl", "TFrmImportExcell"},
    };
    return buttons;
}

const QStringList& notYetBuiltWindows()
{
    static const QStringList names;
    return names;
}

const Action* find(int code)
{
    // The first match wins, so a code must appear once in the table.
    for (const Action& action : all())
        if (action.code == code)
            return &action;
    return nullptr;
}

QString codeListText()
{
    QStringList lines;
    lines << QString(20, QLatin1Char(' '));
    // Padding never cuts a name: "TaxiTel_Service_F_Show" has 22 characters and gets one blank.
    for (const Action& action : all())
        lines << QString::number(action.code) + QStringLiteral(" : ") +
                     QString::fromLatin1(action.name).leftJustified(23, QLatin1Char(' '));
    lines << QString(40, QLatin1Char(' '));
    return lines.join(QStringLiteral("\n\r"));
}

} // namespace zz::ActionTable
