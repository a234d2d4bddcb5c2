/*
 * Builds the print and summary menus and carries out the reports behind them. Each Show or Design
 * command calls run with a report, a mode (2 shows, 3 designs) and, for the letters, a number.
 * There the search range is remembered, the report's queries are opened into a RunData, and their
 * rows go with the template path to the report runner. The payment list branches off early into
 * paymentList, which continues from the report to a spreadsheet, bank files and messages. Where
 * input is missing, the user is told and the run returns false before any report is shown.
 */
#include "ClaimPrintMenu.h"

#include "ClaimEntryPage.h"
#include "ClaimSearchPanel.h"
#include "ClaimSlotGuard.h"

#include <ActivityLog.h>
#include <AppPaths.h>
#include <ClaimReportData.h>
#include <ClaimReportRange.h>
#include <ClaimTexts.h>
#include <ClockTexts.h>
#include <DataSetExport.h>
#include <Database.h>
#include <PaymentList.h>
#include <Prompt.h>
#include <ReportRunner.h>
#include <SessionState.h>
#include <Shell.h>
#include <TSup_Ins_DMF.h>
#include <TemplateFiles.h>
#include <WholeNumber.h>

#include <QAction>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QSqlQueryModel>

#include <limits>

namespace zz {

namespace {

const QString kModule = QStringLiteral("Sup_Ins");

// Missing-template messages: the lists and the payment list name the file this way.
QString notThere(const QString& path)
{
    return QStringLiteral("File \n\r") + path + QStringLiteral("\n\r") + QStringLiteral("  Not Exit !");
}

bool templateThere(const QString& path)
{
    // Comes before the check, so a template put in place by this call already counts as present.
    TemplateFiles::ensureInstalled(path);
    return QFileInfo::exists(path);
}

// The data sets of a run: the models stay alive until the report has been shown.
struct RunData
{
    // Held by pointer so that the address add() hands out stays valid when a later add() makes the
    // vector grow.
    std::vector<std::unique_ptr<QSqlQueryModel>> models;
    ReportData data;

