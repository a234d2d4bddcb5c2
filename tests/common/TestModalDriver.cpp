#include "TestRegistry.h"
#include "WidgetDriver.h"

#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

using namespace zz::test;

// The test helper that answers modal windows: it must never leave a window
// open (its exec() would wait until the test program is killed), and it acts
// only once the window is active, so that keys reach its focused widget.
class TestModalDriver : public QObject
{
    Q_OBJECT

private slots:
    void windowLeftOpenByItsStepIsClosedAndFailsTheTest()
    {
        QDialog dialog;
        dialog.setObjectName(QStringLiteral("Probe"));
        const auto seen = onModal(this, QStringLiteral("Probe"), [](QWidget*) {
            // A step that ends early, as a failed check does.
        });
        QEXPECT_FAIL("", "the step left the window open: the helper closes it and reports it", Continue);
        const int result = dialog.exec();
        QVERIFY(*seen);
        QCOMPARE(result, int(QDialog::Rejected));
        QVERIFY(!dialog.isVisible());
    }

    void stepRunsWhenTheWindowIsActiveWithFocusInside()
    {
        QDialog dialog;
        dialog.setObjectName(QStringLiteral("Probe"));
        auto* layout = new QVBoxLayout(&dialog);
        auto* first = new QLineEdit(&dialog);
        auto* second = new QLineEdit(&dialog);
        layout->addWidget(first);
        layout->addWidget(second);
        bool wasActive = false;
        QWidget* focusAfterSetFocus = nullptr;
        onModal(this, QStringLiteral("Probe"), [&](QWidget* w) {
            wasActive = w->isActiveWindow();
            second->setFocus();
            focusAfterSetFocus = QApplication::focusWidget();
            static_cast<QDialog*>(w)->accept();
        });
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QVERIFY(wasActive);
        QCOMPARE(focusAfterSetFocus, second);
    }
};

ZZ_REGISTER_TEST(TestModalDriver)
#include "TestModalDriver.moc"
