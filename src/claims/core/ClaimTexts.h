#pragma once

#include <QString>

namespace zz::ClaimTexts {

// Messages and questions of the claims module, exactly as users know them
// (leading and trailing blanks belong to the texts).
inline const QString kNoPermission = QStringLiteral(" No Permission  ");
inline const QString kFinalised = QStringLiteral(" Final Edit is True No Del & Edit ");
inline const QString kDeleteRowsFirst = QStringLiteral(" Please Del Child Record First ");
inline const QString kAskNewDocument = QStringLiteral("  سند جدید ؟ ");
inline const QString kAskEditDocument = QStringLiteral(" Edit Sanad ? ");
inline const QString kAskDeleteDocument = QStringLiteral(" Del Sanad ? ");
inline const QString kAskNewRow = QStringLiteral(" سرویس جدید  ? "); // + the document type's name
inline const QString kAskEditRow = QStringLiteral(" edit Service ? ");
inline const QString kAskDeleteRow = QStringLiteral(" Del Service ? ");
inline const QString kAskDeleteZeroRows = QStringLiteral(" حذف رکورد های  صفر انجام شود  ? ");
inline const QString kAskPropagate = QStringLiteral(" سایر رکورد های این سند بروز شود  ؟     ");
inline const QString kRepareAboveDamage = QStringLiteral(" مبلغ غرامت نباید بزرگتر از خسارت باشد  ");
inline const QString kServiceCeilingReached = QStringLiteral("  رسیده به سقف بابت سرویس    ");
inline const QString kTypeCeilingReached = QStringLiteral("  رسیده به  سقف بابت  نوع بخش   ");
inline const QString kCeilingRemaining = QStringLiteral(" مبلغ مانده از سقف   : "); // + the amount
inline const QString kRowsDeleted = QStringLiteral("  رکورد حذف شد  "); // "  تعداد   " + n + this
inline const QString kRowsUpdated = QStringLiteral("  رکورد بروز شد  ");
inline const QString kCount = QStringLiteral("  تعداد   ");
inline const QString kFinalSet = QStringLiteral(" Final Edit set True  For  :");
inline const QString kFinalCleared = QStringLiteral(" Final Edit set False For  :");
inline const QString kChooseType = QStringLiteral(" لطفا نوع سند مشخص شود ");
inline const QString kChooseGroup = QStringLiteral(" لطفا نوع گروهی و طرف قرارداد مشخص شود  ");
inline const QString kCaptionPrefix = QStringLiteral(" خدمات تکمیل درمان شماره سند : ");
inline const QString kWindowCaption = QStringLiteral("خــدمات تکمیل درمان");
// The document no longer exists (another workstation deleted it).
inline const QString kDocumentGone = QStringLiteral(" این سند دیگر وجود ندارد ");
// A number typed by hand that another document of the group already carries.
inline const QString kNumberTaken = QStringLiteral(" این شماره سند قبلا ثبت شده است ");
// Row rules of the window and the pickers.
inline const QString kRepareAboveDamageField = QStringLiteral(" مبلغ غرامت نباید بزرگتر از مبلغ خسارت باشد ");
inline const QString kFutureDate = QStringLiteral("تاریخ بزرگتر از تاریخ جاری  میباشد");
inline const QString kDateOutOfRange = QStringLiteral("تاریخ سند در بازه تاریخی معتبر نمی باشد");
inline const QString kCeilingProcedure = QStringLiteral(" محدودیت  سقف  ");
inline const QString kRetiredRefused1 = QStringLiteral(
    " برای افراد بازنشسته صرفا اسنادمعرفی نامه  و دندانپزشکی ، داروخانه و پاراکلینیکی  معتبر می باشد");
inline const QString kRetiredRefused2 = QStringLiteral(" لطفا نسبت  به تصحیح نوع سند اقدام نمایید");
inline const QString kChooseSectionType = QStringLiteral("لطفا نوع انتخاب شود");
// A dependant whose head of household is not in the register.
inline const QString kHeadNotFound = QStringLiteral(" سرپرست این شخص در فهرست اشخاص پیدا نشد ");
// Text typed into an amount or percent field that is not a number.
inline const QString kNotAnAmount = QStringLiteral(" مبلغ وارد شده عدد معتبر نیست : ");
inline const QString kNotAPercent = QStringLiteral(" درصد کسر باید عدد صحیح بین ۰ تا ۱۰۰ باشد : ");

// A letter or a quote typed into a number field of the search panel.
inline const QString kNotANumber = QStringLiteral(" مقدار وارد شده باید عدد باشد : ");
// Search panel and print menu.
inline const QString kNothingFound = QStringLiteral(" اطلاعاتی یافت نگردید  "); // + the value
inline const QString kNoneChosen = QStringLiteral("از لیست مقداری انتخاب نگردیده است");
inline const QString kServicesTitle = QStringLiteral("لیست سرویسها");
inline const QString kCentresTitle = QStringLiteral("لیست مراکز");

inline const QString kTypeNotANumber = QStringLiteral(" نوع سند باید عدد باشد ");
// Payment list, bank files and their messages.
inline const QString kAskExcel = QStringLiteral("  Export To Excel ? ");
inline const QString kAskBankFiles = QStringLiteral("  Bank TXT  ? ");
inline const QString kPaymentFieldsMissing =
    QStringLiteral("  لطفا محدوده تاریخ , محدوده سند و نوع  سند را وارد نمایید    ");
inline const QString kSettingsRows = QStringLiteral(" table sup_ins_itm_setting more tahn one record  ");
inline const QString kSettingsEmpty =
    QStringLiteral(" حساب برداشت یا نام بانک در تنظیمات خدمات تکمیل درمان خالی است؛ فایل بانک نوشته نشد ");
inline const QString kBankRowsAtFault =
    QStringLiteral(" فایل بانک نوشته نشد. شماره حساب این افراد خالی یا نادرست است یا مبلغ منفی دارند : ");
inline const QString kBankFileFailed = QStringLiteral(" فایل بانک نوشته نشد : ");
inline const QString kSmsAskPrefix = QStringLiteral(" آیا برای ");
inline const QString kSmsAskSuffix = QStringLiteral("پیامک  ارسال  گردد؟؟؟؟");
inline const QString kSmsQueuedAll = QStringLiteral("پیامک ها در لیست  جهت ارسال قرار گرفت");
inline const QString kSmsGreeting = QStringLiteral(" همکار محترم مبلغ");
inline const QString kSmsClosing = QStringLiteral("ریال بابت خدمات تکمیل درمان واریز گردید.");

// Group finalisation.
inline const QString kGroupFinalNoRight = QStringLiteral("کاربر گرامی جهت عملیات درخواستی مجوز ندارید");
inline const QString kGroupFinalRange = QStringLiteral("محدوده شماره اسناد را درست و کامل وارد نمایید");
inline const QString kGroupFinalNone = QStringLiteral("شماره اسناد اعلام شده معتبر نمی باشد");
inline const QString kGroupFinalDone = QStringLiteral("ثبت نهایی اسناد اعلام شده با موفقیت انجام پذیرفت");
inline const QString kBadDate = QStringLiteral(" تاریخ وارد شده معتبر نیست : ");

// Per-person summary.
inline const QString kChoosePerson = QStringLiteral(" لطفا کد شخص را مشخص نمایید ");
inline const QString kPersonUnknown = QStringLiteral(" کد پرسنلی نا مشخص است  ");

} // namespace zz::ClaimTexts