    QSqlQueryModel* add(const QString& name)
    {
        models.push_back(std::make_unique<QSqlQueryModel>());
        // names runs parallel to models: entry i names the data sets read from model i, so the two
        // must grow together. A name may hold several data set names separated by "|".
        names.push_back(name);
        return models.back().get();
    }
    ReportData& read()
    {
        // Only the data sets are rebuilt; texts put in beforehand, such as the date label,
        // survive.
        data.dataSets.clear();
        for (size_t i = 0; i < models.size(); ++i)
            for (const QString& n : names[i].split(QLatin1Char('|')))
                data.dataSets.append(ReadReportDataSet(n, models[i].get()));
        return data;
    }
    std::vector<QString> names;
};

} // namespace

ClaimPrintMenu::ClaimPrintMenu(TSup_Ins_DMF* dm, ClaimEntryPage* page, QMenu* printMenu, QMenu* summaryMenu,
                               QObject* parent)
    : QObject(parent), m_dm(dm), m_page(page)
{
    // Taken once at construction, so the page must already sit in its final window for the
    // shortcuts to work there.
    QWidget* window = page->window();
    auto command = [this, window](QMenu* menu, const QString& text, const QKeySequence& key,
                                  std::function<void()> body) {
        QAction* a = menu->addAction(text);
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            // A shortcut with this context works from the widgets the action belongs to. Without
            // adding it to the window, the key would depend on the menu alone.
            window->addAction(a);
        }
        // The body is copied into the slot because the constructor's locals are gone by the time
        // the command is triggered.
        connect(a, &QAction::triggered, this, [body] { runGuarded(body); });
        return a;
    };
    // Show, Design and Target of one report.
    auto entry = [this, command](QMenu* parentMenu, const QString& title, Report report, int number,
                                 const QKeySequence& key, bool target = true) {
        QMenu* m = parentMenu->addMenu(title);
        // The shortcut goes to Show alone; Design is given none, since one key on two actions
        // would be ambiguous.
        command(m, QStringLiteral("Show"), key, [this, report, number] { run(report, 2, number); });
        command(m, QStringLiteral("Design"), {}, [this, report, number] { run(report, 3, number); });
        if (target)
            command(m, QStringLiteral("Target"), {}, [] { openTemplateFolder(); });
        // Returned so that a caller can hang further entries under this one, as letter 7 does.
        return m;
    };
    entry(printMenu, QStringLiteral("علی الحساب"), Report::OnAccount, 0, {});
    QMenu* letters = printMenu->addMenu(QStringLiteral("انواع  معرفی نامه"));
    entry(letters, QStringLiteral("تخت تکفل"), Report::DependantLetter, 0,
          QKeySequence(Qt::CTRL | Qt::Key_T));
    const char* const letterTitles[] = {"معرفی نامه بیمارستان خصوصی", "معرفی نامه فیزیوتراپی",
                                        "معرفی نامه نوار عصب و عضله", "معرفی نامه تجهیزات پزشکی",
                                        " معرفی نامه عینک",           "معرفی نامه بیمارستان دولتی"};
    // Runs parallel to letterTitles, and the loop bound must match both. For n = 2 the entry takes
    // the second title, Ctrl+B and the template Moarefi_single2.
    const Qt::Key letterKeys[] = {Qt::Key_A, Qt::Key_B, Qt::Key_C, Qt::Key_D, Qt::Key_E, Qt::Key_F};
    for (int n = 1; n <= 6; ++n)
        entry(letters, QString::fromUtf8(letterTitles[n - 1]), Report::Letter, n,
              QKeySequence(Qt::CTRL | letterKeys[n - 1]));
    // Letter 7 prints through Moarefi_single7 and also carries five entries of its own, which use
    // Moarefi_Name_single_1 to Moarefi_Name_single_5.
    QMenu* letter7 = entry(letters, QStringLiteral("معرفی  نامه"), Report::Letter, 7, {}, false);
    for (int n = 1; n <= 5; ++n)
        entry(letter7, QString::number(n), Report::SingleLetter, n, {}, false);
    QMenu* para = printMenu->addMenu(QStringLiteral("پاراکلینیک "));
    entry(para, QStringLiteral("تک سند"), Report::OneDocument, 0, QKeySequence(Qt::CTRL | Qt::Key_P));
    entry(para, QStringLiteral("فیلتر  سندها"), Report::FilteredDocuments, 0, {});
    // Ctrl+B belongs to the physiotherapy letter; the hospital entry has none.
    entry(printMenu, QStringLiteral("بیمارستان"), Report::Hospital, 0, {});
    entry(printMenu, QStringLiteral("چاپ لیست 1"), Report::List1, 0, QKeySequence(Qt::CTRL | Qt::Key_L));
    printMenu->addMenu(QStringLiteral("چاپ لیست 2"))->addAction(QStringLiteral("1"));

    entry(summaryMenu->addMenu(QStringLiteral("سرجمع پرداختی به  پرسنل")), QStringLiteral("گزارش "),
          Report::PaymentList, 0, {});
    entry(summaryMenu, QStringLiteral("سرجمع  مرکز"), Report::CentreTotals, 0, {});
    entry(summaryMenu, QStringLiteral("سرجمع محل خدمت"), Report::WorkplaceTotals, 0, {});
    entry(summaryMenu, QStringLiteral("سرجمع محل خدمت ثبت نام شوندگان"), Report::RegisteredPersons, 0, {});
    entry(summaryMenu, QStringLiteral("ریز افراد ثبت نام شوندگان  یک محل خدمت"), Report::WorkplacePersons, 0,
          {});
}

// The number matters for the two letter kinds alone; for the other reports it is ignored, and
// their entries pass 0.
QString ClaimPrintMenu::templateName(Report report, int number)
{
    switch (report) {
    case Report::OnAccount:
        return QStringLiteral("Alal_Hesab");
    case Report::DependantLetter:
        return QStringLiteral("Moarefi_Name_Takafol");
    case Report::Letter:
        return QStringLiteral("Moarefi_single") + QString::number(number);
    case Report::SingleLetter:
        return QStringLiteral("Moarefi_Name_single_") + QString::number(number);
    case Report::OneDocument:
        return QStringLiteral("Para_Clinic_One_Sanad");
    case Report::FilteredDocuments:
        return QStringLiteral("Para_Clinic_List_1_");
    case Report::Hospital:
        return QStringLiteral("Bimarestan_One_Person");
    case Report::List1:
        return QStringLiteral("Sup_Ins_itm_1_");
    case Report::CentreTotals:
        return QStringLiteral("Sum_Name_Center");
    case Report::WorkplaceTotals:
        return QStringLiteral("Sum_Name_Location");
    case Report::RegisteredPersons:
        return QStringLiteral("S_Service_Location");
    case Report::WorkplacePersons:
        return QStringLiteral("1_Location_Persons");
    case Report::PaymentList:
        return QStringLiteral("Sum_m_repare_person");
    }
    return {};
}

