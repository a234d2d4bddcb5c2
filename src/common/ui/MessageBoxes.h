#pragma once

#include <Prompt.h>

#include <QString>

namespace zz {

// The texts of the buttons: «بله», «خیر», «تایید».
extern const QString kYesText;
extern const QString kNoText;
extern const QString kOkText;

// Shows one message box (object name "PromptBox"): information and errors with
// one OK button, questions with Yes and No (No is the default and Esc). True
// when a question is answered Yes.
bool ShowMessageBox(PromptKind kind, const QString& text);

// Makes Prompt show real message boxes through ShowMessageBox.
void InstallMessageBoxes();

} // namespace zz
