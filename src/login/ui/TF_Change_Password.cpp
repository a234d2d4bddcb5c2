/*
 * Asks for a new password twice in a modal dialog and hands back the checked text. askNewPassword
 * runs the window and reads the result from m_accepted and m_password, which the Ok and Cancel
 * handlers set before they close it. The event filter on both edits turns Return into "next field"
 * or Ok, so typing needs no mouse.
 */
#include "TF_Change_Password.h"

#include <LoginService.h>
#include <Prompt.h>
#include <SlotGuard.h>

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zz {

TF_Change_Password::TF_Change_Password(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TF_Change_Password"));
    setWindowTitle(QStringLiteral("Change Password"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto makeEdit = [this](const char* name, const QString& hint) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setEchoMode(QLineEdit::Password);
        e->setToolTip(hint);
        e->setPlaceholderText(hint);
        e->setMinimumWidth(260);
        // The filter has to sit on both edits, because eventFilter tells by the watched object
        // which step Return stands for.
        e->installEventFilter(this);
        return e;
    };
    m_first = makeEdit("E_Password", QStringLiteral("Enter password"));
    m_second = makeEdit("E_Password_Reenter", QStringLiteral("Reenter password for verification"));

    auto* ok = new QPushButton(QStringLiteral("Ok"), this);
    ok->setObjectName(QStringLiteral("BB_Ok"));
    // With auto-default off on both buttons, Return in an edit does not press a button by itself;
    // eventFilter decides what it does.
    ok->setAutoDefault(false);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("BB_Cancel"));
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, guarded(this, &TF_Change_Password::BB_OkClick));
    connect(cancel, &QPushButton::clicked, this, guarded(this, &TF_Change_Password::BB_CancelClick));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("رمز عبور جدید"), m_first);
    form->addRow(QStringLiteral("تکرار رمز عبور"), m_second);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_first->setFocus();
}

std::optional<QString> TF_Change_Password::askNewPassword(QWidget* parent)
{
    TF_Change_Password window(parent);
    window.exec();
    // The flag decides, not the result of exec(). Closing with Esc skips BB_CancelClick, but
    // m_accepted is then still false from its initializer.
    if (!window.passwordAccepted())
        return std::nullopt;
    return window.newPassword();
}

void TF_Change_Password::BB_OkClick()
{
    const QString first = m_first->text().trimmed();
    const QString second = m_second->text().trimmed();
    // The trimmed texts are compared, so " abc " and "abc" match and "abc" is stored; two texts of
    // spaces count as empty.
    if (first != second || first.isEmpty()) {
        Prompt::info(QStringLiteral(" Please Enter Password Again  "));
        m_first->clear();
        m_second->clear();
        m_first->setFocus();
        return;
    }
    // The login refuses such text, so a password holding it could never be used.
    if (IsForbiddenInput(first)) {
        Prompt::info(LoginTexts::ForbiddenInput);
        m_first->clear();
        m_second->clear();
        m_first->setFocus();
        return;
    }
    // Result and flag are set before accept(), which ends the exec() that askNewPassword waits in.
    m_password = first;
    m_accepted = true;
    m_first->clear();
    m_second->clear();
    accept();
}

void TF_Change_Password::BB_CancelClick()
{
    m_accepted = false;
    m_password.clear();
    reject();
}

bool TF_Change_Password::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (watched == m_first)
                m_second->setFocus();
            else if (watched == m_second)
                BB_OkClick();
            // Return is consumed here, so neither the edit nor the dialog handles it a second
            // time.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace zz
