/*
 * Turns an act into the report data of its invoice: one data set with a row per item, and single
 * texts for the header and the totals. The cells of a row are matched by position with fields,
 * captions and numeric, so a new column has to go into all four at the same place. Everything
 * comes from the draft and the names passed in, without a query, so an unsaved act can be printed
 * too.
 */
#include "ActInvoice.h"

namespace zz::ActInvoice {

namespace {

// Used for the amounts in the item rows; the totals take the default format of Money.
constexpr QStringView kItemPattern = u"###,###,###,###,###,0";

} // namespace

ReportData data(const ActDraft& act, const Names& names)
{
    ReportData d;
    ReportDataSet items;
    items.name = QStringLiteral("DB_actitm");
    items.fields = {
        QStringLiteral("row_id"),    QStringLiteral("code_service"), QStringLiteral("name_service"),
        QStringLiteral("qout"),      QStringLiteral("cost"),         QStringLiteral("price"),
        QStringLiteral("insurance"), QStringLiteral("discount"),     QStringLiteral("difference"),
        QStringLiteral("debtor"),    QStringLiteral("description")};
    items.captions = {QStringLiteral("ردیف"),   QStringLiteral("کد"),    QStringLiteral("خدمت"),
                      QStringLiteral("تعداد"),  QStringLiteral("فی"),    QStringLiteral("مبلغ"),
                      QStringLiteral("بیمه"),   QStringLiteral("تخفیف"), QStringLiteral("تفاوت"),
                      QStringLiteral("بدهکار"), QStringLiteral("توضیح")};
    // One flag per field: true for the six amounts from cost to debtor. The quantity, qout, counts
    // as text here.
    items.numeric = {false, false, false, false, true, true, true, true, true, true, false};
    Money price, insurance, discount, difference;
    for (const ActItem& item : act.items) {
        // The three insurance shares are printed as one figure: 600, 50 and 0 show as 650. The
        // total adds up the same sum, so it agrees with the column.
        const Money allInsurance = item.insurance + item.insurance1 + item.insurance2;
        items.rows.append({QString::number(item.rowId), QString::number(item.codeService), item.nameService,
                           item.qout.toString(), item.cost.format(kItemPattern),
                           item.price.format(kItemPattern), allInsurance.format(kItemPattern),
                           item.discount.format(kItemPattern), item.difference.format(kItemPattern),
                           item.debtor.format(kItemPattern), item.description});
        price += item.price;
        insurance += allInsurance;
        discount += item.discount;
        difference += item.difference;
    }
    d.dataSets.append(items);
    const ActHeader& h = act.header;
    // An act with id 0 has only a provisional number, which save assigns anew, so the invoice
    // leaves it blank.
    d.texts.insert(QStringLiteral("num_acthdr"), h.id == 0 ? QString() : QString::number(h.number));
    d.texts.insert(QStringLiteral("sdate"), h.sdate);
    d.texts.insert(QStringLiteral("code_person"),
                   h.codePerson == 0 ? QString() : QString::number(h.codePerson));
    d.texts.insert(QStringLiteral("name_person"), h.namePerson);
    d.texts.insert(QStringLiteral("name_insurance"), names.insurance);
    d.texts.insert(QStringLiteral("name_section"), names.section);
    d.texts.insert(QStringLiteral("name_expert"), names.expert);
    d.texts.insert(QStringLiteral("total_price"), price.format());
    d.texts.insert(QStringLiteral("total_insurance"), insurance.format());
    d.texts.insert(QStringLiteral("total_discount"), discount.format());
    d.texts.insert(QStringLiteral("total_difference"), difference.format());
    // Summed from the items of the draft and not taken from header.debtor, which save refreshes,
    // so unsaved changes count.
    d.texts.insert(QStringLiteral("total_debtor"), act.debtorTotal().format());
    return d;
}

} // namespace zz::ActInvoice
