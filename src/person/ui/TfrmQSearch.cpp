/*
 * Lets the user pick one row of a lookup by typing part of its name in a single reused modal
 * window. QuickSearchPick and QuickSearchAddToLists open the rows, run the window, read the
 * current row and close the rows again, in that order. Keys reach handleKey through the grid's
 * event filter or the dialog's own key event and change the hidden search text. A short timer then
 * passes that text to the model as its filter, and a model reset makes the first row current.
 * Text, filter and current row belong to the shared window, so each show resets them.
 */
#include "TfrmQSearch.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <SlotGuard.h>

namespace zz {

TfrmQSearch::TfrmQSearch(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmQSearch"));
    setWindowTitle(QStringLiteral("جستجوی سریع"));
    setLayoutDirection(Qt::RightToLeft);
    setModal(true);
    resize(520, 420);

    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBG_QSearch"));
    m_grid->setModel(&m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab leaves the grid instead of stepping through its cells.
    m_grid->setTabKeyNavigation(false);
    m_grid->verticalHeader()->hide();
    // The resize modes address existing header sections, so the model has to be set before these
    // two calls.
    m_grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    // The filter sees keys before the grid does; without it the grid would use letters for its own
    // search.
    m_grid->installEventFilter(this);
    connect(m_grid, &QTableView::doubleClicked, this, guarded(this, &TfrmQSearch::confirm));
    m_typingPause = new QTimer(this);
    // Each key restarts this single shot. With keys at 0, 100 and 200 ms the filter runs once, at
    // about 350 ms.
    m_typingPause->setSingleShot(true);
    m_typingPause->setInterval(kTypingPauseMs);
    connect(m_typingPause, &QTimer::timeout, this, guarded(this, &TfrmQSearch::applySearchText));

    // The search text itself is kept out of sight; the label beside the
    // buttons shows what has been typed.
    m_searchText = new QLineEdit(this);
    m_searchText->setObjectName(QStringLiteral("E_SearchText"));
    m_searchText->setReadOnly(true);
    m_searchText->hide();
    m_shownText = new QLabel(this);
    m_shownText->setObjectName(QStringLiteral("L_SearchText"));

    m_ok = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QString(), this);
    m_ok->setObjectName(QStringLiteral("Img_OK"));
    m_ok->setToolTip(QStringLiteral("تایید"));
    m_cancel = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QString(), this);
    m_cancel->setObjectName(QStringLiteral("Img_Cancel"));
    m_cancel->setToolTip(QStringLiteral("انصراف"));
    for (QPushButton* b : {m_ok, m_cancel}) {
        b->setFlat(true);
        b->setAutoDefault(false);
        // Without focus on the buttons, a click on them leaves the keyboard with the grid.
        b->setFocusPolicy(Qt::NoFocus);
        b->setIconSize(QSize(28, 28));
    }
    connect(m_ok, &QPushButton::clicked, this, guarded(this, &TfrmQSearch::confirm));
    connect(m_cancel, &QPushButton::clicked, this, guarded(this, &QDialog::reject));
    // A reset drops the view's current index. This connection is made after setModel, so it runs
    // after the view's own reset handling and the new index stays. With no rows there is no
    // current row, and currentRow gives -1.
    connect(&m_model, &QAbstractItemModel::modelReset, this, guarded([this] {
        if (m_model.rowCount() > 0)
            m_grid->setCurrentIndex(m_model.index(0, 0));
    }));

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_ok);
    bottom->addWidget(m_cancel);
    bottom->addSpacing(12);
    bottom->addWidget(m_shownText, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bottom);
    layout->addWidget(m_searchText);
}

QString TfrmQSearch::searchText() const
{
    return m_searchText->text();
}

