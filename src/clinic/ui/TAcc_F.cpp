/*
 * Runs the voucher window around one draft, m_voucher, which the line grid's model shares by
 * pointer. Replacing the draft therefore has to be followed by showVoucher(), and changing its
 * lines by m_lines->reload() and showSums(). The date box is copied into the draft only by
 * BB_SaveClick(). m_editing says whether the draft may be changed, and m_voucher.dirty whether
 * leaving it must ask first. m_vouchers is the stored list that Prior and Next walk through.
 */
#include "TAcc_F.h"

#include "VoucherLinesModel.h"

#include <ModuleRegistry.h>
#include <NamedWidget.h>
#include <NavigatorIcons.h>
#include <PagedQueryModel.h>
#include <PersianDate.h>
#include <PersianInput.h>
#include <Prompt.h>
#include <SessionState.h>
#include <SlotGuard.h>
#include <WindowPlacement.h>

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace zz {

namespace {

const QString kModule = QStringLiteral("acc");

QString unsavedQuestion()
{
    return QStringLiteral("تغییرات این سند ذخیره نشده است. ذخیره شود؟");
}

} // namespace

// Builds the page first and opens a voucher last, because openVoucher() goes through setEditing()
// and showVoucher(), which use the boxes, the grid and m_lines.
TAcc_F::TAcc_F(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TAcc_F"));
    setWindowTitle(QStringLiteral("Accounting"));
    setLayoutDirection(Qt::RightToLeft);
    setAttribute(Qt::WA_DeleteOnClose);
    resize(900, 560);

    auto* v = new QVBoxLayout(this);
    PC_Acc = named<QTabWidget>(QStringLiteral("PC_Acc"), this);
    v->addWidget(PC_Acc);
    auto* detail = named<QWidget>(QStringLiteral("TS_Detail"));
    PC_Acc->addTab(detail, QStringLiteral("Detail"));
    for (const char* page : {"List", "Access", "Language", "Config"})
        PC_Acc->addTab(named<QWidget>(QStringLiteral("TS_") + QLatin1String(page)), QLatin1String(page));

    auto* dv = new QVBoxLayout(detail);
    auto* head = new QHBoxLayout;
    dv->addLayout(head);
    DBE_num_acchdr = named<QLineEdit>(QStringLiteral("DBE_num_acchdr"), detail);
    DBE_num_acchdr->setReadOnly(true); // given at the first Save
    DBE_sdate = named<QLineEdit>(QStringLiteral("DBE_sdate"), detail);
    DBE_sdate->setInputMask(QStringLiteral("9999/99/99"));
    DBE_debtor = named<QLineEdit>(QStringLiteral("DBE_debtor"), detail);
    DBE_creditor = named<QLineEdit>(QStringLiteral("DBE_creditor"), detail);
    for (QLineEdit* e : {DBE_debtor, DBE_creditor}) {
        e->setReadOnly(true);
        e->setAlignment(Qt::AlignLeft);
    }
    LB_Imbalance = named<QLabel>(QStringLiteral("LB_Imbalance"), detail);
    head->addWidget(new QLabel(QStringLiteral("شماره"), detail));
    head->addWidget(DBE_num_acchdr);
    head->addWidget(new QLabel(QStringLiteral("تاریخ"), detail));
    head->addWidget(DBE_sdate);
    head->addWidget(new QLabel(QStringLiteral("بدهکار"), detail));
    head->addWidget(DBE_debtor);
    head->addWidget(new QLabel(QStringLiteral("بستانکار"), detail));
    head->addWidget(DBE_creditor);
    head->addWidget(LB_Imbalance);
    // textEdited comes only from typing, so filling the box in showVoucher() does not mark the
    // voucher as changed.
    connect(DBE_sdate, &QLineEdit::textEdited, this, guarded([this] { m_voucher.dirty = true; }));

    auto* buttons = new QHBoxLayout;
    dv->addLayout(buttons);
    auto* prior = named<QPushButton>(QStringLiteral("DBN_Prior"), detail);
    prior->setIcon(navigatorIcon(prior, NavigatorStep::Prior));
    auto* next = named<QPushButton>(QStringLiteral("DBN_Next"), detail);
    next->setIcon(navigatorIcon(next, NavigatorStep::Next));
    connect(prior, &QPushButton::clicked, this, guarded([this] { moveTo(-1); }));
    connect(next, &QPushButton::clicked, this, guarded([this] { moveTo(1); }));
    buttons->addWidget(prior);
    buttons->addWidget(next);
    // One table drives both the buttons and the shortcuts, so a key and its button run the same
    // code. The lambdas also let BB_SaveClick(), which returns bool, fit the void signature.
    struct Command
    {
        const char* name;
        const char* caption;
        QKeySequence key;
        std::function<void()> run;
    };
    const Command commands[] = {
        {"BB_Add", "Add F5", QKeySequence(Qt::Key_F5), [this] { BB_AddClick(); }},
        {"BB_Del", "Del F6", QKeySequence(Qt::Key_F6), [this] { BB_DelClick(); }},
        {"BB_Edit", "Edit F7", QKeySequence(Qt::Key_F7), [this] { BB_EditClick(); }},
        {"BB_Save", "Save F8", QKeySequence(Qt::Key_F8), [this] { BB_SaveClick(); }},
        {"BB_Cancel", "Cancel F9", QKeySequence(Qt::Key_F9), [this] { BB_CancelClick(); }},
        {"BB_Add_Line", "Add Line", QKeySequence(Qt::CTRL | Qt::Key_Insert), [this] { addLine(); }},
        {"BB_Del_Line", "Del Line", QKeySequence(Qt::CTRL | Qt::Key_Delete), [this] { removeLine(); }},
    };
    for (const Command& c : commands) {
        auto* b = named<QPushButton>(QLatin1String(c.name), QLatin1String(c.caption), detail);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, guarded(c.run));
        buttons->addWidget(b);
        auto* a = new QAction(this);
        a->setShortcut(c.key);
        // The shortcut works while the focus is anywhere inside this window, so several open child
        // windows do not compete for the same key.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
        connect(a, &QAction::triggered, this, guarded(c.run));
    }
    buttons->addStretch(1);

    DBG_accitm = named<QTableView>(QStringLiteral("DBG_accitm"), detail);
    // The model keeps the address of m_voucher, so drafts are assigned into that member and it is
    // never swapped for another object.
    m_lines = new VoucherLinesModel(&m_voucher, this);
    m_lines->readAccountNames();
    DBG_accitm->setModel(m_lines);
    DBG_accitm->horizontalHeader()->setSectionResizeMode(VoucherLinesModel::Description,
                                                         QHeaderView::Stretch);
    dv->addWidget(DBG_accitm, 1);
    connect(m_lines, &VoucherLinesModel::linesChanged, this, guarded([this] { showSums(); }));
    // The message waits for the event loop, so the grid's editor can finish before a dialog opens.
    // The text is captured by value because it is used after the signal has returned.
    connect(m_lines, &VoucherLinesModel::refused, this,
            [](const QString& text) { QTimer::singleShot(0, guarded([text] { Prompt::error(text); })); });

    m_vouchers = new PagedQueryModel(this);
    m_vouchers->setStatement(VoucherStore::list());
    if (m_vouchers->rowCount() > 0)
        openVoucher(m_vouchers->record(0).value(QStringLiteral("id_acchdr")).toLongLong());
    else
        showVoucher();
    // openVoucher() has already locked the window; this call covers the branch with an empty list.
    setEditing(false);
}

