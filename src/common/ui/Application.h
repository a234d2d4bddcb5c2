#pragma once

#include <QApplication>

namespace zz {

// The program's application object. An error that an operation does not catch
// (a database error above all) ends that operation and is shown in the default
// error box; the program goes on.
class Application : public QApplication
{
    Q_OBJECT
public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Shows an error that reached the top of an operation.
    static void showUncaught(const std::exception& error);
};

} // namespace zz
