/*
 * Reads the gateway settings of the sender from the database, going through all active rows so
 * that it can count them as well as copy their columns.
 */
#include "GatewayRow.h"

#include <Database.h>
#include <ScrambleText.h>

#include <QSqlQuery>

namespace zz {

std::optional<GatewaySettings> ReadActiveGateway(QSqlDatabase db, int* activeRows)
{
    QSqlQuery q = Db::exec(db, QStringLiteral("SELECT sms_host, sms_username, sms_password, sms_libkey, "
                                              "sms_proxyserver, sms_proxyport, sms_proxyusername, "
                                              "sms_proxypassword FROM sms_parameter WHERE active <> 0"));
    std::optional<GatewaySettings> found;
    int rows = 0;
    while (q.next()) {
        ++rows;
        // The columns are read by position, so these indexes must follow the order of the SELECT
        // list.
        GatewaySettings s;
        s.host = q.value(0).toString().trimmed();
        s.userName = q.value(1).toString();
        s.password = ScrambleText(q.value(2).toString(), kUnscramble);
        s.libKey = q.value(3).toString();
        s.proxyServer = q.value(4).toString();
        s.proxyPort = q.value(5).toString();
        s.proxyUserName = q.value(6).toString();
        s.proxyPassword = q.value(7).toString();
        found = s;
    }
    if (activeRows)
        *activeRows = rows;
    // With two active rows found holds the last one read, which depends on the row order, so it is
    // dropped; the caller can report the count.
    if (rows != 1)
        return std::nullopt;
    return found;
}

} // namespace zz
