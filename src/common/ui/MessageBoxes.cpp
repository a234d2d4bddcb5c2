/*
 * Builds the modal boxes behind Prompt. InstallMessageBoxes registers ShowMessageBox as the
 * handler, so it has to run before the first prompt that should appear as a real box. No state is
 * kept between boxes.
 */
#include "MessageBoxes.h"

#include <Prompt.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace zz {

const QString kYesText = QStringLiteral("بله");
const QString kNoText = QStringLiteral("خیر");
const QString kOkText = QStringLiteral("تایید");

bool ShowMessageBox(PromptKind kind, const QString& text)
{
    // Null when no window of the program is active; the box then opens without a parent.
    QWidget* parent = QApplication::activeWindow();
    const QMessageBox::Icon icon = kind == PromptKind::Error      ? QMessageBox::Critical
                                   : kind == PromptKind::Question ? QMessageBox::Question
                                                                  : QMessageBox::Information;
    QMessageBox box(icon, QApplication::applicationDisplayName(), text, QMessageBox::NoButton, parent);
    box.setObjectName(QStringLiteral("PromptBox"));
    // The program's own Persian words, whatever translation Qt found.
    if (kind == PromptKind::Question) {
        QPushButton* yes = box.addButton(kYesText, QMessageBox::YesRole);
        yes->setObjectName(QStringLiteral("PromptYes"));
        QPushButton* no = box.addButton(kNoText, QMessageBox::NoRole);
        no->setObjectName(QStringLiteral("PromptNo"));
        // Enter pressed by habit, or Esc, answers No, so a question needs a deliberate Yes.
        box.setDefaultButton(no);
        box.setEscapeButton(no);
        box.exec();
        return box.clickedButton() == yes;
    }
    QPushButton* ok = box.addButton(kOkText, QMessageBox::AcceptRole);
    ok->setObjectName(QStringLiteral("PromptOk"));
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
    // Information and errors return true however the box was closed; the result has meaning only
    // for questions.
    return true;
}

void InstallMessageBoxes()
{
    Prompt::setHandler(&ShowMessageBox);
}

} // namespace zz
