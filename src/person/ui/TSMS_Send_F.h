#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace zz {

// "Send SMS": queues a free-text message to the numbers typed or handed over
// by the caller (the person list's SMS command). The message is a row of the
// sms queue; the sender program delivers it.
class TSMS_Send_F : public QDialog
{
    Q_OBJECT
public:
    TSMS_Send_F(const QString& personName, const QString& mobiles, QWidget* parent = nullptr);

    // Queues the message when the number box holds at least 11 characters and
    // the message is not blank; otherwise the message box gets the focus.
    bool Send();

    // The queue row of the dialog (numbers as typed, the trimmed message).
    static void QueueFreeTextSms(const QString& numbers, const QString& message);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* m_name = nullptr;
    QLineEdit* m_mobiles = nullptr;
    QPlainTextEdit* m_message = nullptr;
};

} // namespace zz
