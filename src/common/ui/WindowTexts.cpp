/*
 * Puts a module's texts from the database onto the controls of a window. The window first
 * registers places, each pairing a text code with a control, and may add defaults; apply then
 * reads the texts for one language and hands each to the places with its code. Controls given by
 * object name are looked up only at that point, so they may be created after registration. Codes
 * without a text are reported and, on request, appended to the table from the defaults.
 */
#include "WindowTexts.h"

#include <SessionState.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QWidget>

namespace zz {

WindowTexts::WindowTexts(QWidget* window, const QString& module) : m_window(window), m_module(module)
{
    ModuleTables::languageTable(module); // an unknown module fails here, not at apply time
    // The window's own title is always the first place.
    add(kCaptionCode, Kind::Caption, window, {});
}

// Every registration ends here, with either a target or an object name. A code may be registered
// repeatedly, and its text then goes to each of those places.
WindowTexts& WindowTexts::add(int code, Kind kind, QObject* target, const QString& objectName, int column)
{
    m_places.append({code, kind, target, objectName, column});
    return *this;
}

WindowTexts& WindowTexts::caption(int code, QObject* target)
{
    return add(code, Kind::Caption, target, {});
}

WindowTexts& WindowTexts::caption(int code, const QString& objectName)
{
    return add(code, Kind::Caption, nullptr, objectName);
}

WindowTexts& WindowTexts::hint(int code, QObject* target)
{
    return add(code, Kind::Hint, target, {});
}

WindowTexts& WindowTexts::hint(int code, const QString& objectName)
{
    return add(code, Kind::Hint, nullptr, objectName);
}

WindowTexts& WindowTexts::gridTitle(int code, QAbstractItemView* grid, int column)
{
    return add(code, Kind::GridTitle, grid, {}, column);
}

WindowTexts& WindowTexts::gridTitle(int code, const QString& gridObjectName, int column)
{
    return add(code, Kind::GridTitle, nullptr, gridObjectName, column);
}

WindowTexts& WindowTexts::setDefault(int code, const QString& nameTxt, const QString& description)
{
    // A repeated code overwrites its earlier default, so there is at most one per code.
    for (Default& d : m_defaults) {
        if (d.code == code) {
            d.name = nameTxt;
            d.description = description;
            return *this;
        }
    }
    m_defaults.append({code, nameTxt, description});
    return *this;
}

WindowTexts& WindowTexts::setCodeActivity(int codeActivity)
{
    m_codeActivity = codeActivity;
    return *this;
}

// Lists each code once, places first and then defaults that have no place. Places 1, 5, 5 and
// defaults 5, 9 give 1, 5, 9.
QList<int> WindowTexts::codes() const
{
    QList<int> list;
    for (const Place& p : m_places) {
        if (!list.contains(p.code))
            list.append(p.code);
    }
    for (const Default& d : m_defaults) {
        if (!list.contains(d.code))
            list.append(d.code);
    }
    return list;
}

WindowTexts::Result WindowTexts::apply(Missing missing)
{
    return apply(session().LanguageCode, missing);
}

WindowTexts::Result WindowTexts::apply(int languageCode, Missing missing)
{
    // Read once before the loop, so rows appended below are not applied to the controls by this
    // call.
    const QHash<int, QString> texts = ModuleTables::readTexts(m_module, languageCode);
    Result result;
    // Counts everything read, including codes this window does not use.
    result.rowsRead = int(texts.size());
    for (const int code : codes()) {
        const auto it = texts.constFind(code);
        if (it != texts.constEnd()) {
            applyText(code, *it);
            continue;
        }
        // The control keeps the text it has. The code is reported whether or not a row is appended
        // for it.
        result.missing.append(code);
        if (missing == AppendMissing) {
            QString name;
            QString description;
            // A code without a default is appended with an empty name and description.
            for (const Default& d : m_defaults) {
                if (d.code == code) {
                    name = d.name;
                    description = d.description;
                }
            }
            ModuleTables::appendText(m_module, languageCode, code, name, description, m_codeActivity);
        }
    }
    return result;
}

void WindowTexts::applyText(int code, const QString& text)
{
    for (const Place& p : m_places) {
        if (p.code == code)
            put(p, text);
    }
}

QObject* WindowTexts::resolve(const Place& place) const
{
    if (!place.objectName.isEmpty()) {
        if (m_window == nullptr)
            return nullptr;
        // findChild searches only below the window, so the window's own name needs this separate
        // test.
        if (m_window->objectName() == place.objectName)
            return m_window;
        return m_window->findChild<QObject*>(place.objectName);
    }
    return place.target;
}

void WindowTexts::put(const Place& place, const QString& text) const
{
    QObject* target = resolve(place);
    // One control that cannot be found is logged and skipped, and the remaining places still get
    // their texts.
    if (target == nullptr) {
        qWarning("WindowTexts: no control for code_txt %d (%s)", place.code, qPrintable(place.objectName));
        return;
    }

    switch (place.kind) {
    case Kind::GridTitle:
        // Header texts are stored in the model, so the grid needs its model before apply, and a
        // model set later needs another apply.
        if (auto* grid = qobject_cast<QAbstractItemView*>(target);
            grid != nullptr && grid->model() != nullptr)
            grid->model()->setHeaderData(place.column, Qt::Horizontal, text, Qt::DisplayRole);
        return;
    case Kind::Hint:
        // QAction is not a QWidget, so it needs a cast of its own here and for captions.
        if (auto* action = qobject_cast<QAction*>(target))
            action->setToolTip(text);
        else if (auto* widget = qobject_cast<QWidget*>(target))
            widget->setToolTip(text);
        return;
    case Kind::Caption:
        break;
    }

    if (auto* action = qobject_cast<QAction*>(target)) {
        action->setText(text);
        return;
    }
    auto* widget = qobject_cast<QWidget*>(target);
    if (widget == nullptr)
        return;
    // The comparison with m_window is needed because a window placed inside a QMdiSubWindow is no
    // longer top-level, and isWindow() is false for it. This test comes before the class tests so
    // that a window gets its title whatever its class.
    if (widget == m_window || widget->isWindow()) {
        widget->setWindowTitle(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->setText(text);
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setText(text);
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        group->setTitle(text);
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        // The placeholder is used so that the caption never replaces what the box contains.
        edit->setPlaceholderText(text);
    } else {
        // A tab page: its tab text. The page sits in the tab widget's stack.
        QWidget* stack = widget->parentWidget();
        auto* tabs = stack != nullptr ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
        // A widget can have a tab widget as grandparent without being one of its pages, hence the
        // index check.
        if (tabs != nullptr && tabs->indexOf(widget) >= 0)
            tabs->setTabText(tabs->indexOf(widget), text);
        else
            widget->setWindowTitle(text);
    }
}

} // namespace zz
