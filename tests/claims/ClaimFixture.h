/*
 * Fills a fresh database with a few persons, one centre and two services, and offers helpers that
 * add claim headers, claim rows and price limits to it. A test calls prepare first, then header,
 * row and the limit helpers for its own case, and reads a result back with repareOf. The helpers
 * insert straight through SQL and return nothing, so the ids a test passes in are how it finds its
 * rows again.
 */
#pragma once

#include "Rows.h"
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
        // The same day as TodayDate above: 1403/05/10 in the Persian calendar is 31 July 2024.
        // Change the two together, or code reading the clock and code reading the session will
        // disagree.
        Clock::setFixed(QDateTime(QDate(2024, 7, 31), QTime(9, 30, 0)));
        // Kept in a variable because the dependant below is linked through it.
        const auto head = test::person(kHead)
                              .name(QStringLiteral("علی رضایی"))
                              .nationalId(QStringLiteral("0000000100"))
                              .asHead()
                              .active()
                              .with("code_work_status", 1);
        head.store();
        test::person(kDependant)
            .name(QStringLiteral("مریم رضایی"))
            .nationalId(QStringLiteral("0000000101"))
            .dependantOf(head, 1)
            .active()
            .with("code_work_status", 1)
            .store();
        // Differs from the first head in its work status, -1 instead of 1.
        test::person(kRetired)
            .name(QStringLiteral("حسن کریمی"))
            .nationalId(QStringLiteral("0000000102"))
            .asHead()
            .active()
            .with("code_work_status", -1)
            .store();
        // A dependant whose head is not on the register.
        test::person(kOrphan)
            .name(QStringLiteral("زهرا نوری"))
            .nationalId(QStringLiteral("0000000103"))
            .relation(1)
            .with("up_code_person", 0)
            .with("up_national_id", QStringLiteral("0000009999"))
            .active()
            .with("code_work_status", 1)
            .store();
        Db::exec(QStringLiteral("INSERT INTO sup_ins_center (code_center, name_center) VALUES (?, ?)"),
                 {kCenter, QStringLiteral("درمانگاه مهر")});
        // Both services get c1 = 501, the default type in row. The last value, bazneshateh, is
        // what separates them: 1 for 501101 and 0 for 501102.
        const QString service = QStringLiteral(
            "INSERT INTO sup_ins_service (code_service, name_service, cns, c1, active, bazneshateh) "
            "VALUES (?, ?, ?, 501, 1, ?)");
        Db::exec(service, {kService, QStringLiteral("ویزیت پزشک عمومی"), QStringLiteral("0501101"), 1});
        Db::exec(service, {kService2, QStringLiteral("آزمایش خون"), QStringLiteral("0501102"), 0});
        // Comes last, so a test starts with no prompts recorded from the preparation.
        Prompt::clearShown();
    }

    // The date is fixed at nine days before the session's date, and the default creator is the
    // user that prepare logs in.
    static void header(int id, int number, int type, int group, bool final = false, int creator = 1)
    {
        Db::exec(QStringLiteral(
                     "INSERT INTO sup_ins_hdr (id_sup_ins_hdr, num_sup_ins_hdr, sdate, code_type, "
                     "code_group, ins_code_person, final_edit) VALUES (?, ?, '1403/05/01', ?, ?, ?, ?)"),
                 {id, number, type, group, creator, final ? 1 : 0});
    }

    // The one amount fills m_damage, m_price and m_repare alike: passing 5000 stores 5000 in all
    // three, so a later difference between them comes from the code under test. The centre is
    // fixed to kCenter.
    static void row(int id, int header, int person, int sub, int service, qint64 repare, int type = 501,
                    const QString& numLet = QString())
    {
        Db::exec(
            QStringLiteral("INSERT INTO sup_ins_itm (id_sup_ins_itm, id_sup_ins_hdr, num_doc, code_person, "
                           "sub_code_person, code_center, code_type, code_service, sdate, m_damage, m_price, "
                           "m_repare, num_let) VALUES (?, ?, 1, ?, ?, ?, ?, ?, '1403/05/01', ?, ?, ?, ?)"),
            {id, header, person, sub, kCenter, type, service, repare, repare, repare, numLet});
    }

    // prepare stores no limits, so a test that needs one adds it here by service, or by section
    // type with typeLimit.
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

    // Returned as text with trailing zeros removed, so a stored 1500.00 reads "1500" and can be
    // compared exactly, whatever the column's scale.
    static QString repareOf(int rowId)
    {
        return Db::scalar(QStringLiteral(
                              "SELECT trim_scale(m_repare)::text FROM sup_ins_itm WHERE id_sup_ins_itm = ?"),
                          {rowId})
            .toString();
    }
};

} // namespace zz::test
