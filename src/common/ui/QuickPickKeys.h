#pragma once

#include <QObject>

#include <functional>

class QLineEdit;

namespace zz {

// The keys of a read-only lookup box (the convention of every window): Page
// Down or Enter runs the pick (the quick search of the box's lookup), Enter
// then reports enterPressed so the window can move on, Backspace runs the
// clear (the box and its hidden ID box). Every other key is left to the box.
class QuickPickKeys : public QObject
{
    Q_OBJECT
public:
    QuickPickKeys(QLineEdit* box, std::function<void()> pick, std::function<void()> clear);

    void pick();
    void clear();

signals:
    // Enter was pressed in the box (after its pick).
    void enterPressed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_box;
    std::function<void()> m_pick;
    std::function<void()> m_clear;
};

} // namespace zz
