/*
 * Watches the key presses of one line edit and turns a few of them into the pick and clear
 * callbacks, either of which may be empty.
 */
#include "QuickPickKeys.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace zz {

QuickPickKeys::QuickPickKeys(QLineEdit* box, std::function<void()> pick, std::function<void()> clear)
    : QObject(box), m_box(box), m_pick(std::move(pick)), m_clear(std::move(clear))
{
    // The box is also the parent, so this filter lives exactly as long as the box needs it.
    box->installEventFilter(this);
}

void QuickPickKeys::pick()
{
    if (m_pick)
        m_pick();
}

void QuickPickKeys::clear()
{
    if (m_clear)
        m_clear();
}

bool QuickPickKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_box || event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_PageDown:
        pick();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        pick();
        // Sent after the pick, so receivers already see its outcome.
        emit enterPressed();
        return true;
    case Qt::Key_Backspace:
        clear();
        return true;
    default:
        return false;
    }
}

} // namespace zz
