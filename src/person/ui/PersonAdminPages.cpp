/*
 * Builds the page of lookup lists and the administrators' pages. The education, job and sex lists
 * are read-only views of shared session models, while claim centres and window texts are edited
 * through QSqlTableModel with two ways of saving: centres cell by cell, texts on request. On the
 * language page the view's edit triggers double as the editing flag that the buttons below it
 * share. The access page shows a model held by the data module, so m_dm must exist before
 * buildAdminPages runs.
 */
#include "PersonListModel.h"
#include "PersonWindowParts.h"
#include "TPerson_F.h"

#include <AppPaths.h>
#include <Attendance.h>
#include <ContactsExport.h>
#include <DataSetExport.h>
#include <Database.h>
#include <EnterChain.h>
#include <FileDialogs.h>
#include <GridLayoutFile.h>
#include <HouseholdChanges.h>
#include <HouseholdWindows.h>
#include <Mastdata.h>
#include <PersonGroups.h>
#include <PersonHousehold.h>
#include <PersonImage.h>
#include <PersonNames.h>
#include <PersonSearchSql.h>
#include <Prompt.h>
#include <Rights.h>
#include <RightsGrid.h>
#include <SessionLookups.h>
#include <SessionState.h>
#include <Shell.h>
#include <TPerson_FDM.h>
#include <TPerson_Group_F.h>
#include <TPerson_Image_F.h>
#include <TSMS_Send_F.h>
#include <WindowPlacement.h>

#include <QHBoxLayout>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQueryModel>
#include <QSqlTableModel>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <SlotGuard.h>
#include <functional>

