#pragma once

// What the person window's source files share: page sizes, texts, the detail
// page's boxes, the grid's default columns and small helpers.

#include <QString>
#include <QtGlobal>

#include <limits>

class QComboBox;
class QSqlQueryModel;

namespace zz::person_window {

// Rows of a search list read at once; scrolling to the end of a cut list
// reads the next page. The row count says when a list was cut.
constexpr qint64 kSearchRows = 200;
// Rows of the all, active and inactive lists read at once.
constexpr qint64 kListRows = 500;

// The navigator's jumps to the ends of the list.
constexpr int kFirstRow = std::numeric_limits<int>::min();
constexpr int kLastRow = std::numeric_limits<int>::max();

inline const QString kNoPermission = QStringLiteral(" No Permission  ");
inline const QString kStandardTitle = QStringLiteral("نمایش 100 نفر آخر لیست ");

struct EditField
{
    const char* name;
    const char* column;
    const char* hint;
    int maxLength;
};

// The detail page's boxes, in the order they are laid out.
inline constexpr EditField kEditFields[] = {
    {"DBE_code_person", "code_person", "کد شخص", 0},
    {"DBE_fname", "fname", "First Name", 50},
    {"DBE_lname", "lname", "Last Name", 50},
    {"DBE_father", "father", "Father Name", 50},
    {"DBE_name_person", "name_person", "Nickname", 100},
    {"DBE_national_id", "national_id", "National ID", 10},
    {"DBE_mobil", "mobil", "Mobil", 50},
    {"DBE_tel", "tel", "Tel", 50},
    {"DBE_fax", "fax", "Fax", 50},
    {"DBE_birthdate", "birthdate", "Birth Date", 10},
    {"DBE_marriagedate", "marriagedate", "Marriage Date", 10},
    {"DBE_up_code_person", "up_code_person", "کد سرپرست", 0},
    {"DBE_up_national_id", "up_national_id", "کد ملی سرپرست", 10},
    {"DBE_ins_num", "ins_num", "شماره بیمه", 20},
    {"DBE_acc_num", "acc_num", "شماره حساب", 20},
    {"DBE_code_location", "code_location", "کد محل خدمت", 0},
    {"DBE_email", "email", "Email", 50},
    {"DBE_web", "web", "Web", 50},
    {"DBE_economical_id", "economical_id", "Economical ID", 15},
    {"DBE_sdate", "sdate", "Start Date", 10},
    {"DBE_edate", "edate", "End Date", 10},
    {"DBE_country", "country", "کد حقوقی", 50},
    {"DBE_province", "province", "Province", 50},
    {"DBE_city", "city", "City", 50},
    {"DBE_address1", "address1", "Address 1", 200},
    {"DBE_postal_code1", "postal_code1", "Postal Code 1", 10},
    {"DBE_address2", "address2", "Address 2", 200},
    {"DBE_postal_code2", "postal_code2", "Postal Code 2", 10},
};

struct ListField
{
    const char* name;
    const char* column;     // the person column holding the key
    const char* keyColumn;  // key column of the list's data set
    const char* nameColumn; // shown column of the list's data set
    const char* hint;
};

// Default columns of the list grid: caption, column, width (0: default).
struct GridColumn
{
    const char* caption;
    const char* column;
    int width;
    bool bold;
};
inline constexpr GridColumn kGridColumns[] = {
    {"کد رایانه ای", "code_person", 100, true},
    {"نام و نام خانوادگی", "name_person", 150, false},
    {"کد ملی", "national_id", 100, false},
    {"کد ملی سرپرست", "up_national_id", 110, false},
    {"ارتباط", "name_relation", 100, false},
    {"نام محل", "name_location", 150, false},
    {"تلفن همراه", "mobil", 100, true},
    {"تاریخ تولد", "birthdate", 100, false},
    {"کد محل", "code_location", 100, false},
    {"کد وضعیت استخدامی", "code_work_status", 130, false},
    {"وضعیت استخدامی", "name_work_status", 110, false},
    {"کد شرکت", "code_company", 100, false},
    {"شرکت", "name_company", 100, false},
    {"وضعیت", "active", 100, false},
    {"دلیل وضعیت", "name_activetype", 0, false},
    {"شماره حساب", "acc_num", 100, false},
};

// The user may run administrator commands (ab_admin, or an administrator).
bool hasAdminRight();
// The user holds this right of person_access.
bool hasRight(const char* right);
// Fills a drop-down list with a data set's names, keyed by its key column.
void fillList(QComboBox* box, QSqlQueryModel& model, const QString& keyColumn, const QString& nameColumn);

} // namespace zz::person_window
