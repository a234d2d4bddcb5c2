/*
 * A dialog that takes recipients' numbers and a message and puts them in the send queue. The
 * button and the shortcut action both run Send, which checks the length of the input, splits the
 * numbers and queues the rows only when nothing is wrong. A refused input leaves both fields as
 * typed, and the dialog stays open after a successful send.
 */
#include "TSMS_Send_F.h"

#include <FreeTextSms.h>
#include <Prompt.h>

#include <QAction>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <SlotGuard.h>

namespace zz {

namespace {
constexpr int kShortestNumber = 11;
}

TSMS_Send_F::TSMS_Send_F(const QString& personName, const QString& mobiles, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TSMS_Send_F"));
    setWindowTitle(QStringLiteral("Send SMS"));
    setLayoutDirection(Qt::RightToLeft);

    m_name = new QLabel(personName.isEmpty() ? QStringLiteral("...") : personName, this);
    m_name->setObjectName(QStringLiteral("L_Def_Name_Person"));
    m_mobiles = new QLineEdit(mobiles, this);
    m_mobiles->setObjectName(QStringLiteral("E_Mobiles"));
    // Numbers read left to right, although the dialog itself is right to left.
    m_mobiles->setLayoutDirection(Qt::LeftToRight);
    m_message = new QPlainTextEdit(this);
    m_message->setObjectName(QStringLiteral("M_MSG"));
    m_message->setMinimumSize(360, 140);
    auto* send = new QPushButton(QStringLiteral("Send"), this);
    send->setObjectName(QStringLiteral("BB_Send"));
    send->setToolTip(QStringLiteral("Send SMS    Ctrl+Enter"));

    auto* sendCommand = new QAction(QStringLiteral("Send SMS"), this);
    sendCommand->setObjectName(QStringLiteral("N_Send_SMS"));
    // Qt treats the main Return key and the keypad Enter as different keys, so both are listed.
    sendCommand->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    sendCommand->setShortcutContext(Qt::WindowShortcut);
    // The action must belong to the dialog for its shortcut to work and for the context menu
    // policy below to show it.
    addAction(sendCommand);
    setContextMenuPolicy(Qt::ActionsContextMenu);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("گیرنده:"), m_name);
    form->addRow(QStringLiteral("شماره همراه:"), m_mobiles);
    form->addRow(QStringLiteral("متن پیام:"), m_message);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(send, 0, Qt::AlignLeft);

    connect(send, &QPushButton::clicked, this, guarded(this, &TSMS_Send_F::Send));
    connect(sendCommand, &QAction::triggered, this, guarded(this, &TSMS_Send_F::Send));
    m_mobiles->installEventFilter(this);
    m_message->installEventFilter(this);

    // The cursor starts in the first field that still needs input.
    if (!mobiles.isEmpty())
        m_message->setFocus();
    else
        m_mobiles->setFocus();
}

bool TSMS_Send_F::eventFilter(QObject* watched, QEvent* event)
{
    // The event type is tested before the cast because only key events are QKeyEvent objects.
    // Returning true keeps Escape from reaching the field.
    if ((watched == m_mobiles || watched == m_message) && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        reject();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

QString TSMS_Send_F::badNumbersText(const QStringList& bad)
{
    return QStringLiteral(
               "این شماره‌ها شماره همراه نیستند و پیامی فرستاده "
               "نشد:\n") +
           bad.join(QStringLiteral("\n"));
}

QString TSMS_Send_F::tooLongText(int length)
{
    return QStringLiteral(
               "متن پیام %1 حرف است؛ بیش از %2 حرف فرستاده نمی‌شود.")
        .arg(length)
        .arg(FreeTextSms::kMaxMessageLength);
}

bool TSMS_Send_F::Send()
{
    const QString numbers = m_mobiles->text();
    const QString message = m_message->toPlainText().trimmed();
    // A quick test on the raw text of the whole box, not on each number; split() below does the
    // real check. It refuses without a prompt.
    if (numbers.size() < kShortestNumber || message.isEmpty()) {
        m_message->setFocus();
        return false;
    }
    // The size counts UTF-16 units, so an emoji usually takes two or more of the 500. The text is
    // already trimmed, as it will be stored.
    if (message.size() > FreeTextSms::kMaxMessageLength) {
        Prompt::info(tooLongText(int(message.size())));
        m_message->setFocus();
        return false;
    }
    const FreeTextSms::Numbers split = FreeTextSms::split(numbers);
    if (!split.bad.isEmpty() || split.valid.isEmpty()) {
        // Both lists are empty when the box holds only separators, such as eleven commas; the
        // typed text is then shown instead.
        Prompt::info(badNumbersText(split.bad.isEmpty() ? QStringList{numbers} : split.bad));
        m_mobiles->setFocus();
        return false;
    }
    FreeTextSms::queue(split.valid, message);
    Prompt::info(message + QStringLiteral("\r\n\r\n To : ") + numbers +
                 QStringLiteral("\r\n\r\n  is in send List "));
    // Reached only once queue() has returned, so an exception there leaves the message in place.
    // The numbers stay for a further message to the same recipients.
    m_message->clear();
    m_message->setFocus();
    return true;
}

} // namespace zz
