#pragma once

#include "Database.h"

#include <functional>

namespace zz {

// A table whose rows are numbered "highest code + 1".
struct KeyColumn
{
    const char* table;
    const char* column;
};

namespace Keys {
inline constexpr KeyColumn Person{"person", "code_person"};
inline constexpr KeyColumn Service{"service", "code_service"};
inline constexpr KeyColumn Job{"person_job", "code_job"};
inline constexpr KeyColumn SmsTitle{"sms_title", "code_sms"};
inline constexpr KeyColumn Education{"person_education", "code_education"};
inline constexpr KeyColumn Sex{"person_sex", "code_sex"};
} // namespace Keys

// Next codes. The numbers stay what users know ("highest + 1", 1 on an empty
// table), but two workstations never get the same one: the number is taken under
// a per-table advisory lock that the taking transaction holds until it ends, so
// the next workstation reads the highest code only after the row is in.
namespace NextCode {

// The highest code of the table (0 when the table is empty). No lock.
qint64 highest(const KeyColumn& key, QSqlDatabase db = Db::adoc());

// Locks the table's numbering for the rest of the current transaction and
// returns highest + 1. Call it inside a Transaction, then insert the row.
qint64 take(const KeyColumn& key, QSqlDatabase db = Db::adoc());

// Runs insert(code) in a transaction of its own with a freshly taken code.
qint64 insertWithNextCode(const KeyColumn& key, const std::function<void(qint64 code)>& insert,
                          QSqlDatabase db = Db::adoc());

} // namespace NextCode

} // namespace zz
