#include "ClaimDropDown.h"

#include "ClaimSlotGuard.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QToolTip>

namespace zz {

ClaimDropDown::ClaimDropDown(QComboBox* list, std::function<bool()> open)
    : QObject(list), m_list(list), m_view(list->view()), m_open(std::move(open))
{
    // Keys of the open list go to its view; this filter, installed after the
    // list's own, sees them first.
    m_view->installEventFilter(this);
    list->installEventFilter(this);
}

bool ClaimDropDown::isOpen() const
{
    return m_view->isVisible();
}

void ClaimDropDown::openSoon()
{
    // Once the change of focus has settled (the field's colour and balloon).
    QPointer<QComboBox> list(m_list);
    QTimer::singleShot(0, this, [this, list] {
        runGuarded([&] {
            if (!list || !list->hasFocus() || !list->isEnabled() || isOpen() || list->count() == 0 ||
                !m_open())
                return;
            list->showPopup();
            if (QToolTip::isVisible())
                QToolTip::hideText(); // a drop-down hides the balloon
        });
    });
}

void ClaimDropDown::moveOnSoon()
{
    // After the list has taken the item and given the focus back.
    QPointer<QComboBox> list(m_list);
    QTimer::singleShot(0, this, [this, list] {
        if (!list || !list->hasFocus() || isOpen())
            return;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QCoreApplication::sendEvent(list, &press);
    });
}

bool ClaimDropDown::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list && event->type() == QEvent::FocusIn) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason &&
            reason != Qt::MouseFocusReason)
            openSoon();
    } else if (watched == m_view && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            moveOnSoon();
            const QModelIndex current = m_view->currentIndex();
            if (!current.isValid() || !(current.flags() & Qt::ItemIsEnabled)) {
                m_list->hidePopup();
                return true;
            }
            // The list takes the item itself.
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace zz
