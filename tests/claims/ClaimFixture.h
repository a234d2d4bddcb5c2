#pragma once

#include "TestDatabase.h"

#include <ClaimEntryState.h>
#include <Clock.h>
#include <Database.h>
#include <Prompt.h>
#include <SessionState.h>

namespace zz::test {

// A small register for the claims tests: one household (head 100, dependant
// 101), a retired head 102, a dependant 103 whose head is missing, centre 12,
// services 501101 and 501102 of section type 501.
struct ClaimFixture
{
    static constexpr int kHead = 100;
    static constexpr int kDependant = 101;
    static constexpr int kRetired = 102;
    static constexpr int kOrphan = 103;
    static constexpr int kCenter = 12;
    static constexpr int kService = 501101;
    static constexpr int kService2 = 501102;

    static void prepare()
    {
        TestDatabase::createFresh();
        resetSession();
        resetClaimEntryState();
        SessionState& s = session();
        s.UserCode = 1;
        s.UserName = QStringLiteral("a");
        s.IsAdmin = true;
        s.TodayDate = QStringLiteral("1403/05/10");
        Clock::setFixed(QDateTime(QDate(2024, 7, 31), QTime(9, 30, 0)));
        const QString person = QStringLiteral(
            "INSERT INTO person (code_person, name_person, national_id, up_national_id, up_code_person, "
            "code_relation, active, code_work_status) VALUES (?, ?, ?, ?, ?, ?, 1, ?)");
        Db::exec(person, {kHead, QStringLiteral("علی رضایی"), QStringLiteral("0000000100"),
                          QStringLiteral("0000000100"), kHead, 0, 1});
        Db::exec(person, {kDependant, QStringLiteral("مریم رضایی"), QStringLiteral("0000000101"),
                          QStringLiteral("0000000100"), kHead, 1, 1});
        Db::exec(person, {kRetired, QStringLiteral("حسن کریمی"), QStringLiteral("0000000102"),
                          QStringLiteral("0000000102"), kRetired, 0, -1});
        Db::exec(person, {kOrphan, QStringLiteral("زهرا نوری"), QStringLiteral("0000000103"),
                          QStringLiteral("0000009999"), 0, 1, 1});
        Db::exec(QStringLiteral("INSERT INTO sup_ins_center (code_center, name_center) VALUES (?, ?)"),
                 {kCenter, QStringLiteral("درمانگاه مهر")});
        const QString service = QStringLiteral(
            "INSERT INTO sup_ins_service (code_service, name_service, cns, c1, active, bazneshateh) "
            "VALUES (?, ?, ?, 501, 1, ?)");
        Db::exec(service, {kService, QStringLiteral("ویزیت پزشک عمومی"), QStringLiteral("0501101"), 1});
        Db::exec(service, {kService2, QStringLiteral("آزمایش خون"), QStringLiteral("0501102"), 0});
        Prompt::clearShown();
    }

    static void header(int id, int number, int type, int group, bool final = false, int creator = 1)
    {
        Db::exec(QStringLiteral(
                     "INSERT INTO sup_ins_hdr (id_sup_ins_hdr, num_sup_ins_hdr, sdate, code_type, "
                     "code_group, ins_code_person, final_edit) VALUES (?, ?, '1403/05/01', ?, ?, ?, ?)"),
                 {id, number, type, group, creator, final ? 1 : 0});
    }

    static void row(int id, int header, int person, int sub, int service, qint64 repare, int type = 501,
                    const QString& numLet = QString())
    {
        Db::exec(
            QStringLiteral("INSERT INTO sup_ins_itm (id_sup_ins_itm, id_sup_ins_hdr, num_doc, code_person, "
                           "sub_code_person, code_center, code_type, code_service, sdate, m_damage, m_price, "
                           "m_repare, num_let) VALUES (?, ?, 1, ?, ?, ?, ?, ?, '1403/05/01', ?, ?, ?, ?)"),
            {id, header, person, sub, kCenter, type, service, repare, repare, repare, numLet});
    }

    static void serviceLimit(int service, qint64 limit)
    {
        Db::exec(
            QStringLiteral("INSERT INTO sup_ins_service_limit (code_service, limits_price) VALUES (?, ?)"),
            {service, limit});
    }

    static void typeLimit(int type, qint64 limit)
    {
        Db::exec(
            QStringLiteral("INSERT INTO sup_ins_service_type_limit (code_type, limits_price) VALUES (?, ?)"),
            {type, limit});
    }

    static QString repareOf(int rowId)
    {
        return Db::scalar(QStringLiteral(
                              "SELECT trim_scale(m_repare)::text FROM sup_ins_itm WHERE id_sup_ins_itm = ?"),
                          {rowId})
            .toString();
    }
};

} // namespace zz::test
