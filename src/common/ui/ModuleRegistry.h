#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class QMdiArea;

namespace zz {

// How a module window is opened.
enum class WindowKind
{
    Child, // one instance inside the main window's work area; a second request brings it to the front
    Modal, // created, shown modally and destroyed on each request
};

struct ModuleWindow
{
    QString name; // the window's class name, e.g. "TPerson_F"
    WindowKind kind = WindowKind::Child;
    std::function<QWidget*(QWidget* parent)> create;
    // Checked before the window is created; shows its own message and returns
    // false to refuse (a missing right). Empty: always allowed.
    std::function<bool()> allowed;
    bool maximised = false;
};

// The one place through which every module window is opened. Each module
// registers its windows; the main window and other windows open them by name.
// A name that no module registered opens nothing and says so
// (NotBuiltYetText): its module is not part of this build yet.
class ModuleRegistry
{
public:
    static void add(const ModuleWindow& window);
    static bool contains(const QString& name);

    // The work area that child windows open in.
    static void setWorkArea(QMdiArea* area);

    // Opens the window; returns it (a child window stays alive after the call,
    // a modal one is gone when this returns, so nullptr is returned for it).
    static QWidget* show(const QString& name);

    // The open child window of that name (its open flag), or nullptr.
    static QWidget* openChild(const QString& name);

    // Forgets every registration and closes nothing (tests).
    static void reset();
};

// "The window X is not built yet in this version of the program".
QString NotBuiltYetText(const QString& name);

// The same by the names the program's windows use.
inline QWidget* ShowModuleWindow(const QString& name)
{
    return ModuleRegistry::show(name);
}

} // namespace zz