void TAcc_F::setEditing(bool on)
{
    m_editing = on;
    m_lines->setEditable(on);
    DBG_accitm->setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                         QAbstractItemView::AnyKeyPressed
                                   : QAbstractItemView::NoEditTriggers);
    DBE_sdate->setReadOnly(!on);
}

// When no voucher is read for the id, the window falls back to an empty draft with id 0, which
// Edit and Del ignore. The opened voucher is locked until Edit.
void TAcc_F::openVoucher(qint64 id)
{
    const auto read = VoucherStore::read(id);
    m_voucher = read ? *read : VoucherDraft();
    setEditing(false);
    showVoucher();
}

void TAcc_F::showVoucher()
{
    // Number 0 means none yet and is shown as an empty box.
    DBE_num_acchdr->setText(m_voucher.number == 0 ? QString() : QString::number(m_voucher.number));
    DBE_sdate->setText(m_voucher.sdate);
    m_lines->reload();
    showSums();
}

// Debtor 500 against creditor 300 shows a difference of 200; equal sums show the balanced text
// instead.
void TAcc_F::showSums()
{
    DBE_debtor->setText(m_voucher.debtorTotal().format());
    DBE_creditor->setText(m_voucher.creditorTotal().format());
    const Money imbalance = m_voucher.imbalance();
    LB_Imbalance->setText(imbalance.isZero() ? QStringLiteral("تراز")
                                             : QStringLiteral("اختلاف: ") + imbalance.format());
}

