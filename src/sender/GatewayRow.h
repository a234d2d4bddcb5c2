#pragma once

#include "HttpGateway.h"

#include <QSqlDatabase>

#include <memory>
#include <optional>

namespace zz {

// The active gateway row of sms_parameter, with its password unscrambled; none
// unless exactly one row is active (activeRows tells how many are).
std::optional<GatewaySettings> ReadActiveGateway(QSqlDatabase db, int* activeRows);

// The prefix of sms_host that names a GSM modem instead of an HTTP provider:
// "modem:/dev/ttyUSB0".
inline const QString kModemPrefix = QStringLiteral("modem:");

} // namespace zz
