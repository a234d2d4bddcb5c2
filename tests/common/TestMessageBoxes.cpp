#include "TestRegistry.h"

#include <MessageBoxes.h>
#include <Prompt.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace zz;

// The real message boxes behind Prompt speak Persian: «بله» and «خیر» on a
// question (No the default and the Esc answer), «تایید» on a message.
class TestMessageBoxes : public QObject
{
    Q_OBJECT

    // Acts on the next message box that comes up: records the texts of its
    // buttons, then presses the button with that text (or Esc when empty).
    void answerNextBox(const QString& press, QStringList* buttons)
    {
        auto* timer = new QTimer(this);
        timer->setInterval(5);
        connect(timer, &QTimer::timeout, this, [timer, press, buttons] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            timer->stop();
            timer->deleteLater();
            for (QAbstractButton* b : box->buttons())
                *buttons << b->text();
            if (press.isEmpty()) {
                QTest::keyClick(box, Qt::Key_Escape);
                return;
            }
            for (QAbstractButton* b : box->buttons())
                if (b->text() == press) {
                    QTest::mouseClick(b, Qt::LeftButton);
                    return;
                }
            box->reject(); // no such button: the box still goes
        });
        timer->start();
    }

private slots:
    void init() { Prompt::stopScript(); }
    void cleanup()
    {
        Prompt::setHandler({});
        Prompt::startScript();
    }

    void questionsAnswerInPersian_data()
    {
        QTest::addColumn<QString>("press");
        QTest::addColumn<bool>("answer");
        QTest::newRow("yes") << QStringLiteral("بله") << true;
        QTest::newRow("no") << QStringLiteral("خیر") << false;
        QTest::newRow("escape") << QString() << false;
    }
    void questionsAnswerInPersian()
    {
        QFETCH(QString, press);
        QFETCH(bool, answer);
        InstallMessageBoxes();
        QStringList buttons;
        answerNextBox(press, &buttons);
        QCOMPARE(Prompt::ask(QStringLiteral("ادامه می دهید؟")), answer);
        buttons.sort();
        QStringList expected{kYesText, kNoText};
        expected.sort();
        QCOMPARE(buttons, expected);
    }

    void messagesHaveOnePersianButton()
    {
        InstallMessageBoxes();
        QStringList buttons;
        answerNextBox(kOkText, &buttons);
        Prompt::info(QStringLiteral("ذخیره شد"));
        QCOMPARE(buttons, QStringList{QStringLiteral("تایید")});
    }
};

ZZ_REGISTER_TEST(TestMessageBoxes)
#include "TestMessageBoxes.moc"