namespace zz {

using namespace person_window;

// The Tables page and the administrators' Setting, Access and Language pages.

void TPerson_F::buildTablesPage(QWidget* page)
{
    auto* v = new QVBoxLayout(page);
    auto* B = new QTabWidget(page);
    B->setObjectName(QStringLiteral("B"));
    auto* A = new QWidget;
    A->setObjectName(QStringLiteral("A"));
    auto* h = new QHBoxLayout(A);
    for (QSqlQueryModel* m : {&SessionLookups::instance().QP_education, &SessionLookups::instance().QP_job,
                              &SessionLookups::instance().QP_sex}) {
        auto* g = new QTableView(A);
        g->setModel(m);
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
        h->addWidget(g);
    }
    // The claim centres, edited in place; read when page A is shown.
    auto* centres = new QSqlTableModel(this, Db::adoc());
    centres->setTable(QStringLiteral("sup_ins_center"));
    // OnFieldChange writes a cell to the database as soon as its edit is finished, so this grid
    // needs no Save button. setSort only stores the order; the rows arrive with the later
    // select().
    centres->setEditStrategy(QSqlTableModel::OnFieldChange);
    centres->setSort(0, Qt::AscendingOrder);
    auto* centreGrid = new QTableView(A);
    centreGrid->setObjectName(QStringLiteral("DBG_sup_ins_center"));
    centreGrid->setModel(centres);
    h->addWidget(centreGrid, 2);
    // A can come into view through either tab control, so both signals run this and it tests both.
    // With B on A but PC_person on another page nothing is read. Each return to the page selects
    // again and so picks up changes made elsewhere.
    auto openCentres = [this, B, A, centres] {
        if (PC_person->currentWidget() == TS_Tables && B->currentWidget() == A)
            centres->select();
    };
    connect(B, &QTabWidget::currentChanged, this, guarded(openCentres));
    connect(PC_person, &QTabWidget::currentChanged, this, guarded(openCentres));
    B->addTab(A, QStringLiteral("A"));
    B->addTab(new QWidget, QStringLiteral("B"));
    v->addWidget(B);
}

void TPerson_F::buildAdminPages()
{
    TS_Setting = new QWidget;
    TS_Setting->setObjectName(QStringLiteral("TS_Setting"));
    TS_Language = new QWidget;
    TS_Language->setObjectName(QStringLiteral("TS_Language"));
    TS_Access = new QWidget;
    TS_Access->setObjectName(QStringLiteral("TS_Access"));
    PC_person->addTab(TS_Setting, QStringLiteral("  Setting  "));
    PC_person->addTab(TS_Language, QStringLiteral("Language"));
    PC_person->addTab(TS_Access, QStringLiteral("Access"));

    auto* lv = new QVBoxLayout(TS_Language);
    auto* lang = new QTableView(TS_Language);
    lang->setObjectName(QStringLiteral("DBG_person_language"));
    // The window texts of the program's language (code_lan 1), edited here.
    auto* texts = new QSqlTableModel(this, Db::adoc());
    texts->setTable(QStringLiteral("person_language"));
    texts->setFilter(QStringLiteral("code_lan = 1"));
    // fieldIndex works on the columns that setTable has read, so the table must be named first.
    texts->setSort(texts->fieldIndex(QStringLiteral("code_txt")), Qt::AscendingOrder);
    texts->setEditStrategy(QSqlTableModel::OnManualSubmit);
    texts->select();
    lang->setModel(texts);
    lang->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lang->setSelectionBehavior(QAbstractItemView::SelectRows);
    for (const char* hidden : {"id", "code_lan"})
        lang->setColumnHidden(texts->fieldIndex(QLatin1String(hidden)), true);
    lv->addWidget(lang);
    auto* langButtons = new QHBoxLayout;
    lv->addLayout(langButtons);
    auto button = [&](const char* name, const char* caption, std::function<void()> run) {
        auto* b = new QPushButton(QLatin1String(caption), TS_Language);
        b->setObjectName(QLatin1String(name));
        connect(b, &QPushButton::clicked, this, guarded(run));
        langButtons->addWidget(b);
    };
    // The flag is read back from the view, so no separate variable can drift from it. Save and
    // Cancel do nothing while it is off.
    auto editing = [lang] { return lang->editTriggers() != QAbstractItemView::NoEditTriggers; };
    auto setEditing = [lang](bool on) {
        lang->setEditTriggers(on ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
    };
    // The new row goes after the last one: with 40 rows loaded it gets index 40. code_lan is
    // filled in here because its column is hidden, and a row without 1 would drop out of the
    // filter at the next select. The row stays in the model's cache until it is submitted.
    button("BB_Lan_Add", "Add", [texts, lang, setEditing] {
        const int row = texts->rowCount();
        texts->insertRow(row);
        texts->setData(texts->index(row, texts->fieldIndex(QStringLiteral("code_lan"))), 1);
        setEditing(true);
        lang->setCurrentIndex(texts->index(row, texts->fieldIndex(QStringLiteral("code_txt"))));
    });
    button("BB_Lan_Edit", "Edit", [setEditing] { setEditing(true); });
    button("BB_Lan_Del", "Del", [texts, lang, setEditing] {
        // Without a current row the index is -1 and nothing happens. Under OnManualSubmit
        // removeRow only marks the row; submitAll carries out the deletion, together with any
        // other changes still cached.
        const int row = lang->currentIndex().row();
        if (row < 0)
            return;
        texts->removeRow(row);
        texts->submitAll();
        setEditing(false);
    });
    button("BB_Lan_Save", "Save", [texts, setEditing, editing] {
        if (!editing())
            return;
        if (!texts->submitAll())
            Prompt::error(texts->lastError().text());
        setEditing(false);
    });
    button("BB_Lan_Cancel", "Cancel", [texts, setEditing, editing] {
        if (!editing())
            return;
        // Drops every cached change, including a row just added.
        texts->revertAll();
        setEditing(false);
    });
    langButtons->addStretch(1);

    auto* av = new QVBoxLayout(TS_Access);
    auto* access = new QTableView(TS_Access);
    access->setObjectName(QStringLiteral("DBG_person_access"));
    access->setModel(&m_dm->Q_person_access);
    av->addWidget(access);
    new RightsGrid(access, QStringLiteral("person"));
}

} // namespace zz