// Returns true when the caller may replace the draft: nothing was changed, the save succeeded, or
// the user gave the changes up. A refused save returns false and the draft stays.
bool TAcc_F::askToKeepChanges()
{
    if (!m_voucher.dirty)
        return true;
    if (Prompt::ask(unsavedQuestion()))
        return BB_SaveClick();
    m_voucher.dirty = false;
    return true;
}

// Gives -1 for an unsaved voucher, which has no row in the list.
int TAcc_F::listRowOfCurrent() const
{
    return m_voucher.id == 0 ? -1 : m_vouchers->findRow(QStringLiteral("id_acchdr"), m_voucher.id);
}

// Does nothing while editing. From an empty draft (row -1) a step of 1 leads to row 0, and a step
// of -1 gives -2, which is ignored.
void TAcc_F::moveTo(int step)
{
    if (m_editing)
        return;
    const int row = listRowOfCurrent() + step;
    if (row < 0)
        return;
    // The list is loaded in pages, so stepping past the last loaded row fetches the next page
    // before the bound is checked.
    if (row >= m_vouchers->rowCount() && m_vouchers->canFetchMore())
        m_vouchers->fetchMore();
    if (row < m_vouchers->rowCount())
        openVoucher(m_vouchers->record(row).value(QStringLiteral("id_acchdr")).toLongLong());
}

void TAcc_F::BB_AddClick()
{
    if (!askToKeepChanges())
        return;
    m_voucher = VoucherStore::newVoucher(session().TodayDate);
    // The date box must be writable before it gets the focus below, and showVoucher() must first
    // replace the previous voucher's values.
    setEditing(true);
    showVoucher();
    DBE_sdate->setFocus();
}

void TAcc_F::BB_EditClick()
{
    if (m_editing || m_voucher.id == 0)
        return;
    setEditing(true);
}

// Returns true when there is nothing to save because the window is not being edited, so
// askToKeepChanges() may go on. After a bad date or a failed save it returns false and editing
// continues with the draft kept.
bool TAcc_F::BB_SaveClick()
{
    if (!m_editing)
        return true;
    const QString date = PersianInput::digits(DBE_sdate->text());
    if (!isValidPersianDate(date)) {
        Prompt::error(QStringLiteral("تاریخ «%1» درست نیست").arg(DBE_sdate->text()));
        DBE_sdate->setFocus();
        return false;
    }
    m_voucher.sdate = date;
    // Noted before the save, which receives the draft by reference and may fill in its id.
    const bool isNew = m_voucher.id == 0;
    const VoucherStore::SaveResult saved = VoucherStore::save(m_voucher);
    if (!saved.ok) {
        Prompt::error(saved.message);
        return false;
    }
    setEditing(false);
    showVoucher();
    // A new voucher adds a row, so the list statement is run again; a changed one only needs its
    // row brought up to date.
    if (isNew)
        m_vouchers->setStatement(VoucherStore::list());
    else
        m_vouchers->refresh();
    return true;
}

