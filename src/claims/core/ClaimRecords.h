#pragma once

#include <Money.h>

#include <QDateTime>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

namespace zz {

// A claim document header (sup_ins_hdr) as the data module edits it.
struct ClaimHeader
{
    int id = 0;        // 0 until the first post
    QVariant number;   // num_sup_ins_hdr (null until proposed or typed)
    QString sdate;     // document date
    QVariant codeType; // document type (null until chosen)
    QVariant codeGroup;
    int insCodePerson = 0;
    QDateTime insTime;
    QVariant ediCodePerson;
    QDateTime ediTime;
    bool finalEdit = false;
    QString finalDate;
    QString nameType; // lookup

    bool isNew() const { return id == 0; }
    // The type as a number, or nullopt when none is chosen.
    std::optional<int> type() const;

    static ClaimHeader fromRecord(const QSqlRecord& r);
};

// A claim row (sup_ins_itm).
struct ClaimRow
{
    int id = 0; // 0 until the first post
    int headerId = 0;
    QVariant numDoc;
    int codePerson = 0;    // the main insured (head of household)
    int subCodePerson = 0; // the dependant who received the service; 0 for the main insured
    int codeCenter = 0;
    int codeType = 0; // section type
    int codeService = 0;
    QString sdate;
    QString tarkhisDate;
    QString itmRegDate;
    Money damage;
    Money price;
    Money repare;
    QString description;
    QString numLet;
    QString nameLocation;
    int insCodePerson = 0;
    QDateTime insTime;
    QVariant ediCodePerson;
    QDateTime ediTime;

    bool isNew() const { return id == 0; }
    bool isDependant() const { return subCodePerson != 0; }
    int beneficiary() const { return isDependant() ? subCodePerson : codePerson; }

    static ClaimRow fromRecord(const QSqlRecord& r);
};

} // namespace zz
