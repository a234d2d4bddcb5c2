#pragma once

#include <QuickSearch.h>

#include <QDialog>
#include <QStringList>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimer;

namespace zz {

// The quick-search window: a read-only grid of Name and ID over the lookup
// rows, narrowed by what is typed (a blank, Latin and Persian letters; digits
// and other characters are ignored; Backspace removes the last character).
// Enter or OK confirms the current row, Escape or Cancel gives up.
class TfrmQSearch : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmQSearch(QWidget* parent = nullptr);

    // The rows the window shows (the main window's qryQSearch).
    QuickSearchModel& rows() { return m_model; }

    // Shows the window modally over the open rows; true when the user
    // confirmed a row.
    bool run();

    // The row current when the window closed (-1: none).
    int currentRow() const;

    QString searchText() const;

    // Typing narrows the rows once the keys pause for this long, so that fast
    // typing on a large table runs one statement instead of one per key.
    static constexpr int kTypingPauseMs = 150;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool handleKey(QKeyEvent* key);
    void setSearchText(const QString& text);
    void applySearchText();
    void confirm();

    QuickSearchModel m_model;
    QTableView* m_grid = nullptr;
    QLineEdit* m_searchText = nullptr;
    QLabel* m_shownText = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QTimer* m_typingPause = nullptr;
};

// The window, created on first use and reused for the rest of the run.
TfrmQSearch& QuickSearchWindow();

// What a quick search returns: both empty when nothing was confirmed.
struct QuickSearchResult
{
    QString Name;
    QString ID;
    bool picked() const { return !ID.isEmpty(); }
};

// Lets the user pick one row of the lookup (see QuickSearchSource).
QuickSearchResult QuickSearchPick(const QuickSearchSource& source);

// Convenience forms of the two ways to name the rows.
QuickSearchResult QuickSearchPick(const QString& wholeStatement, const QVariantList& params = {});
QuickSearchResult QuickSearchPick(const QString& nameColumn, const QString& idColumn, const QString& table,
                                  const QString& condition = {}, const QString& order = {});

// In the mode "Search" the user picks one row, which is appended to the
// parallel lists unless its ID is null or already listed; in any other mode
// every such row of the lookup is appended.
void QuickSearchAddToLists(QStringList& names, QStringList& ids, const QString& mode,
                           const QuickSearchSource& source);

} // namespace zz