void ClaimPrintMenu::openTemplateFolder()
{
    Shell::openFolder(AppPaths::inAppFolder(QStringLiteral("FR/Sup_Ins")));
}

bool ClaimPrintMenu::run(Report report, int mode, int number)
{
    ClaimSearchPanel* panel = m_page->searchPanel;
    const int user = session().UserCode;
    // Done before any check, so the range is stored even when the run then stops for missing
    // input, and for the payment list too.
    RememberSearchRange(user, panel->E_Date_F->text(), panel->E_Date_T->text());
    if (report == Report::PaymentList)
        return paymentList(mode);
    const QString path = TemplateFiles::path(kModule, templateName(report, number));
    RunData run;
    // Added first for each report that reaches this point. The Excel export below counts on the
    // report's own set coming after it.
    ClaimReportData::openSearchRange(*run.add(QStringLiteral("DB_log_users_search_param")), user);
    // The person, letter and single document reports work from this current row, not from the
    // search fields.
    const ClaimRow& row = m_dm->row();
    // Reads the panel at the moment of the call; withType tells whether the document type is to
    // limit the range as well.
    auto range = [&](bool withType) {
        return BuildReportRange(panel->E_Date_F->text(), panel->E_Date_T->text(), panel->E_Num_Doc_F->text(),
                                panel->E_Num_Doc_T->text(), panel->E_Code_Type->text(), withType);
    };
    const bool listStyle = report == Report::OnAccount || report == Report::OneDocument ||
                           report == Report::FilteredDocuments || report == Report::List1;
    // These four stop before their data is queried when the template is missing. The other reports
    // go on to the runner without this check.
    if (listStyle && !templateThere(path)) {
        Prompt::info(notThere(path));
        return false;
    }
    switch (report) {
    case Report::OnAccount:
    case Report::DependantLetter:
    case Report::Hospital:
        // A code of 0 means no person, in which case the data set is left out altogether.
        if (row.codePerson != 0)
            ClaimReportData::openPerson(*run.add(QStringLiteral("DB_1_Person|DB_Single_Moarefi")),
                                        row.codePerson);
        if (row.subCodePerson != 0)
            ClaimReportData::openPerson(*run.add(QStringLiteral("DB_1_Sub_Person")), row.subCodePerson);
        if (report == Report::Hospital) {
            // The paid rows of the row's beneficiary among the rows in the grid.
            QSqlQueryModel* rows = run.add(QStringLiteral("DB_Sup_Ins_itm"));
            ReportRange beneficiary;
            // A dependant takes precedence over the main person. With subCodePerson 0 and
            // codePerson 512 the condition becomes code_person = 512; with subCodePerson 30 it
            // becomes sub_code_person = 30.
            beneficiary.sql = row.subCodePerson != 0
                                  ? QStringLiteral(" AND s.m_repare > 0 AND s.sub_code_person = ?")
                                  : QStringLiteral(" AND s.m_repare > 0 AND s.code_person = ?");
            // The parameters are positional: this value must follow the same choice as the SQL
            // above and come before the header id.
            beneficiary.params << (row.subCodePerson != 0 ? row.subCodePerson : row.codePerson);
            // While a search is shown, or when the row has no header, the rows are not tied to one
            // document.
            if (row.headerId != 0 && !m_dm->searchMode()) {
                beneficiary.sql += QStringLiteral(" AND s.id_sup_ins_hdr = ?");
                beneficiary.params << row.headerId;
            }
            ClaimReportData::openRangeRows(*rows, beneficiary);
        }
        break;
    case Report::Letter:
    case Report::SingleLetter: {
        QSqlQueryModel* letter = run.add(QStringLiteral("frxDB_Design"));
        ClaimReportData::openLetterRow(*letter, row.id);
        // An empty result ends the run for the single letters; the other letters are still
        // printed, with an empty data set.
        if (report == Report::SingleLetter && letter->rowCount() == 0) {
            Prompt::info(QStringLiteral("    هيچ ركوردي در بانك پيدا نشد    "));
            return false;
        }
        break;
    }
    case Report::OneDocument:
        // Designing needs no document rows, so the queries are skipped and the template opens with
        // the search range alone.
        if (mode == 2) {
            ClaimReportData::openDocumentRows(*run.add(QStringLiteral("DB_Para_Clinic_List_1_")),
                                              row.headerId);
            QSqlQueryModel* header = run.add(QStringLiteral("DB_Sup_Ins_hdr"));
            header->setQuery(Db::exec(QStringLiteral("SELECT * FROM sup_ins_hdr WHERE id_sup_ins_hdr = ?"),
                                      {row.headerId}));
        }
        break;
    case Report::FilteredDocuments:
        if (mode == 2) {
            // Just the two "from" fields are required here; the "to" fields go to BuildReportRange
            // as they are.
            if (panel->E_Date_F->text().trimmed().isEmpty() ||
                panel->E_Num_Doc_F->text().trimmed().isEmpty()) {
                Prompt::info(QStringLiteral("  لطفا محدوده تاریخ  و شماره سند را وارد نمایید   "));
                panel->E_Date_F->setFocus();
                return false;
            }
            // The type code is left out of this range, unlike the totals below.
            const ReportRange r = range(false);
            if (!r.ok()) {
                Prompt::info(r.error);
                return false;
            }
            ClaimReportData::openRangeRows(*run.add(QStringLiteral("DB_Para_Clinic_List_1_")), r);
            run.data.texts.insert(QStringLiteral("M_Tarikh"), r.dateLabel);
            run.data.texts.insert(QStringLiteral("M_Num_Doc"), r.numberLabel);
        }
        break;
    case Report::List1:
        // Nothing to open: the rows come from the grid's own query, appended after read().
        break;
    case Report::CentreTotals:
    case Report::WorkplaceTotals: {
        // Built for both modes, so an unusable range also keeps the totals' templates from opening
        // for design.
        const ReportRange r = range(true);
        if (!r.ok()) {
            Prompt::info(r.error);
            return false;
        }
        if (report == Report::CentreTotals)
            ClaimReportData::openCentreTotals(*run.add(QStringLiteral("DB_Sum_Name_Center")), r);
        else
            ClaimReportData::openWorkplaceTotals(*run.add(QStringLiteral("Sum_Name_Location")), r);
        run.data.texts.insert(QStringLiteral("M_Tarikh"), r.dateLabel);
        run.data.texts.insert(QStringLiteral("M_Num_Doc"), r.numberLabel);
        break;
    }
    case Report::RegisteredPersons:
        ClaimReportData::openRegisteredPerWorkplace(*run.add(QStringLiteral("DB_S_service_location")));
        break;
    case Report::WorkplacePersons: {
        // The limits are those of int, so the cast below cannot cut the value. The code is
        // required for designing as well as for showing.
        const auto code = parseWholeNumber(panel->E_Code_Location->text(), std::numeric_limits<int>::min(),
                                           std::numeric_limits<int>::max());
        if (!code) {
            Prompt::info(QStringLiteral(" لطفا کد محل خدمت را  مشخص نمایید  "));
            panel->E_Code_Location->setFocus();
            return false;
        }
        ClaimReportData::openWorkplacePersons(*run.add(QStringLiteral("DB_1_Location_Persons")), int(*code));
        break;
    }
    case Report::PaymentList:
        // Not reached, since run has already handed the payment list over; the case keeps the
        // switch complete.
        break;
    }
    // Called once all queries are open. The result refers to run.data itself, so a data set
    // appended afterwards must not be followed by another read(), which would clear it.
    ReportData& data = run.read();
    if (report == Report::List1 || report == Report::Hospital) {
        // The rows in the grid as they are (a search reads on to its end here).
        if (report == Report::List1)
            data.dataSets.append(ReadReportDataSet(QStringLiteral("DB_Sup_Ins_itm"), &m_dm->Q_Sup_Ins_itm));
    }
    const bool shown =
        report == Report::Hospital ? RunReportFile(path, mode, data) : RunReportFileQuietly(path, mode, data);
    if (!shown)
        return false;
    if (mode == 2 && (report == Report::RegisteredPersons || report == Report::WorkplacePersons) &&
        Prompt::ask(ClaimTexts::kAskExcel)) {
        // The last model is the report's own: for RegisteredPersons the models are the search
        // range, then DB_S_service_location. A set added after that one would be exported in its
        // place.
        QSqlQueryModel* set = run.models.back().get();
        ExportToModuleFolder(kModule,
                             report == Report::RegisteredPersons ? QStringLiteral("_Sarjame_Mahale_Khedmat_")
                                                                 : QStringLiteral("_1_Location_Persons_"),
                             set);
    }
    return true;
}

