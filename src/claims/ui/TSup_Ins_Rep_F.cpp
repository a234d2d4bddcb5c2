/*
 * Builds a modal window of fixed size with eight read-only tables in three columns: the person's
 * totals, the family's totals and the ceilings. The constructor opens m_summary for the person
 * first, then creates the grids and binds each one to a query model inside m_summary. The money
 * delegates and the key filter go on last, once all the grids exist. The grids show the summary's
 * own models, so the summary has to live as long as the window does.
 */
#include "TSup_Ins_Rep_F.h"

#include <MoneyDelegate.h>
#include <NamedWidget.h>

#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QSqlRecord>
#include <QTableView>
#include <QVBoxLayout>

namespace zz {

namespace {

// Shows the listed fields with their titles; every other field hidden.
void showColumns(QTableView* grid, QSqlQueryModel& model,
                 const QList<std::pair<const char*, const char*>>& columns)
{
    // The model goes in first, because the header has no sections to hide until the grid has a
    // model.
    grid->setModel(&model);
    const QSqlRecord fields = model.record();
    for (int c = 0; c < fields.count(); ++c)
        grid->setColumnHidden(c, true);
    // The list chooses and titles columns but does not order them: they keep the field order of
    // the query. A field that is added to the query later stays hidden until it is listed here.
    for (const auto& [field, title] : columns) {
        const int c = fields.indexOf(QLatin1String(field));
        // indexOf gives -1 for a field the query does not return; that column is skipped and the
        // others still show.
        if (c < 0)
            continue;
        grid->setColumnHidden(c, false);
        model.setHeaderData(c, Qt::Horizontal, QString::fromUtf8(title));
    }
}

QTableView* grid(const char* name, QWidget* parent)
{
    auto* g = named<QTableView>(QLatin1String(name), parent);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

} // namespace

TSup_Ins_Rep_F::TSup_Ins_Rep_F(const ClaimPersonSummary::Person& person, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TSup_Ins_Rep_F"));
    setWindowTitle(QStringLiteral("گزارش سر جمع"));
    setLayoutDirection(Qt::RightToLeft);
    setModal(true);
    m_summary.open(person);
    auto* layout = new QGridLayout(this);
    // Each box gets its own vertical layout here, which the loops below rely on when they add
    // grids through layout().
    auto group = [this, layout](const QString& title, int column) {
        auto* box = new QGroupBox(title, this);
        new QVBoxLayout(box);
        layout->addWidget(box, 0, column);
        return box;
    };
    QGroupBox* own = group(QStringLiteral("فرد"), 0);
    QGroupBox* family = group(QStringLiteral("کل خانواده"), 1);
    QGroupBox* ceilings = group(QStringLiteral("سقف ها"), 2);
    DBG_SarJame_Type = grid("DBG_SarJame_Type", own);
    DBGrid1 = grid("DBGrid1", own);
    DBG_S_Type_Service = grid("DBG_S_Type_Service", own);
    DBGrid4 = grid("DBGrid4", family);
    DBGrid2 = grid("DBGrid2", family);
    DBGrid3 = grid("DBGrid3", family);
    DBGrid5 = grid("DBGrid5", ceilings);
    DBGrid6 = grid("DBGrid6", ceilings);
    for (QTableView* g : {DBG_SarJame_Type, DBGrid1, DBG_S_Type_Service})
        own->layout()->addWidget(g);
    for (QTableView* g : {DBGrid4, DBGrid2, DBGrid3})
        family->layout()->addWidget(g);
    for (QTableView* g : {DBGrid5, DBGrid6})
        ceilings->layout()->addWidget(g);

    // The person's query and the family's query of the same kind share one list, so both must
    // return the same field names.
    const QList<std::pair<const char*, const char*>> types{
        {"code_type", "کد"}, {"name_type", "نام"}, {"tedad", "ت"}, {"s_m_repare", "غرامت"}};
    const QList<std::pair<const char*, const char*>> services{
        {"code_service", "کد"}, {"name_service", "نام"}, {"tedad", "ت"}, {"s_m_repare", "غرامت"}};
    const QList<std::pair<const char*, const char*>> sections{
        {"code_type_service", "کد"}, {"name_type", "نام"}, {"tedad", "ت"}, {"s_m_repare", "غرامت"}};
    showColumns(DBG_SarJame_Type, m_summary.Q_SarJame_Type, types);
    showColumns(DBGrid1, m_summary.Q_S_Service, services);
    showColumns(DBG_S_Type_Service, m_summary.Q_S_Type_Service, sections);
    showColumns(DBGrid4, m_summary.Q_SarJame_Type_kol, types);
    showColumns(DBGrid2, m_summary.Q_S_Service_Kol, services);
    showColumns(DBGrid3, m_summary.Q_S_Type_Service_Kol, sections);
    showColumns(DBGrid5, m_summary.Q_sup_ins_service_limit,
                {{"code_service", "code_service"},
                 {"name_service", "name_service"},
                 {"limits_price", "limits_price"}});
    showColumns(DBGrid6, m_summary.Q_sup_ins_service_type_limit,
                {{"code_type", "code_type"}, {"name_type", "name_type"}, {"limits_price", "limits_price"}});
    for (QTableView* g :
         {DBG_SarJame_Type, DBGrid1, DBG_S_Type_Service, DBGrid4, DBGrid2, DBGrid3, DBGrid5, DBGrid6})
        g->setItemDelegate(new MoneyDelegate(g));
    // The two ceiling grids are left out, so keys pressed in them do not pass through eventFilter.
    for (QTableView* g : {DBG_SarJame_Type, DBGrid1, DBG_S_Type_Service, DBGrid4, DBGrid2, DBGrid3})
        g->installEventFilter(this);
    setWindowTitle(ClaimPersonSummary::caption(person));
    setFixedSize(1100, 560);
}

// Enter and Esc both end in accept(), so Esc in a watched grid gives the result Accepted, not
// Rejected. Returning true keeps the key from the grid; everything else goes on to QDialog.
bool TSup_Ins_Rep_F::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
            accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace zz
