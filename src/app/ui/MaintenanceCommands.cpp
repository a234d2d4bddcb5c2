/*
 * Repair and design commands of the main window, together with the small panel that repairs the
 * registration date of one document. N3Click checks the user's right, asks, and then runs the
 * reassignment with a progress display; N11Click runs a fixed statement and hands its rows to the
 * report designer. RegDatePanel is shown by BitBtn3Click, and its ok button passes the typed
 * number to the repair and shows the document count that comes back.
 */
#include "MaintenanceCommands.h"

#include <ToolProgress.h>

#include <AppPaths.h>
#include <Database.h>
#include <MaintenanceRepairs.h>
#include <NamedWidget.h>
#include <Prompt.h>
#include <ReportData.h>
#include <ReportRunner.h>
#include <SessionState.h>
#include <SlotGuard.h>
#include <WholeNumber.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlQueryModel>

namespace zz {

void N3Click(QWidget* parent)
{
    if (!MaintenanceRepairs::mayReassignDependants(session()))
        return;
    if (!Prompt::ask(QStringLiteral(
            "اختصاص تحت تکفل و غیر تکفل برای همه اشخاص دوباره انجام شود؟\n"
            "حق عضویت و کد تکفل همه اعضای خانواده‌ها از نو نوشته "
            "می‌شود.")))
        return;
    Prompt::info(MaintenanceRepairs::headsStatementText());
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ToolProgress progress(parent, QStringLiteral("اختصاص تحت تکفل و غیر تکفل"),
                              ToolProgress::InsideTransaction);
        try {
            MaintenanceRepairs::ReassignDependants(
                [&](qint64 done, qint64 total) { return progress.step(done, total); });
        } catch (...) {
            // Each way out of the work has to restore the override cursor once. The exception is
            // passed on after that, for the caller to deal with.
            QApplication::restoreOverrideCursor();
            throw;
        }
        QApplication::restoreOverrideCursor();
    }
    Prompt::info(QStringLiteral(" بازسازی اطلاعات به اتمام رسید"));
}

QString IntroductionLetterDesignSql()
{
    // The left joins keep the item row when a person or relation has no match. With
    // sub_code_person 12 and code_person 7 the main columns describe person 12; with
    // sub_code_person null they describe person 7, the same one as in the up_ columns.
    return QStringLiteral(
        "SELECT p1.name_person AS up_FullName, p1.code_relation AS up_Code_relation,"
        " p1.national_id AS Up_NaNo,"
        " main.name_person AS Mian_Name, main.national_id AS Main_national_id,"
        " rel.name_relation AS Main_Relation, itm.*"
        " FROM sup_ins_itm itm"
        " LEFT JOIN person p1 ON p1.code_person = itm.code_person"
        " LEFT JOIN person main ON main.code_person = COALESCE(itm.sub_code_person, itm.code_person)"
        " LEFT JOIN person_relation rel ON rel.code_relation = main.code_relation"
        " WHERE itm.id_sup_ins_itm=466");
}

void N11Click()
{
    const QString sql = IntroductionLetterDesignSql();
    Prompt::info(sql);
    QSqlQueryModel qryrep_Design;
    qryrep_Design.setObjectName(QStringLiteral("qryrep_Design"));
    QSqlQuery query(Db::adoc());
    // Run before the model takes the query over, so a failing statement is thrown with its SQL and
    // the designer isn't opened.
    if (!query.exec(sql))
        throw Db::errorOf(query, sql);
    qryrep_Design.setQuery(std::move(query));
    ReportData data;
    data.dataSets << ReadReportDataSet(QStringLiteral("frxDB_Design"), &qryrep_Design);
    // RunReportFile shows the template path first, then opens the designer.
    RunReportFile(AppPaths::inAppFolder(QStringLiteral("FR/Sup_Ins/Moarefi_single1.html")), kReportDesign,
                  data);
}

RegDatePanel::RegDatePanel(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("pnlSetRegDate"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    auto* row = new QHBoxLayout(this);
    row->addWidget(new QLabel(QStringLiteral("ردیف سند"), this));
    edtid_sup_ins_hdr = named<QLineEdit>(QStringLiteral("edtid_sup_ins_hdr"), this);
    row->addWidget(edtid_sup_ins_hdr);
    auto* ok = named<QPushButton>(QStringLiteral("BitBtn4"), QStringLiteral("ok"), this);
    auto* cancel = named<QPushButton>(QStringLiteral("BitBtn5"), QStringLiteral("cancel"), this);
    row->addWidget(ok);
    row->addWidget(cancel);
    connect(ok, &QPushButton::clicked, this, guarded(this, &RegDatePanel::BitBtn4Click));
    connect(cancel, &QPushButton::clicked, this, guarded(this, &RegDatePanel::BitBtn5Click));
    // Enter in the edit takes the same path as the ok button.
    connect(edtid_sup_ins_hdr, &QLineEdit::returnPressed, this, guarded(this, &RegDatePanel::BitBtn4Click));
    hide();
}

void RegDatePanel::BitBtn3Click()
{
    show();
    raise();
    edtid_sup_ins_hdr->clear();
    edtid_sup_ins_hdr->setFocus();
}

void RegDatePanel::BitBtn4Click()
{
    const QString text = edtid_sup_ins_hdr->text().trimmed();
    // Empty or blank input skips the repair and just closes the panel. Text that isn't a positive
    // whole number, such as 0 or 12a, leaves the panel open with the text selected for retyping.
    if (!text.isEmpty()) {
        const std::optional<qint64> id = parseWholeNumber(text, 1);
        if (!id) {
            Prompt::error(QStringLiteral("ردیف سند باید یک عدد صحیح مثبت باشد: ") + text);
            edtid_sup_ins_hdr->setFocus();
            edtid_sup_ins_hdr->selectAll();
            return;
        }
        const MaintenanceRepairs::DocumentRepair repair = MaintenanceRepairs::RepairDocumentRegDate(*id);
        Prompt::info(QStringLiteral("تعداد") + QString::number(repair.documents));
        // With a count of 0 the user sees the number alone, without the ok.
        if (repair.documents > 0)
            Prompt::info(QStringLiteral("ok"));
    }
    hide();
}

void RegDatePanel::BitBtn5Click()
{
    hide();
}

} // namespace zz
