#pragma once

#include <QDialog>

#include <optional>

class QLineEdit;
class QPushButton;

namespace zz {

// "Change Password": the new password typed twice. Ok accepts it when both
// texts (trimmed) are the same and not empty; otherwise " Please Enter Password
// Again  ", both edits are cleared and the first gets the focus. A password
// that the login's input guard would refuse is refused here with its message.
class TF_Change_Password : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Change_Password(QWidget* parent = nullptr);

    // Shows the window modally; the accepted password, or nothing on Cancel.
    static std::optional<QString> askNewPassword(QWidget* parent);

    bool passwordAccepted() const { return m_accepted; }
    QString newPassword() const { return m_password; }

    // The handlers of the buttons (tests call them too).
    void BB_OkClick();
    void BB_CancelClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_first = nullptr;
    QLineEdit* m_second = nullptr;
    bool m_accepted = false;
    QString m_password;
};

} // namespace zz
