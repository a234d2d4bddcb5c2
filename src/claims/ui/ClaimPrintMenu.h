#pragma once

#include <QObject>
#include <QString>

class QMenu;

namespace zz {

class ClaimEntryPage;
class TSup_Ins_DMF;

// The print menu "چاپ " and the summary menu "گزارشات سرجمع" of the claims
// window: every report with Show (preview), Design (the template editor) and
// Target (the template folder). Each Show first remembers the panel's row-date
// range for the user; each report gets its data sets by the names the
// templates use, and the shipped templates under FR/Sup_Ins work at once.
class ClaimPrintMenu : public QObject
{
    Q_OBJECT

public:
    enum class Report
    {
        OnAccount,         // Alal_Hesab
        DependantLetter,   // Moarefi_Name_Takafol
        Letter,            // Moarefi_single1..6, and letter 7
        SingleLetter,      // Moarefi_Name_single_1..5
        OneDocument,       // Para_Clinic_One_Sanad
        FilteredDocuments, // Para_Clinic_List_1_
        Hospital,          // Bimarestan_One_Person
        List1,             // Sup_Ins_itm_1_
        CentreTotals,      // Sum_Name_Center
        WorkplaceTotals,   // Sum_Name_Location
        RegisteredPersons, // S_Service_Location
        WorkplacePersons,  // 1_Location_Persons
        PaymentList,       // Sum_m_repare_person
    };

    ClaimPrintMenu(TSup_Ins_DMF* dm, ClaimEntryPage* page, QMenu* printMenu, QMenu* summaryMenu,
                   QObject* parent = nullptr);

    // Show (mode 2) or Design (mode 3) of a report; `number` picks the letter.
    // False when it was refused (a message was shown) or its template is missing.
    bool run(Report report, int mode, int number = 0);
    // The template file of a report.
    static QString templateName(Report report, int number = 0);
    // Target: the template folder in the file browser.
    static void openTemplateFolder();

private:
    bool paymentList(int mode);

    TSup_Ins_DMF* m_dm;
    ClaimEntryPage* m_page;
};

} // namespace zz
