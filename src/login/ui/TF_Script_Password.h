#pragma once

#include <QDialog>

class QLineEdit;

namespace zz {

// Asks, before a script file runs, for the password of the account the script
// runs with: the database account of a password log-on, or, with
// operating-system log-on, an administrator login of the program.
class TF_Script_Password : public QDialog
{
    Q_OBJECT
public:
    TF_Script_Password(bool askUserName, const QString& userName, QWidget* parent = nullptr);

    QString userName() const;
    QString password() const;

    // False when the user cancels.
    static bool ask(QWidget* parent, bool askUserName, const QString& userName, QString* user,
                    QString* password);

private:
    QLineEdit* m_user = nullptr;
    QLineEdit* m_password = nullptr;
};

} // namespace zz
