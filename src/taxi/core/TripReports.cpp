/*
 * Builds the data for two printed forms as named texts and, for the list, a table of rows. The
 * list form runs the caller's paged statement in full and formats each row as it is read. The
 * receipt takes two steps: the names are looked up from the trip's codes first, then passed in
 * with the trip, so filling the receipt itself runs no query.
 */
#include "TripReports.h"

#include <Database.h>
#include <SessionState.h>

namespace zz::TripReports {

namespace {

constexpr QStringView kPattern = u"###,###,###,###,###,0";

QString text(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString().trimmed();
}

} // namespace

ReportData listData(const PagedStatement& listed)
{
    ReportDataSet set;
    set.name = QStringLiteral("DB_Q_Service");
    // Fields, captions, the numeric marks and the values of each appended row are matched by
    // position, so a new column has to be added to all four at the same place.
    set.fields = {QStringLiteral("code_service"), QStringLiteral("tarikh_out"), QStringLiteral("name_person"),
                  QStringLiteral("name_person_driver"), QStringLiteral("time_out")};
    set.captions = {QStringLiteral("کد"), QStringLiteral("تاریخ "), QStringLiteral("مشترک"),
                    QStringLiteral("راننده"), QStringLiteral("تاریخ و ساعت")};
    set.numeric = {false, false, false, false, false};
    // The ordered statement gives the print the same filter and order as the list it was made
    // from.
    QSqlQuery q = Db::exec(listed.orderedSql(), listed.params);
    q.setForwardOnly(true);
    // The last value joins the departure day and time with a space, so the time_out field of the
    // data set carries both, unlike the database column of that name.
    while (q.next())
        set.rows.append({text(q.value(QStringLiteral("code_service"))),
                         text(q.value(QStringLiteral("tarikh_out"))),
                         text(q.value(QStringLiteral("name_person"))),
                         text(q.value(QStringLiteral("name_person_driver"))),
                         text(q.value(QStringLiteral("tarikh_out"))) + QLatin1Char(' ') +
                             text(q.value(QStringLiteral("time_out")))});
    ReportData d;
    d.dataSets.append(set);
    d.texts.insert(QStringLiteral("Mem_Title"), QStringLiteral("لیست سرویسها"));
    d.texts.insert(QStringLiteral("count"), QString::number(set.rows.size()));
    return d;
}

TripNames namesOf(const TripRow& t)
{
    TripNames n;
    // A code of 0 means nobody was chosen and skips the query. The customer and the driver are
    // both rows of person, so one lookup serves them.
    auto person = [](qint64 code) {
        return code == 0 ? QString()
                         : Db::scalar(QStringLiteral("SELECT name_person FROM person WHERE code_person = ?"),
                                      {code})
                               .toString()
                               .trimmed();
    };
    n.customer = person(t.codePerson);
    n.driver = person(t.codeDriver);
    if (t.codeMachine != 0)
        n.machine =
            Db::scalar(QStringLiteral("SELECT name_machine FROM taxitel_machine WHERE code_machine = ?"),
                       {t.codeMachine})
                .toString()
                .trimmed();
    if (t.codePath != 0)
        n.path =
            Db::scalar(QStringLiteral("SELECT name_path FROM taxitel_path WHERE code_path = ?"), {t.codePath})
                .toString()
                .trimmed();
    return n;
}

ReportData receiptData(const TripRow& t, const TripNames& names)
{
    ReportData d;
    // The keys are the names the texts are stored under, and their mixed case is part of them. A
    // customer or driver code of 0 is put as blank text so that no 0 is printed.
    auto put = [&d](const char* key, const QString& value) { d.texts.insert(QLatin1String(key), value); };
    put("code_service", QString::number(t.code));
    put("code_person", t.codePerson == 0 ? QString() : QString::number(t.codePerson));
    put("name_person", names.customer);
    put("code_driver", t.codeDriver == 0 ? QString() : QString::number(t.codeDriver));
    put("name_person_driver", names.driver);
    put("name_machine", names.machine);
    put("name_path", names.path);
    put("Mabda", t.mabda);
    put("Maghsad", t.maghsad);
    put("Tarikh_Out", t.tarikhOut);
    put("Time_Out", t.timeOut);
    put("Tarikh_In", t.tarikhIn);
    put("Time_In", t.timeIn);
    put("Bed", t.bed.format(kPattern));
    put("Bes", t.bes.format(kPattern));
    put("Rayegan", t.rayegan ? QStringLiteral("سرویس رایگان") : QString());
    put("sharh", t.sharh);
    return d;
}

} // namespace zz::TripReports
