/*
 * Copies database records into the ClaimHeader and ClaimRow structs, column by column and by name.
 * Some columns stay QVariant so that null survives, while plain int fields turn null into 0, which
 * the structs read as not yet saved (id) or no dependant (subCodePerson).
 */
#include "ClaimRecords.h"

namespace zz {

namespace {
// Null, non-numeric text and a column absent from the record all become 0.
int intOf(const QSqlRecord& r, const char* column)
{
    return r.value(QLatin1String(column)).toInt();
}
// Keeps null apart from 0: null and text that is no number both give an invalid QVariant, so a 0
// in the result is a real 0.
QVariant nullableInt(const QVariant& v)
{
    // A typed null can convert to 0 with ok set, so null has to be tested before the conversion.
    if (v.isNull())
        return {};
    bool ok = false;
    const int i = v.toInt(&ok);
    return ok ? QVariant(i) : QVariant();
}
} // namespace

std::optional<int> ClaimHeader::type() const
{
    if (codeType.isNull())
        return std::nullopt;
    bool ok = false;
    const int t = codeType.toInt(&ok);
    return ok ? std::optional<int>(t) : std::nullopt;
}

ClaimHeader ClaimHeader::fromRecord(const QSqlRecord& r)
{
    ClaimHeader h;
    h.id = intOf(r, "id_sup_ins_hdr");
    h.number = nullableInt(r.value(QStringLiteral("num_sup_ins_hdr")));
    h.sdate = r.value(QStringLiteral("sdate")).toString();
    h.codeType = nullableInt(r.value(QStringLiteral("code_type")));
    h.codeGroup = nullableInt(r.value(QStringLiteral("code_group")));
    h.insCodePerson = intOf(r, "ins_code_person");
    h.insTime = r.value(QStringLiteral("ins_time")).toDateTime();
    h.ediCodePerson = r.value(QStringLiteral("edi_code_person"));
    h.ediTime = r.value(QStringLiteral("edi_time")).toDateTime();
    // Any non-zero value, negative included, counts as final; null counts as not final.
    h.finalEdit = intOf(r, "final_edit") != 0;
    h.finalDate = r.value(QStringLiteral("final_date")).toString();
    h.nameType = r.value(QStringLiteral("name_type")).toString();
    return h;
}

ClaimRow ClaimRow::fromRecord(const QSqlRecord& r)
{
    ClaimRow row;
    row.id = intOf(r, "id_sup_ins_itm");
    row.headerId = intOf(r, "id_sup_ins_hdr");
    row.numDoc = nullableInt(r.value(QStringLiteral("num_doc")));
    row.codePerson = intOf(r, "code_person");
    // Null and 0 both give 0 here, so isDependant() is false and beneficiary() returns codePerson.
    // With codePerson 40 and subCodePerson 51, beneficiary() returns 51.
    row.subCodePerson = intOf(r, "sub_code_person");
    row.codeCenter = intOf(r, "code_center");
    row.codeType = intOf(r, "code_type");
    row.codeService = intOf(r, "code_service");
    row.sdate = r.value(QStringLiteral("sdate")).toString();
    row.tarkhisDate = r.value(QStringLiteral("tarkhisdate")).toString();
    row.itmRegDate = r.value(QStringLiteral("itm_regdate")).toString();
    row.damage = Money::fromField(r.value(QStringLiteral("m_damage")));
    row.price = Money::fromField(r.value(QStringLiteral("m_price")));
    row.repare = Money::fromField(r.value(QStringLiteral("m_repare")));
    row.description = r.value(QStringLiteral("description")).toString();
    row.numLet = r.value(QStringLiteral("num_let")).toString();
    row.nameLocation = r.value(QStringLiteral("name_location")).toString();
    row.insCodePerson = intOf(r, "ins_code_person");
    row.insTime = r.value(QStringLiteral("ins_time")).toDateTime();
    row.ediCodePerson = r.value(QStringLiteral("edi_code_person"));
    row.ediTime = r.value(QStringLiteral("edi_time")).toDateTime();
    return row;
}

} // namespace zz
