#pragma once

#include <QDialog>
#include <QPixmap>

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace zz {

// The login window: user name and password over a picture, borderless and
// centred. Ok logs in (guard, user check, password-length rule, login row);
// Exit, Esc or closing the window without a login ends the program. The popup
// menu also leads to the password change and to the server settings.
class TPassword_F : public QDialog
{
    Q_OBJECT
public:
    explicit TPassword_F(QWidget* parent = nullptr);

    // True once Ok has logged a user in (the window has then closed).
    bool loggedIn() const { return m_loggedIn; }

    // The file the picture came from (empty: the built-in picture).
    QString pictureFile() const { return m_pictureFile; }

    // The picture files tried in order; a later file that exists replaces an
    // earlier one. `second` is the clock's second when the window opens.
    static QStringList pictureCandidates(const QString& systemFolder, const QString& appFolder, int second);

    // The built-in picture, drawn for the window's size.
    static QPixmap defaultPicture(const QSize& size);

    // Handlers of the buttons and menu items (tests call them too).
    void BB_OKClick();
    void BB_ExitClick();
    void GB_LoginClick();
    void MN_HelpClick();
    void MN_FindTargetClick();
    void MN_NewPasswordClick();
    void MN_DataBaseConfigClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;
    void showEvent(QShowEvent* event) override;

private:
    void loadPicture();
    void showPopup(QWidget* from, const QPoint& pos);
    QAction* addMenuItem(const char* name, const QString& caption, const QKeySequence& shortcut = {});

    QLabel* m_image = nullptr;
    QLabel* m_version = nullptr;
    QGroupBox* m_login = nullptr;
    QLineEdit* m_userName = nullptr;
    QLineEdit* m_password = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_exit = nullptr;
    QMenu* m_menu = nullptr;
    QString m_pictureFile;
    bool m_loggedIn = false;
};

// Shows the login window modally. True when a user logged in (the session's
// user fields are set and the login row is written); false when the window
// closed without a login, and the program should end.
bool RunLogin(QWidget* parent = nullptr);

} // namespace zz
