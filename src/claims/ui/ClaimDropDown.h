#pragma once

#include <QObject>

#include <functional>

class QAbstractItemView;
class QComboBox;

namespace zz {

// A list of the claims window that drops down by itself when it is entered
// (by Enter, Tab or the program; not by a click, which opens it anyway, nor by
// coming back from a popup or another window), as long as `open` says so.
//
// An open list takes the keys: arrows and typed letters move in it, Esc closes
// it and leaves the choice as it was. Enter takes the highlighted item (or,
// with none, just closes the list) and then acts as Enter in the closed list,
// so the Enter chain moves on as it would have without the drop-down.
class ClaimDropDown : public QObject
{
    Q_OBJECT

public:
    ClaimDropDown(QComboBox* list, std::function<bool()> open);

    bool isOpen() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void openSoon();
    void moveOnSoon();

    QComboBox* m_list;
    QAbstractItemView* m_view;
    std::function<bool()> m_open;
};

} // namespace zz
