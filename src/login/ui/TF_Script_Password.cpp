/*
 * Collects a user name and password before a script runs and returns them to the caller without
 * judging them. The static ask builds the dialog, runs it and copies both texts out on Ok;
 * checking them is the caller's task. One flag, askUserName, switches between typing a full login
 * and typing just the password of a given account.
 */
#include "TF_Script_Password.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zz {

// The flag makes the name editable and picks the heading. The focus goes to the name if it may be
// typed and is still empty, otherwise to the password.
TF_Script_Password::TF_Script_Password(bool askUserName, const QString& userName, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TF_Script_Password"));
    setWindowTitle(QStringLiteral("اجرای فایل اسکریپت"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    m_user = new QLineEdit(userName, this);
    m_user->setObjectName(QStringLiteral("E_User_Name"));
    m_user->setReadOnly(!askUserName);
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("E_Password"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setMinimumWidth(240);

    auto* ok = new QPushButton(QStringLiteral("تایید"), this);
    ok->setObjectName(QStringLiteral("BB_Ok"));
    // As the default button, Ok is also pressed by Return in either edit.
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("انصراف"), this);
    cancel->setObjectName(QStringLiteral("BB_Cancel"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(new QLabel(askUserName ? QStringLiteral("نام کاربری و رمز عبور یک مدیر برنامه:")
                                        : QStringLiteral("رمز عبور حساب پایگاه داده:"),
                            this));
    form->addRow(QStringLiteral("نام کاربری"), m_user);
    form->addRow(QStringLiteral("رمز عبور"), m_password);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    (askUserName && userName.isEmpty() ? m_user : m_password)->setFocus();
}

QString TF_Script_Password::userName() const
{
    return m_user->text().trimmed();
}

QString TF_Script_Password::password() const
{
    // Unlike the user name, the password is not trimmed: spaces at its ends count as part of it.
    return m_password->text();
}

// Both output pointers must be valid. They are written on Ok only, so after Cancel the caller's
// texts are unchanged. Empty texts are accepted and give true.
bool TF_Script_Password::ask(QWidget* parent, bool askUserName, const QString& userName, QString* user,
                             QString* password)
{
    TF_Script_Password dialog(askUserName, userName, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *user = dialog.userName();
    *password = dialog.password();
    return true;
}

} // namespace zz
