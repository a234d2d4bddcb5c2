#pragma once

#include <QString>
#include <QtGlobal>

class QProgressDialog;
class QWidget;

namespace zz {

// The progress window of a long job run on the user-interface thread (a
// backup, a restore, a repair over the whole register).
//   Cancellable: a bar and a Cancel button; the program's events are handled
//     at every step, while the rest of the program waits behind the window.
//   InsideTransaction: a bar only, painted at every step without handling any
//     event, since no event may run while a transaction is open.
class ToolProgress
{
public:
    enum Mode
    {
        Cancellable,
        InsideTransaction,
    };
    ToolProgress(QWidget* parent, const QString& caption, Mode mode = Cancellable);
    ~ToolProgress();
    ToolProgress(const ToolProgress&) = delete;
    ToolProgress& operator=(const ToolProgress&) = delete;

    // False once the user pressed Cancel. A total of 0 shows a busy bar.
    bool step(qint64 done, qint64 total);

private:
    QProgressDialog* m_dialog;
    Mode m_mode;
};

} // namespace zz
