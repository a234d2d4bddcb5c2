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

    // Queues one row per number when the number box holds at least 11
    // characters and the message is not blank (otherwise the message box gets
    // the focus), every number is a mobile number and the message fits the
    // queue's 500 characters (otherwise the user is told and nothing is queued).
    bool Send();

    static QString badNumbersText(const QStringList& bad);
    static QString tooLongText(int length);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* m_name = nullptr;
    QLineEdit* m_mobiles = nullptr;
    QPlainTextEdit* m_message = nullptr;
};

} // namespace zz
