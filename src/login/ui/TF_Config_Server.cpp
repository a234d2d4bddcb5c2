/*
 * Lets an operator try a database connection, store it and run a script file through it. The edits
 * are filled from the session once, in the constructor, and after that the handlers read the
 * widgets, not the session. TestConnection connects first, then writes the connection file, then
 * updates the session and closes the window. RunScriptFromFile goes through questions, a file
 * choice and a password dialog before it connects, and executes the text last. The log-on choice
 * steers both paths: it selects how the connection is made and which password a script needs.
 */
#include "TF_Config_Server.h"

#include "TF_Script_Password.h"

#include <ConnectDatabase.h>
#include <ConnectionFile.h>
#include <Database.h>
#include <FileDialogs.h>
#include <LoginService.h>
#include <Prompt.h>
#include <SessionState.h>
#include <Shell.h>
#include <SlotGuard.h>

#include <QButtonGroup>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zz {

namespace {
// The parent owns the button. The object name gives code outside the class a way to find it with
// findChild.
QPushButton* makeButton(QWidget* parent, const char* name, const QString& text, const QString& hint)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    return b;
}
} // namespace

TF_Config_Server::TF_Config_Server(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TF_Config_Server"));
    setWindowTitle(QStringLiteral("Config DataBase Server"));
    setLayoutDirection(Qt::LeftToRight);

    m_server = new QLineEdit(this);
    m_server->setObjectName(QStringLiteral("E_Sever_Name"));

    m_logOn = new QGroupBox(QStringLiteral("  [ Log on to the server ]  "), this);
    m_logOn->setObjectName(QStringLiteral("RadioGroup_Log_On"));
    // Both radio buttons have the group box as parent, which makes them exclusive: checking one
    // unchecks the other without a QButtonGroup.
    m_windowsAuth = new QRadioButton(QStringLiteral("Use Windows Authentication"), m_logOn);
    m_windowsAuth->setObjectName(QStringLiteral("RB_Windows_Authentication"));
    m_sqlAuth = new QRadioButton(QStringLiteral("Use Sql Server Authentication"), m_logOn);
    m_sqlAuth->setObjectName(QStringLiteral("RB_Sql_Server_Authentication"));
    auto* logOnLayout = new QVBoxLayout(m_logOn);
    logOnLayout->addWidget(m_windowsAuth);
    logOnLayout->addWidget(m_sqlAuth);

    m_userPass = new QGroupBox(QStringLiteral(" [ Sql Server ] "), this);
    m_userPass->setObjectName(QStringLiteral("GroupBox_User_Pass"));
    m_user = new QLineEdit(m_userPass);
    m_user->setObjectName(QStringLiteral("E_User_Name"));
    m_password = new QLineEdit(m_userPass);
    m_password->setObjectName(QStringLiteral("E_Password"));
    m_password->setEchoMode(QLineEdit::Password);
    auto* userLayout = new QFormLayout(m_userPass);
    userLayout->addRow(QStringLiteral("User Name :"), m_user);
    userLayout->addRow(QStringLiteral("Password :"), m_password);

    m_lan = new QLineEdit(this);
    m_lan->setObjectName(QStringLiteral("E_Lan_Name"));
    auto* lanTest = makeButton(this, "B_Lan_Test", QStringLiteral("Test"), QString());

    m_database = new QLineEdit(this);
    m_database->setObjectName(QStringLiteral("E_DataBase_Name"));
    // The database name is locked against accidental typing; eventFilter unlocks it on a double
    // click.
    m_database->setReadOnly(true);
    m_database->installEventFilter(this);

    auto* test = makeButton(this, "BB_Test_Connection", QStringLiteral("Test Connection"),
                            QStringLiteral("تست ارتباط برنامه با پايگاه داده  بر روي سرور"));
    auto* create = makeButton(this, "Create_DataBase_Zuzuduzar", QStringLiteral("Create DataBase"),
                              QStringLiteral("ايجاد پايگاه داده  در صورت عدم وجود آن"));
    auto* attach = makeButton(this, "Attach_DataBase", QStringLiteral("Attach DataBase "),
                              QStringLiteral("وصل كردن پايگاه داده  به سرور اس كيو ال در كامپيوتر  سرور"));
    auto* script = makeButton(this, "BitBtn1", QStringLiteral("RUN Script From File ..."),
                              QStringLiteral("اجراي فايل اسكريپت"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Instance:"), m_server);
    auto* lanRow = new QHBoxLayout;
    lanRow->addWidget(m_lan);
    lanRow->addWidget(lanTest);
    form->addRow(QStringLiteral("Server:"), lanRow);
    form->addRow(QStringLiteral("DataBase:"), m_database);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(test);
    buttons->addWidget(create);
    buttons->addWidget(attach);
    buttons->addWidget(script);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_logOn);
    layout->addWidget(m_userPass);
    layout->addLayout(buttons);

    // The edits start from the session; the log-on choice always starts on
    // operating-system log-on, with the user box disabled.
    const SessionState& s = session();
    m_server->setText(s.ServerName.isEmpty() ? QStringLiteral(".") : s.ServerName);
    m_lan->setText(s.LanName.isEmpty() ? QStringLiteral(".") : s.LanName);
    m_user->setText(s.SqlUserName);
    m_password->setText(s.SqlPassword);
    m_database->setText(s.DatabaseName.isEmpty() ? QStringLiteral("Zuzuduzar") : s.DatabaseName);
    // setChecked does not emit clicked, so logonChoiceChanged does not run here and the user box
    // has to be disabled by hand. The name and password taken from the session stay in the
    // disabled box, ready if the operator picks Sql Server log-on first.
    m_windowsAuth->setChecked(true);
    m_userPass->setEnabled(false);

    connect(m_windowsAuth, &QRadioButton::clicked, this,
            guarded(this, &TF_Config_Server::logonChoiceChanged));
    connect(m_sqlAuth, &QRadioButton::clicked, this, guarded(this, &TF_Config_Server::logonChoiceChanged));
    connect(test, &QPushButton::clicked, this, guarded(this, &TF_Config_Server::TestConnection));
    connect(create, &QPushButton::clicked, this, guarded(this, &TF_Config_Server::CreateDatabase));
    connect(script, &QPushButton::clicked, this, guarded(this, &TF_Config_Server::RunScriptFromFile));
    connect(lanTest, &QPushButton::clicked, this, guarded(this, &TF_Config_Server::LanTest));

    layout->setSizeConstraint(QLayout::SetFixedSize);
}

bool TF_Config_Server::windowsLogonChosen() const
{
    return m_windowsAuth->isChecked();
}

// Choosing Windows log-on empties the name and password, also when it was already chosen, because
// clicked is emitted on each click. Going back to Sql Server log-on enables the box but does not
// bring the old texts back.
void TF_Config_Server::logonChoiceChanged()
{
    if (m_windowsAuth->isChecked()) {
        m_userPass->setEnabled(false);
        m_user->clear();
        m_password->clear();
    } else {
        m_userPass->setEnabled(true);
    }
}

bool TF_Config_Server::eventFilter(QObject* watched, QEvent* event)
{
    // Nothing in the class sets the edit back to read-only, so it stays editable while the window
    // lives. The event is passed on, and the edit still handles the double click itself.
    if (watched == m_database && event->type() == QEvent::MouseButtonDblClick)
        m_database->setReadOnly(false);
    return QDialog::eventFilter(watched, event);
}

bool TF_Config_Server::connectWithWindowValues()
{
    // Note the argument order of ConnectDatabase: server, log-on kind, user, database, password.
    // Four of them are texts, so a swap would compile. The password is trimmed here, and
    // TestConnection saves it trimmed in the same way, so what is stored is what was tested.
    return ConnectDatabase(m_server->text().trimmed(), windowsLogonChosen(), m_user->text().trimmed(),
                           m_database->text().trimmed(), m_password->text().trimmed());
}

void TF_Config_Server::TestConnection()
{
    if (!connectWithWindowValues()) {
        m_server->setFocus();
        Prompt::info(QStringLiteral(" اتصال ناموفق دوباره سعي كنيد "));
        return;
    }
    // Answering no leaves the window open with nothing written; the successful test alone changes
    // neither the file nor the window.
    if (!Prompt::ask(QStringLiteral("  اتصال با موفقيت انجام شد آيا مشخصات اتصال ذخيره شود ؟ ")))
        return;
    ConnectionSettings settings;
    settings.serverName = m_server->text().trimmed();
    settings.windowsLogon = windowsLogonChosen();
    settings.sqlUserName = m_user->text().trimmed();
    settings.sqlPassword = m_password->text().trimmed();
    settings.lanName = m_lan->text().trimmed();
    settings.databaseName = m_database->text().trimmed();
    QString error;
    // The file comes first: if it cannot be written, the handler returns before
    // setSessionConnection and accept, so the operator can correct the cause and try again.
    if (!ConnectionFile::write(settings, &error)) {
        Prompt::error(QStringLiteral(" Cannot save ") + ConnectionFile::path() + QStringLiteral(" : ") +
                      error);
        return;
    }
    setSessionConnection(settings);
    accept();
}

void TF_Config_Server::CreateDatabase()
{
    Prompt::info(QStringLiteral(" اين كار فقط بايد بر روي كامپيوتر سرور  اس كيو ال انجام شود "));
    if (Prompt::ask(QStringLiteral(" ایا پایگاه داده بر روی کامیتور سرور تشکیل شود ؟ ")))
        Prompt::info(
            QStringLiteral(" Please Create Database [....] in SQL Server and then restore [..._Backup]"));
}

QString ScriptConfirmationText(const QString& path, const QString& database)
{
    // The path is shown in the platform's form: on Windows, C:/db/a.sql appears as C:\db\a.sql.
    return QStringLiteral("فایل اسکریپت ") + QDir::toNativeSeparators(path) +
           QStringLiteral(" روی پایگاه داده ") + database + QStringLiteral(" اجرا شود؟");
}

QString NotAdministratorText()
{
    // One text covers a wrong name, a wrong password and a login without administrator rights, so
    // the message does not tell which of them it was.
    return QStringLiteral("نام کاربری یا رمز عبور درست نیست یا کاربر مدیر برنامه نیست: اسکریپت اجرا نشد");
}

void TF_Config_Server::RunScriptFromFile()
{
    if (!Prompt::ask(QStringLiteral(" آيا فايل اسكريپت جهت اجرا انجام شود ؟  ")))
        return;
    const QString path = FileDialogs::openFile(this, QStringLiteral("انتخاب فایل اسکریپت برای اجرا"),
                                               QStringLiteral("SQL Script files (*.sql)"));
    if (path.isEmpty())
        return;
    // The file is read completely before any password is asked or connection made, so an
    // unreadable file ends the command with the database untouched.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Prompt::error(QStringLiteral(" Cannot read ") + path + QStringLiteral(" : ") + file.errorString());
        return;
    }
    // The script has to be saved as UTF-8; bytes of another encoding that are not valid UTF-8
    // become replacement characters in the text that is run.
    const QString text = QString::fromUtf8(file.readAll());
    // A script can change anything: the operator confirms the file by its name
    // and proves the right to run it with the password of the account it runs
    // with (the prefilled password of the window does not count).
    if (!Prompt::ask(ScriptConfirmationText(path, m_database->text().trimmed())))
        return;
    // True means operating-system log-on. The connection then carries no typed password, so an
    // administrator login of the program is asked for instead.
    const bool peer = windowsLogonChosen();
    QString user;
    QString password;
    // With Sql Server log-on the dialog shows the window's user name read-only and asks for its
    // password alone. Cancel ends the command before any connection.
    if (!TF_Script_Password::ask(this, peer, peer ? QString() : m_user->text().trimmed(), &user, &password))
        return;
    // In the Sql Server case the password just typed is used in place of m_password, so the
    // connection itself proves it: a wrong one fails here. It is passed on untrimmed, as the
    // dialog returns it.
    const bool connected = peer ? connectWithWindowValues()
                                : ConnectDatabase(m_server->text().trimmed(), false, m_user->text().trimmed(),
                                                  m_database->text().trimmed(), password);
    if (!connected) {
        Prompt::info(QStringLiteral(" Error To Connect To DataBase ") + session().DatabaseName);
        return;
    }
    // Only operating-system log-on needs this second check. It must stay ahead of the transaction,
    // since the connection is already open at this point.
    if (peer && !IsAdministratorLogin(user, password)) {
        Prompt::info(NotAdministratorText());
        return;
    }
    // The whole file is one command, in one transaction: a failing statement
    // leaves the database as it was, and the server's error is shown.
    {
        // The inner block ends tx before the closing message is shown, so no transaction stays
        // open while the message box waits for the operator. An exception from execScript skips
        // both commit and the message.
        Transaction tx;
        Db::execScript(Db::adoc(), text);
        tx.commit();
    }
    Prompt::info(QStringLiteral(". پايان اجراي اسكريپت "));
}

void TF_Config_Server::LanTest()
{
    // The literal is two backslashes, so the name "srv1" opens \\srv1, the network path of that
    // computer. This tries the machine's shares, not the database connection.
    Shell::openFolder(QStringLiteral("\\\\") + m_lan->text().trimmed());
}

} // namespace zz
