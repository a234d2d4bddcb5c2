#pragma once

#include <QString>

namespace zz {

// Person lookups by national identity number and by code, shared with the
// claims windows. The number or code is always a bound value.

// code_person of the first person with this national id; 0 when there is none.
qint64 FindPersonCodeByNationalId(const QString& nationalId);

// " کد برنامه " + LF CR + code + LF CR LF CR + name + LF CR LF CR + "کد ملی  " +
// LF CR + national id, for the first person with this national id; empty when
// there is none. In debug mode the statement is traced (WriteSqlTrace).
QString DescribePersonByNationalId(const QString& nationalId);

// " کلید : " + national id + "  :  " + name + "  :   " + workplace name when
// exactly one person has this code; otherwise shows "Record Count person <> 1  "
// + code and returns an empty text.
QString DescribePersonByCode(const QString& code);

} // namespace zz
