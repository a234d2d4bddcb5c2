#pragma once

#include <QDialog>

class QLineEdit;
class QRadioButton;
class QGroupBox;
class QPushButton;
class QButtonGroup;

namespace zz {

// The question that names a script file before it runs on a database.
QString ScriptConfirmationText(const QString& path, const QString& database);
// The refusal when the administrator login given for a script does not hold.
QString NotAdministratorText();

// "Config DataBase Server": test a connection, save it to the connection file,
// run a script file on the database.
class TF_Config_Server : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Config_Server(QWidget* parent = nullptr);

    bool windowsLogonChosen() const;

    // The handlers of the window's buttons (also called by tests).
    void TestConnection();
    void CreateDatabase();
    void RunScriptFromFile();
    void LanTest();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void logonChoiceChanged();
    bool connectWithWindowValues();

    QLineEdit* m_server = nullptr;
    QGroupBox* m_logOn = nullptr;
    QRadioButton* m_windowsAuth = nullptr;
    QRadioButton* m_sqlAuth = nullptr;
    QGroupBox* m_userPass = nullptr;
    QLineEdit* m_user = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_lan = nullptr;
    QLineEdit* m_database = nullptr;
};

} // namespace zz