int TfrmQSearch::currentRow() const
{
    const QModelIndex current = m_grid->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TfrmQSearch::setSearchText(const QString& text)
{
    m_searchText->setText(text);
    m_shownText->setText(text);
    // The label follows each key at once, while the rows lag behind until the pause ends; start
    // also restarts a running timer.
    m_typingPause->start();
}

void TfrmQSearch::applySearchText()
{
    // Needed when confirm calls this ahead of the timer, which would otherwise filter a second
    // time.
    m_typingPause->stop();
    m_model.setFilterText(m_searchText->text());
}

void TfrmQSearch::confirm()
{
    // The row confirmed is one of the rows for all that was typed.
    if (m_typingPause->isActive())
        applySearchText();
    accept();
}

bool TfrmQSearch::run()
{
    // Centres the window by its own middle. On a free area of 1920 x 1040 at the origin, a 520 x
    // 420 window goes to (959 - 259, 519 - 209) = (700, 310).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    const int result = exec();
    // Giving up within the pause leaves the timer running; it must not filter rows that the caller
    // is about to close.
    m_typingPause->stop();
    if (result != QDialog::Accepted)
        return false;
    // OK on a row with a null or empty ID counts as no pick, so callers get a usable ID whenever
    // this returns true.
    return !m_model.idAt(currentRow()).toString().isEmpty();
}

void TfrmQSearch::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_typingPause->stop();
    m_searchText->clear();
    m_shownText->clear();
    // The filter of the previous search must go too, or the new rows would be narrowed by text no
    // longer shown.
    m_model.setFilterText(QString());
    // Covers the case where no reset has made a row current, so that Enter works at once.
    if (m_model.rowCount() > 0 && !m_grid->currentIndex().isValid())
        m_grid->setCurrentIndex(m_model.index(0, 0));
    m_grid->setFocus();
}

// Returns true when the key is used up. False lets it go on, which is how the arrow keys still
// move through the grid.
bool TfrmQSearch::handleKey(QKeyEvent* key)
{
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        confirm();
        return true;
    case Qt::Key_Escape:
        reject();
        return true;
    case Qt::Key_Backspace:
        setSearchText(QuickSearchTyping::backspace(m_searchText->text()));
        return true;
    default:
        break;
    }
    const QString text = key->text();
    // Keys without text, such as arrows, and Ctrl or Alt combinations are not typing.
    if (text.isEmpty() || key->modifiers().testFlag(Qt::ControlModifier) ||
        key->modifiers().testFlag(Qt::AltModifier))
        return false;
    if (!text.at(0).isPrint())
        return false;
    // A printable key never reaches the grid's own keyboard search.
    const QString typed = QuickSearchTyping::typed(m_searchText->text(), text);
    // An ignored character leaves the text as it was and must not restart the pause: after "a",
    // the key "1" changes nothing.
    if (typed != m_searchText->text())
        setSearchText(typed);
    return true;
}

void TfrmQSearch::keyPressEvent(QKeyEvent* event)
{
    // Keys the grid passes up arrive here after handleKey has already declined them once; it
    // declines them again and QDialog takes over.
    if (!handleKey(event))
        QDialog::keyPressEvent(event);
}

bool TfrmQSearch::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress)
        return handleKey(static_cast<QKeyEvent*>(event));
    return QDialog::eventFilter(watched, event);
}

TfrmQSearch& QuickSearchWindow()
{
    // The window has no parent, so it is deleted when the application quits, while Qt is still
    // running. QPointer then turns null instead of dangling.
    static QPointer<TfrmQSearch> window;
    if (!window) {
        window = new TfrmQSearch;
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, window.data(), &QObject::deleteLater);
    }
    return *window;
}

QuickSearchResult QuickSearchPick(const QuickSearchSource& source)
{
    TfrmQSearch& window = QuickSearchWindow();
    QuickSearchModel& rows = window.rows();
    // Closes whatever an earlier use left open before the new source is opened.
    rows.close();
    rows.open(source);
    QuickSearchResult result;
    if (window.run()) {
        // The row must be read before the rows are closed, since name and ID come from the model.
        const int row = window.currentRow();
        result.Name = rows.nameAt(row);
        result.ID = rows.idAt(row).toString();
    }
    rows.close();
    return result;
}

QuickSearchResult QuickSearchPick(const QString& wholeStatement, const QVariantList& params)
{
    return QuickSearchPick(QuickSearchSource::whole(wholeStatement, params));
}

QuickSearchResult QuickSearchPick(const QString& nameColumn, const QString& idColumn, const QString& table,
                                  const QString& condition, const QString& order)
{
    return QuickSearchPick(QuickSearchSource::pieces(nameColumn, idColumn, table, condition, order));
}

void QuickSearchAddToLists(QStringList& names, QStringList& ids, const QString& mode,
                           const QuickSearchSource& source)
{
    // The comparison is case-sensitive: "search" also takes this branch and appends without
    // showing the window.
    if (mode != QLatin1String("Search")) {
        QuickSearchAppendAllRows(names, ids, source);
        return;
    }
    TfrmQSearch& window = QuickSearchWindow();
    QuickSearchModel& rows = window.rows();
    rows.close();
    rows.open(source);
    if (window.run()) {
        const int row = window.currentRow();
        QuickSearchAppendRow(names, ids, rows.nameAt(row), rows.idAt(row));
    }
    rows.close();
}

} // namespace zz
