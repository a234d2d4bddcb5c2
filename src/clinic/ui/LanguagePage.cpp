/*
 * Edits one language's rows of a module's text table through a QSqlTableModel bound to a grid.
 * Changes wait in the model until save() submits them or cancel() reverts them; only del() submits
 * at once. Whether the page is being edited is not kept in a field: the grid's edit triggers are
 * the state, set by setEditing() and read by editing(). Buttons and the Enter key lead to the same
 * methods.
 */
#include "LanguagePage.h"

#include <Database.h>
#include <ModuleTables.h>
#include <NamedWidget.h>
#include <Prompt.h>
#include <SessionState.h>
#include <SlotGuard.h>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QSqlError>
#include <QSqlTableModel>
#include <QTableView>
#include <QVBoxLayout>

namespace zz {

LanguagePage::LanguagePage(const QString& module, const QString& gridName, const QString& buttonPrefix,
                           const QString& buttonSuffix, const QVariant& newRowActivity, QWidget* parent)
    : QWidget(parent), m_activity(newRowActivity)
{
    auto* v = new QVBoxLayout(this);
    m_grid = named<QTableView>(gridName, this);
    m_texts = new QSqlTableModel(this, Db::adoc());
    m_texts->setTable(ModuleTables::languageTable(module));
    m_texts->setFilter(QStringLiteral("code_lan = %1").arg(session().LanguageCode));
    // fieldIndex() knows the columns only after setTable(), and the filter and sort take effect at
    // select(), so this order matters.
    m_texts->setSort(m_texts->fieldIndex(QStringLiteral("code_txt")), Qt::AscendingOrder);
    // With manual submit, leaving a row does not write it; without this, cancel() would have
    // nothing to take back.
    m_texts->setEditStrategy(QSqlTableModel::OnManualSubmit);
    m_texts->select();
    m_grid->setModel(m_texts);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setColumnHidden(m_texts->fieldIndex(QStringLiteral("id")), true);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->installEventFilter(this);
    v->addWidget(m_grid);
    auto* buttons = new QHBoxLayout;
    v->addLayout(buttons);
    auto button = [&](const char* command, void (LanguagePage::*run)()) {
        auto* b = named<QPushButton>(buttonPrefix + QLatin1String(command) + buttonSuffix,
                                     QLatin1String(command), this);
        connect(b, &QPushButton::clicked, this, guarded(this, run));
        buttons->addWidget(b);
    };
    button("Add", &LanguagePage::add);
    button("Del", &LanguagePage::del);
    button("Edit", &LanguagePage::edit);
    button("Save", &LanguagePage::save);
    button("Cancel", &LanguagePage::cancel);
    buttons->addStretch(1);
}

bool LanguagePage::editing() const
{
    return m_grid->editTriggers() != QAbstractItemView::NoEditTriggers;
}

void LanguagePage::setEditing(bool on)
{
    m_grid->setEditTriggers(on ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
}

void LanguagePage::add()
{
    const int row = m_texts->rowCount();
    m_texts->insertRow(row);
    // The language is filled in so that the stored row matches the page's filter and is still
    // listed when the table is read again.
    m_texts->setData(m_texts->index(row, m_texts->fieldIndex(QStringLiteral("code_lan"))),
                     session().LanguageCode);
    const int activity = m_texts->fieldIndex(QStringLiteral("code_activity"));
    // fieldIndex() gives -1 when the table has no such column, and an invalid m_activity means the
    // window gave no code; the field is then left alone.
    if (activity >= 0 && m_activity.isValid())
        m_texts->setData(m_texts->index(row, activity), m_activity);
    setEditing(true);
    m_grid->setCurrentIndex(m_texts->index(row, m_texts->fieldIndex(QStringLiteral("code_txt"))));
}

void LanguagePage::del()
{
    // Without a current cell the row is -1 and nothing is deleted.
    const int row = m_grid->currentIndex().row();
    if (row < 0)
        return;
    m_texts->removeRow(row);
    if (!m_texts->submitAll()) {
        // The error text is taken before revertAll(), which brings the row back into the grid.
        const QString error = m_texts->lastError().text();
        m_texts->revertAll();
        Prompt::error(error);
    }
    setEditing(false);
}

void LanguagePage::edit()
{
    setEditing(true);
}

void LanguagePage::save()
{
    if (!editing())
        return;
    if (!m_texts->submitAll()) {
        Prompt::error(m_texts->lastError().text());
        return; // the rows stay as typed, to be corrected or cancelled
    }
    setEditing(false);
}

void LanguagePage::cancel()
{
    if (!editing())
        return;
    m_texts->revertAll();
    setEditing(false);
}

// Enter on the grid toggles between edit() and save(). Returning true keeps the key from the
// grid's own handling; other keys pass through.
bool LanguagePage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (editing())
                save();
            else
                edit();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace zz
