/*
 * Collects the test classes in a registry and runs them one after another in a single process,
 * with the number of failed classes as the exit code. Classes enter through registerTest(), and
 * runAll() creates each object just before its run and drops the scratch databases after the last
 * one.
 */
#include "TestRegistry.h"

#include "TestDatabase.h"

#include <Prompt.h>

#include <QApplication>
#include <QTest>
#include <memory>
#include <vector>

namespace zz::test {

namespace {
struct Entry
{
    QString name;
    TestFactory factory;
};

std::vector<Entry>& registry()
{
    // A local static exists from its first use, so registering works even during static
    // initialisation, before main().
    static std::vector<Entry> entries;
    return entries;
}
} // namespace

void registerTest(const char* className, TestFactory factory)
{
    registry().push_back({QString::fromLatin1(className), std::move(factory)});
}

int runAll(int argc, char** argv)
{
    QStringList only;
    QStringList passOn;
    // Starts at 0 because qExec expects the program name first. With "-only
    // TestSmsRows,TestSmsSend -v2" those two classes run and -v2 goes on to Qt Test; an -only
    // without a list after it is passed on as well.
    for (int i = 0; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("-only") && i + 1 < argc) {
            only = QString::fromLocal8Bit(argv[++i]).split(QLatin1Char(','));
            continue;
        }
        passOn << arg;
    }

    // A message shown while a transaction is open fails the running test.
    Prompt::setRefusalHandler([](const QString& text) {
        const QByteArray what = ("Prompt while a transaction is open: " + text).toUtf8();
        QTest::qFail(what.constData(), __FILE__, __LINE__);
    });
    int failedClasses = 0;
    for (const Entry& entry : registry()) {
        if (!only.isEmpty() && !only.contains(entry.name))
            continue;
        std::unique_ptr<QObject> testObject(entry.factory());
        Prompt::startScript();
        // qExec returns the number of failed tests, but a class counts once however many fail.
        if (QTest::qExec(testObject.get(), passOn) != 0)
            ++failedClasses;
    }
    TestDatabase::dropAll();
    return failedClasses;
}

} // namespace zz::test

int main(int argc, char** argv)
{
    // Must be set before QApplication is created, which reads it. A platform chosen by the caller
    // is kept; otherwise no display is needed.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    return zz::test::runAll(argc, argv);
}
