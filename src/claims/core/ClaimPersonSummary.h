#pragma once

#include <QSqlQueryModel>
#include <QString>

namespace zz {

// The per-person summary (TSup_Ins_Rep_F): what one insured person or
// dependant has been paid by document type, service and section type, the same
// for his whole family, and the ceiling tables.
class ClaimPersonSummary
{
public:
    // Who the summary is of: the person asked for, his family's main person and
    // whether he is a dependant, all read from the person's own row.
    struct Person
    {
        int code = 0;
        int head = 0; // the main person of his family (0 when his head is not on the register)
        bool dependant = false;
        QString name, father, nationalId;
    };
    // The person of a code; nullopt when there is none.
    static std::optional<Person> find(int code);

    // Opens every data set for the person.
    void open(const Person& person);
    // " گزارش سرجمع  : " + name + " - " + father + " کد ملی  " + national id +
    // " کد  " + code + "    " + " تحت تکفل  " or " سرپرست   ".
    static QString caption(const Person& person);

    QSqlQueryModel Q_SarJame_Type;
    QSqlQueryModel Q_S_Service;      // paid services only (s_m_repare > 0)
    QSqlQueryModel Q_S_Type_Service; // paid section types only
    QSqlQueryModel Q_SarJame_Type_kol;
    QSqlQueryModel Q_S_Service_Kol;
    QSqlQueryModel Q_S_Type_Service_Kol;
    QSqlQueryModel Q_sup_ins_service_limit;
    QSqlQueryModel Q_sup_ins_service_type_limit;
};

} // namespace zz
