// zuzuduzar-sms-sender: delivers the queued text messages (the sms table)
// through the gateway of the active sms_parameter row. See docs/comms.md.

#include "SenderService.h"
#include "SignalStop.h"

#include <AppPaths.h>
#include <Database.h>
#include <DatabaseOptions.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLockFile>

using namespace zz;

// Reads the options, connects to the database, takes a lock file for this user and database, and
// runs a SenderService. The result of start() decides what follows: zero or more ends the process
// with that code, while a negative value means the service goes on working from the event loop.
// From then on the process ends through the service's finished signal, whose code becomes the exit
// code. A failed connection or an exception from start() gives 1.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zuzuduzar"));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Delivers the queued text messages of a Zuzuduzar database."));
    parser.addHelpOption();
    const DatabaseOptions database;
    const QCommandLineOption once(QStringLiteral("once"), QStringLiteral("Deliver what is due, then end."));
    const QCommandLineOption templateFile(
        QStringLiteral("template"),
        QStringLiteral(
            "HTTP request template (default: Config/sms-gateway.txt of the data folder when present)."),
        QStringLiteral("file"));
    const QCommandLineOption poll(QStringLiteral("poll"), QStringLiteral("Seconds between rounds."),
                                  QStringLiteral("seconds"), QStringLiteral("30"));
    const QCommandLineOption batch(QStringLiteral("batch"), QStringLiteral("Rows claimed at a time."),
                                   QStringLiteral("rows"), QStringLiteral("50"));
    const QCommandLineOption retry(
        QStringLiteral("retry-base"),
        QStringLiteral("Seconds before the first retry (doubled after each failure)."),
        QStringLiteral("seconds"), QStringLiteral("60"));
    const QCommandLineOption attempts(QStringLiteral("attempts"),
                                      QStringLiteral("Attempts before a row fails."), QStringLiteral("count"),
                                      QStringLiteral("8"));
    parser.addOptions({once, templateFile, poll, batch, retry, attempts});
    database.addTo(parser);
    // This call ends the program itself on --help or an unknown option, so the options, including
    // those of the database, must be added before it.
    parser.process(app);

    DbTarget target;
    if (!database.connect(parser, &target))
        return 1;

    SenderService::Options options;
    options.once = parser.isSet(once);
    // Text that is not a number converts to 0 and is then raised to the minimum: "--poll abc"
    // means one second and "--batch abc" one row. Only the retry base may stay 0, which makes a
    // failed row due again without a wait.
    options.pollSeconds = qMax(1, parser.value(poll).toInt());
    options.delivery.batchRows = qMax(1, parser.value(batch).toInt());
    options.delivery.retryBaseSeconds = qMax(0, parser.value(retry).toInt());
    options.delivery.maxAttempts = qMax(1, parser.value(attempts).toInt());
    options.templatePath = parser.value(templateFile);
    if (options.templatePath.isEmpty()) {
        const QString configured = AppPaths::inAppFolder(QStringLiteral("Config/sms-gateway.txt"));
        // Without the file the path stays empty, which selects the built-in template.
        if (QFile::exists(configured))
            options.templatePath = configured;
    }

    // The main window starts a sender at every login: one waiting sender per
    // database and user on this computer is enough (the database lock then
    // chooses among the computers), so a further one ends at once.
    QLockFile local(QDir::temp().filePath(
        QStringLiteral("zuzuduzar-sms-sender-%1.lock")
            .arg(QString::fromLatin1(
                QCryptographicHash::hash((target.host + QLatin1Char(':') + QString::number(target.port) +
                                          QLatin1Char('/') + target.database + QLatin1Char('/') +
                                          qEnvironmentVariable("USER"))
                                             .toUtf8(),
                                         QCryptographicHash::Sha1)
                    .toHex()
                    .left(16)))));
    // A timeout of 0 means no waiting. A --once run does not try this lock, so it can start beside
    // a waiting sender. The lock is held until main returns, because the QLockFile object lives
    // that long.
    if (!options.once && !local.tryLock(0)) {
        qInfo("a sender for this database already runs on this computer");
        return 3;
    }

    SenderService service(Db::adoc(), options);
    try {
        const int code = service.start();
        if (code >= 0)
            return code;
    } catch (const std::exception& e) {
        qCritical("%s", e.what());
        return 1;
    }
    // Declared after the service and therefore destroyed before it, so the callback cannot reach a
    // service that is gone.
    SignalStop stopper([&] { service.stop(); });
    QObject::connect(&service, &SenderService::finished, &app, &QCoreApplication::exit);
    return app.exec();
}
