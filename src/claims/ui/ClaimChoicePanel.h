#pragma once

#include <ClaimSearch.h>

#include <QFrame>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace zz {

// The multi-choice panel of the search panel (pnlCondition): "لیست سرویسها" or
// "لیست مراکز". Its search button appends the source's rows (whose name contains
// the filter text) that are not listed yet, its delete button removes the selected
// line, its add button takes every listed id (none: "از لیست مقداری انتخاب
// نگردیده است") and closes, its close button empties the list and closes.
class ClaimChoicePanel : public QFrame
{
    Q_OBJECT

public:
    explicit ClaimChoicePanel(QWidget* parent = nullptr);

    void open(ClaimSearch::ChoiceSource source);
    ClaimSearch::ChoiceSource source() const { return m_source; }

    void search();
    void removeSelected();
    void take();
    void closePanel();

    QLabel* lblTitle = nullptr;
    QLineEdit* edtFilter = nullptr;
    QListWidget* lstItems = nullptr;
    QPushButton* btnSearch = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnClose = nullptr;

signals:
    void chosen(ClaimSearch::ChoiceSource source, const QList<int>& ids, const QStringList& names);

private:
    ClaimSearch::ChoiceSource m_source = ClaimSearch::ChoiceSource::Services;
};

} // namespace zz