bool ClaimPrintMenu::paymentList(int mode)
{
    const QString path = TemplateFiles::path(kModule, templateName(Report::PaymentList));
    // Design comes before the field checks, so the template can be edited with an empty search
    // panel and without data.
    if (mode == 3)
        return RunReportFileQuietly(path, 3, {});
    ClaimSearchPanel* panel = m_page->searchPanel;
    // The document type is required here in addition to the two "from" fields.
    if (panel->E_Date_F->text().trimmed().isEmpty() || panel->E_Num_Doc_F->text().trimmed().isEmpty() ||
        panel->E_Code_Type->text().trimmed().isEmpty()) {
        Prompt::info(ClaimTexts::kPaymentFieldsMissing);
        panel->E_Date_F->setFocus();
        return false;
    }
    const ReportRange range =
        BuildReportRange(panel->E_Date_F->text(), panel->E_Date_T->text(), panel->E_Num_Doc_F->text(),
                         panel->E_Num_Doc_T->text(), panel->E_Code_Type->text());
    if (!range.ok()) {
        Prompt::info(range.error);
        return false;
    }
    // One list serves the report, the spreadsheet, the bank files and the messages, so the steps
    // share a single query result.
    QSqlQueryModel list;
    PaymentList::open(list, range);
    // 1. The report and its spreadsheet.
    if (templateThere(path)) {
        ReportData data;
        data.dataSets.append(ReadReportDataSet(QStringLiteral("DB_Sum_m_repare_person"), &list));
        data.texts.insert(QStringLiteral("M_Tarikh"), range.dateLabel);
        data.texts.insert(QStringLiteral("M_Num_Doc"), range.numberLabel);
        // The result is not looked at: the spreadsheet is offered even if the report could not be
        // shown.
        RunReportFileQuietly(path, 2, data);
        if (Prompt::ask(ClaimTexts::kAskExcel))
            ExportToModuleFolder(kModule, QStringLiteral("List_Sarjam_Person_"), &list);
    } else {
        // A missing template skips the report and its spreadsheet only; the bank files are still
        // offered below.
        Prompt::info(notThere(path));
    }
    // 2. The bank files, then the messages to the persons paid.
    if (!Prompt::ask(ClaimTexts::kAskBankFiles))
        return true;
    // Reached after a yes. Declining the bank files returns true, as the list itself is finished
    // by then, and no messages are offered.
    PaymentList::BankSettings settings;
    QString message;
    if (!PaymentList::ReadBankSettings(settings, message)) {
        Prompt::info(message);
        return false;
    }
    const QString folder = AppPaths::inAppFolder(QStringLiteral("Export/Sup_Ins"));
    const PaymentList::BankFiles files =
        PaymentList::WriteBankFiles(list, settings, folder, currentTimeStamp());
    // Stopping here means no message about a payment is queued when its bank files were not
    // written.
    if (!files.written) {
        Prompt::info(files.message);
        return false;
    }
    Shell::openFolder(folder);
    // The date and number labels are repeated in the question so the user can see which range the
    // messages are for.
    const QString question = ClaimTexts::kSmsAskPrefix + QLatin1Char('\n') + range.dateLabel +
                             QLatin1Char('\n') + range.numberLabel + QLatin1Char('\n') +
                             ClaimTexts::kSmsAskSuffix;
    // Declining still counts as success, and the bank files stay in the folder.
    if (!Prompt::ask(question))
        return true;
    PaymentList::QueueSms(list, session().ReportTitle, session().UserCode);
    Prompt::info(ClaimTexts::kSmsQueuedAll);
    return true;
}

} // namespace zz
