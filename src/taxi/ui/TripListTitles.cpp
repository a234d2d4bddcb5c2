/*
 * Changes only what the trip list displays: Persian column headings, check marks for two flag
 * columns and a Persian date for the post time. Rows, columns and other roles pass through from
 * the source model unchanged.
 */
#include "TripListTitles.h"

#include <ModuleTables.h>
#include <PersianDate.h>

#include <QDateTime>

namespace zz {

namespace {

// code_service, time_out, time_in, name_person, name_person_driver,
// name_machine, mabda, maghsad, saghf, bed, bes, sahm, tasviye, tarikh_out,
// anjam, tarikh_in, modat, post_time
const char* const kTitles[TripListTitles::kShownColumns] = {
    "كد",          "ساعت",    "ساعت",      "مشترك", "راننده", "ماشين", "مبدا",  "مقصد", "سقف",
    "قابل پرداخت", "پرداختي", "سهم آژانس", "ت",     "رفت",    "ا",     "برگشت", "مدت",  "زمان ثبت"};

// Zero-based positions in the column order listed above kTitles: code_service is 0, so tasviye is
// 12. Reordering the list's columns means changing these and the titles together.
constexpr int kTasviye = 12;
constexpr int kAnjam = 14;
constexpr int kPostTime = 17;

} // namespace

QVariant TripListTitles::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The bounds check keeps a section past the last title from reading beyond kTitles; it gets
    // the source's heading instead.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < kShownColumns)
        return QString::fromUtf8(kTitles[section]);
    return QIdentityProxyModel::headerData(section, orientation, role);
}

QVariant TripListTitles::data(const QModelIndex& index, int role) const
{
    if (role == Qt::DisplayRole && (index.column() == kTasviye || index.column() == kAnjam))
        return ModuleTables::flagValue(QIdentityProxyModel::data(index, role)) ? QStringLiteral("✓")
                                                                               : QString();
    if (role == Qt::DisplayRole && index.column() == kPostTime) {
        const QVariant v = QIdentityProxyModel::data(index, role);
        // A null post time gives a blank cell, not a formatted invalid date.
        if (v.isNull())
            return {};
        const QDateTime t = v.toDateTime();
        return persianDateText(t.date()) + QLatin1Char(' ') + t.toString(QStringLiteral("HH:mm:ss"));
    }
    return QIdentityProxyModel::data(index, role);
}

} // namespace zz
