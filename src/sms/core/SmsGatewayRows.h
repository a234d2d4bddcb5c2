#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace zz {

// The gateway connection rows (sms_parameter). The sender program works only
// while exactly one row is active.
namespace SmsGatewayRows {

// The columns a user edits in the parameter grid, in grid order (the password
// is not among them: it is set through setPassword, scrambled).
const QStringList& editableColumns();

// The placeholder password of a new row (one character, stored as it is).
inline const QString kPlaceholderPassword = QStringLiteral("*");

// The values a new row starts with: active, the provider name "name_sms_company".
QVariantMap newRowDefaults();

// Inserts a row with id = largest id + 1 (1 in an empty table), taken under the
// table's numbering lock; values not named get the defaults above. Returns the id.
qint64 insert(const QVariantMap& values);
// Writes the named editable columns of the row; unknown names are ignored.
void update(qint64 id, const QVariantMap& values);
void remove(qint64 id);
void setActive(qint64 id, bool active);
// Stores the password scrambled (ScrambleText, store direction).
void setPassword(qint64 id, const QString& plain);

int activeCount();

} // namespace SmsGatewayRows

// The message kinds (sms_title): code highest + 1, sending window 08:00-20:00.
namespace SmsTitleRows {

const QStringList& editableColumns(); // name_sms, active, stime, etime
QVariantMap newRowDefaults();
qint64 insert(const QVariantMap& values);
void update(qint64 codeSms, const QVariantMap& values);
void remove(qint64 codeSms);
void setActive(qint64 codeSms, bool active);

} // namespace SmsTitleRows

} // namespace zz