// A stored voucher is read again, which discards the edits. A new one has nothing to read, so its
// draft is dropped and the first voucher of the list is opened, or an empty window shown.
void TAcc_F::BB_CancelClick()
{
    if (!m_editing)
        return;
    if (m_voucher.id == 0) {
        m_voucher = VoucherDraft();
        setEditing(false);
        if (m_vouchers->rowCount() > 0)
            openVoucher(m_vouchers->record(0).value(QStringLiteral("id_acchdr")).toLongLong());
        else
            showVoucher();
        return;
    }
    openVoucher(m_voucher.id);
}

void TAcc_F::BB_DelClick()
{
    if (m_voucher.id == 0)
        return;
    if (!Prompt::ask(QStringLiteral("سند شماره %1 با %2 ردیف حذف شود؟")
                         .arg(m_voucher.number)
                         .arg(m_voucher.lines.size())))
        return;
    VoucherStore::remove(m_voucher.id);
    // The list is run again before its first row is used, so that the deleted voucher cannot be
    // the one opened.
    m_vouchers->setStatement(VoucherStore::list());
    if (m_vouchers->rowCount() > 0)
        openVoucher(m_vouchers->record(0).value(QStringLiteral("id_acchdr")).toLongLong());
    else
        openVoucher(0);
}

void TAcc_F::addLine()
{
    if (!m_editing)
        return;
    m_voucher.lines << m_voucher.newLine();
    m_voucher.dirty = true;
    m_lines->reload();
    // reload() resets the model and loses the current cell, so the new last line is selected after
    // it, ready for its first account code.
    DBG_accitm->setCurrentIndex(
        m_lines->index(int(m_voucher.lines.size()) - 1, VoucherLinesModel::CodeTotal));
    DBG_accitm->setFocus();
    showSums();
}

void TAcc_F::removeLine()
{
    const int row = DBG_accitm->currentIndex().row();
    if (!m_editing || row < 0 || row >= m_voucher.lines.size())
        return;
    const VoucherLine removed = m_voucher.lines.takeAt(row);
    // Only a stored line is noted for deletion at the next save; a line with id 0 was never
    // written and simply disappears.
    if (removed.id != 0)
        m_voucher.removedLines << removed.id;
    m_voucher.dirty = true;
    m_lines->reload();
    showSums();
}

// Inside an MDI area the sub-window carries the position and size, so that is what gets stored and
// restored.
QWidget* TAcc_F::placed()
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        return sub;
    return this;
}

void TAcc_F::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Done at the first show and not in the constructor, since placed() depends on the parent,
    // which may be set after construction. Later shows keep the place the user chose.
    if (!m_placed) {
        m_placed = true;
        WindowPlacement::restore(placed(), kModule);
    }
}

void TAcc_F::closeEvent(QCloseEvent* event)
{
    // The conditions run in order: an unchanged voucher asks nothing, a "no" closes without
    // saving, and only a "yes" whose save fails keeps the window open.
    if (m_voucher.dirty && Prompt::ask(unsavedQuestion()) && !BB_SaveClick()) {
        event->ignore(); // a refused save keeps the window open
        return;
    }
    WindowPlacement::store(placed(), kModule);
    QWidget::closeEvent(event);
}

void RegisterVoucherWindow()
{
    ModuleRegistry::add({QStringLiteral("TAcc_F"),
                         WindowKind::Child,
                         [](QWidget* parent) -> QWidget* { return new TAcc_F(parent); },
                         {},
                         false});
}

} // namespace zz
