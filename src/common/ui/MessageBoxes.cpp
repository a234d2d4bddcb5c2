#include "MessageBoxes.h"

#include <Prompt.h>

#include <QApplication>
#include <QMessageBox>

namespace zz {

void InstallMessageBoxes()
{
    Prompt::setHandler([](PromptKind kind, const QString& text) {
        QWidget* parent = QApplication::activeWindow();
        const QString title = QApplication::applicationDisplayName();
        switch (kind) {
        case PromptKind::Info:
            QMessageBox::information(parent, title, text);
            return true;
        case PromptKind::Error:
            QMessageBox::critical(parent, title, text);
            return true;
        case PromptKind::Question:
            return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No,
                                         QMessageBox::No) == QMessageBox::Yes;
        }
        return false;
    });
}

} // namespace zz
