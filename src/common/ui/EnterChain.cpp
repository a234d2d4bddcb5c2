/*
 * Drives keyboard entry on a page through an event filter placed on the registered widgets and on
 * the line edits found inside them. The set-up calls that name a field all go through fieldFor,
 * which keeps one record per widget in m_fields, while m_sequence holds just the order in which
 * Enter walks. At run time eventFilter finds the record behind an event with owner, then passes
 * focus changes to enter and leave and key presses to onKey, which calls advance when the focus
 * should move. The balloon is delayed, and m_balloonSerial cancels one that is out of date.
 */
#include "EnterChain.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>
#include <QToolTip>
#include <QWidget>
#include <SlotGuard.h>

namespace zz {

EnterChain::EnterChain(QObject* parent) : QObject(parent) {}

EnterChain::~EnterChain()
{
    // Widgets can outlive the chain, so a field still coloured gets its resting palette back here.
    for (Field& f : m_fields) {
        if (f.widget != nullptr && f.coloured)
            leave(f);
    }
}

// Finds or creates the record of a widget. The filters and the destroyed connection are made only
// on creation, so naming a field in several calls (add, then lookup) is fine. The reference points
// into m_fields and can dangle once another field is added, so use it at once.
EnterChain::Field& EnterChain::fieldFor(QWidget* widget)
{
    auto it = m_fields.find(widget);
    if (it != m_fields.end())
        return *it;
    Field& f = m_fields[widget];
    f.widget = widget;
    widget->installEventFilter(this);
    // Combo and spin boxes hand their keys to an inner line edit; should that
    // edit ever hold the focus itself, its events lead to the same field.
    for (QLineEdit* inner : widget->findChildren<QLineEdit*>())
        inner->installEventFilter(this);
    connect(widget, &QObject::destroyed, this, guarded([this, widget] {
                m_fields.remove(widget);
                // By the time destroyed is emitted the QPointers to the widget are already null,
                // so the null test finds its places in the sequence. The hash is keyed by the raw
                // address and needs the explicit remove.
                m_sequence.removeIf([](const QPointer<QWidget>& p) { return p.isNull(); });
            }));
    return f;
}

// Walks up the parents from the object that got the event, so an inner line edit leads to its
// combo or spin box. The walk ends at the window, after looking that up too, and gives nullptr
// when no registered field is met.
EnterChain::Field* EnterChain::owner(QObject* watched)
{
    for (QObject* o = watched; o != nullptr; o = o->parent()) {
        auto it = m_fields.find(o);
        if (it != m_fields.end() && it->widget == o)
            return &*it;
        if (o->isWidgetType() && static_cast<QWidget*>(o)->isWindow())
            break;
    }
    return nullptr;
}

// Duplicates are not filtered out: a field added twice has two places, but lookups by indexOf find
// the first one.
EnterChain& EnterChain::add(QWidget* field)
{
    fieldFor(field);
    m_sequence.append(field);
    return *this;
}

EnterChain& EnterChain::add(std::initializer_list<QWidget*> fields)
{
    for (QWidget* w : fields)
        add(w);
    return *this;
}

EnterChain& EnterChain::jump(QWidget* from, QWidget* to)
{
    // Held weakly: if the target is destroyed, the function returns nullptr and Enter leaves the
    // focus where it is.
    QPointer<QWidget> target(to);
    fieldFor(from).jump = [target] { return target.data(); };
    return *this;
}

EnterChain& EnterChain::jump(QWidget* from, std::function<QWidget*()> to)
{
    fieldFor(from).jump = std::move(to);
    return *this;
}

EnterChain& EnterChain::setSave(std::function<void()> save)
{
    m_save = std::move(save);
    return *this;
}

EnterChain& EnterChain::lookup(QWidget* box, std::function<void()> quickSearch, LookupKeys keys)
{
    Field& f = fieldFor(box);
    f.quickSearch = std::move(quickSearch);
    f.lookupKeys = keys;
    return *this;
}

EnterChain& EnterChain::watch(QWidget* field)
{
    fieldFor(field);
    return *this;
}

// A jump wins over the sequence. Its function really runs here, so any side effect it has happens
// on a mere query too.
QWidget* EnterChain::nextOf(QWidget* field) const
{
    const auto it = m_fields.constFind(field);
    if (it != m_fields.constEnd() && it->jump)
        return it->jump();
    const qsizetype i = m_sequence.indexOf(field);
    if (i < 0 || i + 1 >= m_sequence.size())
        return nullptr;
    return m_sequence.at(i + 1);
}

bool EnterChain::canTakeFocus(const QWidget* w)
{
    return w != nullptr && w->isEnabled() && w->isVisible() && w->focusPolicy() != Qt::NoFocus;
}

bool EnterChain::isMemo(const QWidget* w)
{
    return qobject_cast<const QPlainTextEdit*>(w) != nullptr || qobject_cast<const QTextEdit*>(w) != nullptr;
}

// Enter moves on or saves from inside the key event, and for Save no focus change follows that
// would make a spin box parse its text.
void EnterChain::commitTypedText(QWidget* w)
{
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(w))
        spin->interpretText();
}

