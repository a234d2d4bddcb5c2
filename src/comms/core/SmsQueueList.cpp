/*
 * Supplies the paged query for the SMS queue list and the wording for its state column.
 */
#include "SmsQueueList.h"

namespace zz::SmsQueueList {

PagedStatement statement()
{
    PagedStatement s;
    // The newest rows are cut out before the joins, so the limit counts queue rows. The LEFT JOINs
    // keep messages that have no matching person or title.
    s.sql = QStringLiteral(
        "SELECT q.sms_num, q.sms_msg, q.state, q.attempts, q.sent_time, q.last_error, q.code_send, "
        "p.name_person, t.name_sms, q.sdate, q.stime, q.etime, q.edate, q.id, q.code_user_ins, "
        "q.code_person, "
        "q.code_sms, q.ins_time, q.inbox "
        "FROM (SELECT * FROM sms ORDER BY id DESC LIMIT ?) q "
        "LEFT JOIN person p ON p.code_person = q.code_person "
        "LEFT JOIN sms_title t ON t.code_sms = q.code_sms");
    s.params = {kNewestRows};
    s.keyColumns = {QStringLiteral("id")};
    s.descending = true;
    return s;
}

QString stateText(const QString& state)
{
    if (state == QLatin1String("queued"))
        return QStringLiteral("در صف");
    if (state == QLatin1String("sent"))
        return QStringLiteral("فرستاده شد");
    if (state == QLatin1String("failed"))
        return QStringLiteral("ناموفق");
    if (state == QLatin1String("old"))
        return QStringLiteral("قدیمی");
    // A state without a translation is shown as stored, so a new one stays visible.
    return state;
}

} // namespace zz::SmsQueueList
