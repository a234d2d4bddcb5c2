#pragma once

#include <Money.h>

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

namespace zz {

// The sums of paid indemnity (m_repare) that the claim ceilings compare with
// their limits. They run over every stored claim row, of every document and
// date; a row being edited counts with its stored amount; no row gives 0.
// Each is one lookup in a composite index of sup_ins_itm that also carries
// m_repare, so the sum reads the index alone.
namespace CeilingSums {

struct Statement
{
    QString sql;
    QVariantList params;
};

// Paid so far to one beneficiary for one service (the service ceiling). For
// a dependant: the rows that name him as sub_code_person; for the main
// insured: his own rows without a dependant (sub_code_person 0 or empty).
Statement serviceStatement(int beneficiary, int service, bool dependant);
Money paidForService(QSqlDatabase db, int beneficiary, int service, bool dependant);

// Paid so far to a whole family for one section type (the section-type
// ceiling): every row of the main insured, his dependants' rows included.
Statement sectionTypeStatement(int mainPerson, int sectionType);
Money paidForSectionType(QSqlDatabase db, int mainPerson, int sectionType);

} // namespace CeilingSums

} // namespace zz
