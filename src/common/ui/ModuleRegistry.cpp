/*
 * Keeps one process-wide table of window descriptions and opens windows from it by name. A request
 * looks the name up, asks the window's own permission check and then goes to the child or the
 * modal path. Open children are remembered through QPointer, so a child that was closed and
 * destroyed reads as null and the next request creates it afresh. The work area should be set
 * before the first child is opened, because without one a child is shown as a window of its own.
 */
#include "ModuleRegistry.h"

#include <Prompt.h>

#include <QDialog>
#include <QHash>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QVBoxLayout>

namespace zz {

namespace {
struct RegistryState
{
    QHash<QString, ModuleWindow> windows;
    QHash<QString, QPointer<QWidget>> openChildren;
    QPointer<QMdiArea> workArea;
};
RegistryState& state()
{
    static RegistryState s;
    return s;
}

QWidget* showChild(const ModuleWindow& window)
{
    auto& s = state();
    if (QWidget* open = s.openChildren.value(window.name)) {
        // Already open: bring it to the front.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(open->parentWidget())) {
            sub->showNormal();
            if (s.workArea)
                s.workArea->setActiveSubWindow(sub);
            sub->raise();
        } else {
            open->showNormal();
            open->raise();
            open->activateWindow();
        }
        return open;
    }
    QWidget* widget = window.create(s.workArea ? static_cast<QWidget*>(s.workArea) : nullptr);
    if (!widget)
        return nullptr;
    // Closing has to destroy the widget: only then does its QPointer turn null and the name count
    // as not open.
    widget->setAttribute(Qt::WA_DeleteOnClose);
    s.openChildren.insert(window.name, widget);
    if (s.workArea) {
        // The frame becomes the widget's parent, which is what the parentWidget() cast above
        // relies on. The frame is also deleted on close and takes the widget with it.
        QMdiSubWindow* sub = s.workArea->addSubWindow(widget);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->setObjectName(window.name + QStringLiteral("_frame"));
        if (window.maximised)
            sub->showMaximized();
        else
            sub->show();
        s.workArea->setActiveSubWindow(sub);
    } else if (window.maximised) {
        widget->showMaximized();
    } else {
        widget->show();
    }
    return widget;
}

void showModal(const ModuleWindow& window)
{
    auto& s = state();
    QWidget* parent = s.workArea ? s.workArea->window() : nullptr;
    QWidget* widget = window.create(parent);
    if (!widget)
        return;
    auto* dialog = qobject_cast<QDialog*>(widget);
    if (!dialog) {
        // A plain widget is shown modally inside a dialog of its own.
        dialog = new QDialog(parent);
        dialog->setWindowTitle(widget->windowTitle());
        auto* layout = new QVBoxLayout(dialog);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(widget);
    }
    if (window.maximised)
        dialog->setWindowState(dialog->windowState() | Qt::WindowMaximized);
    dialog->exec();
    // A wrapped widget goes too, since the layout made it a child of the dialog.
    delete dialog;
}
} // namespace

void ModuleRegistry::add(const ModuleWindow& window)
{
    // A second registration under the same name replaces the first.
    state().windows.insert(window.name, window);
}

QString NotBuiltYetText(const QString& name)
{
    return QStringLiteral("پنجره ") + name + QStringLiteral(" در این نسخه برنامه هنوز ساخته نشده است");
}

bool ModuleRegistry::contains(const QString& name)
{
    return state().windows.contains(name);
}

void ModuleRegistry::setWorkArea(QMdiArea* area)
{
    state().workArea = area;
}

QWidget* ModuleRegistry::show(const QString& name)
{
    const auto it = state().windows.constFind(name);
    if (it == state().windows.constEnd()) {
        Prompt::info(NotBuiltYetText(name));
        return nullptr;
    }
    // A copy, because the callbacks below may run code that changes the table and would invalidate
    // the iterator.
    const ModuleWindow window = *it;
    // A child that is already open is brought forward without asking for permission again.
    if (window.kind == WindowKind::Child && state().openChildren.value(name))
        return showChild(window);
    if (window.allowed && !window.allowed())
        return nullptr;
    if (window.kind == WindowKind::Child)
        return showChild(window);
    showModal(window);
    return nullptr;
}

QWidget* ModuleRegistry::openChild(const QString& name)
{
    return state().openChildren.value(name);
}

void ModuleRegistry::reset()
{
    // The work area stays set. Children still on screen are no longer found by name, so the next
    // request for one creates a second instance.
    state().windows.clear();
    state().openChildren.clear();
}

} // namespace zz