void EnterChain::advance(QWidget* from)
{
    commitTypedText(from);
    // Callbacks run from copies: one may add fields, which can move the stored ones.
    const auto runSave = [save = m_save] {
        if (save)
            save();
    };

    QWidget* target = nullptr;
    const std::function<QWidget*()> jump = m_fields.value(from).jump;
    if (jump) {
        target = jump();
        // The jump function chose to stay, so neither the sequence nor Save is tried.
        if (target == nullptr)
            return;
    } else {
        const qsizetype i = m_sequence.indexOf(from);
        if (i < 0)
            return;
        if (i + 1 >= m_sequence.size())
            return runSave();
        target = m_sequence.at(i + 1);
    }

    // A field that cannot take the focus now is passed over along the sequence.
    for (qsizetype steps = 0; steps <= m_sequence.size(); ++steps) {
        if (canTakeFocus(target)) {
            target->setFocus(Qt::TabFocusReason);
            return;
        }
        const qsizetype i = m_sequence.indexOf(target);
        if (i < 0)
            return;
        if (i + 1 >= m_sequence.size())
            return runSave();
        target = m_sequence.at(i + 1);
    }
}

void EnterChain::enter(Field& f)
{
    QWidget* w = f.widget;
    // The focus can come back without a leave in between, for example after a popup. Without this
    // test the entry colour would then be stored as the resting palette and never go away.
    if (!f.coloured) {
        f.hadOwnPalette = w->testAttribute(Qt::WA_SetPalette);
        f.restingPalette = w->palette();
        QPalette p = w->palette();
        p.setColor(QPalette::Base, m_entryColour);
        // A combo box that is not editable is usually painted with the button colour, so Base
        // alone would not show.
        if (auto* combo = qobject_cast<QComboBox*>(w); combo != nullptr && !combo->isEditable())
            p.setColor(QPalette::Button, m_entryColour);
        w->setPalette(p);
        f.coloured = true;
    }
    showBalloonSoon(w);
}

void EnterChain::showBalloonSoon(QWidget* w)
{
    // Raised even when there is no hint, so a balloon still pending for the previous field is
    // dropped. If A is entered with serial 5, leaving it makes 6 and entering B makes 7; A's timer
    // then sees 5 against 7 and does nothing.
    const int serial = ++m_balloonSerial;
    if (w->toolTip().isEmpty())
        return;
    // Shown once the change of focus has settled: a balloon hides itself on any
    // focus or activation event, and opening a window sends those for a while
    // after its first field has the focus.
    QPointer<QWidget> field(w);
    QTimer::singleShot(kBalloonDelayMs, this, [this, field, serial] {
        if (serial != m_balloonSerial || field == nullptr || !field->hasFocus() || field->toolTip().isEmpty())
            return;
        // Under the field, from its leading edge.
        const QPoint at(field->isRightToLeft() ? field->width() : 0, field->height());
        QToolTip::showText(field->mapToGlobal(at), field->toolTip(), field);
    });
}

void EnterChain::hideBalloon()
{
    ++m_balloonSerial;
    if (QToolTip::isVisible())
        QToolTip::hideText();
}

void EnterChain::leave(Field& f)
{
    QWidget* w = f.widget;
    if (f.coloured) {
        // A widget that had no palette of its own gets an empty one, so it inherits from its
        // parent again instead of being frozen at the colours it had on entry.
        w->setPalette(f.hadOwnPalette ? f.restingPalette : QPalette());
        f.coloured = false;
    }
    hideBalloon();
}

// Returns true when the key is consumed and false when the widget should still get it. The balloon
// is hidden in both cases.
bool EnterChain::onKey(Field& f, QKeyEvent* key)
{
    hideBalloon();

    QWidget* w = f.widget;
    // A copy, because the callback may add fields and so move the record that f refers to; f must
    // not be used after the call.
    const std::function<void()> quickSearch = f.quickSearch;
    if (key->key() == Qt::Key_PageDown && quickSearch) {
        quickSearch();
        return true;
    }
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;

    // The Enter key of the number pad carries KeypadModifier and must count as plain Enter. Shift
    // is masked as well, so Shift+Enter moves on in a single-line field and stays a line break in
    // a memo.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (isMemo(w)) {
        if (mods != Qt::ControlModifier)
            return false; // a line break
    } else if (mods != Qt::NoModifier) {
        return false; // Ctrl+Enter, Alt+Enter: left to the window's shortcuts
    }

    if (quickSearch && f.lookupKeys == LookupKeys::PageDownOrEnter) {
        quickSearch();
        return true;
    }
    if (!f.jump && !m_sequence.contains(w))
        return false; // only watched
    advance(w);
    return true;
}

bool EnterChain::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::FocusIn: {
        if (Field* f = owner(watched))
            enter(*f);
        break;
    }
    case QEvent::FocusOut: {
        Field* f = owner(watched);
        // A drop-down list or context menu takes the focus only for a while, so the field keeps
        // its colour.
        if (f == nullptr || static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason)
            break;
        // Moving between a box and its own inner edit is not leaving it.
        const QWidget* now = QApplication::focusWidget();
        if (now != nullptr && (now == f->widget || f->widget->isAncestorOf(now)))
            break;
        leave(*f);
        break;
    }
    case QEvent::KeyPress: {
        if (Field* f = owner(watched))
            return onKey(*f, static_cast<QKeyEvent*>(event));
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace zz
