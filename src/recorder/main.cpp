// zuzuduzar-callerid-recorder: writes the calls a voice modem reports into the
// callerid table. See docs/comms.md.

#include "CallerIdRecorder.h"

#include <Database.h>
#include <DatabaseOptions.h>

#include <QCommandLineParser>
#include <QCoreApplication>

#include <csignal>
#include <unistd.h>

using namespace zz;

namespace {
// A signal handler may write a volatile sig_atomic_t; the loops in main poll it, so the handler
// does nothing else.
volatile std::sig_atomic_t g_stop = 0;
void onSignal(int)
{
    g_stop = 1;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zuzuduzar"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Records the calls a voice modem reports (caller ID)."));
    parser.addHelpOption();
    const DatabaseOptions database;
    const QCommandLineOption device(QStringLiteral("device"), QStringLiteral("Serial device of the modem."),
                                    QStringLiteral("path"));
    const QCommandLineOption line(QStringLiteral("line"),
                                  QStringLiteral("Telephone line number of this modem."),
                                  QStringLiteral("number"));
    const QCommandLineOption baud(QStringLiteral("baud"), QStringLiteral("Serial speed."),
                                  QStringLiteral("baud"), QStringLiteral("115200"));
    const QCommandLineOption setting(
        QStringLiteral("setting"),
        QStringLiteral(
            "Read device and line from this user's callerid_setting row (recorder_device, recorder_line)."),
        QStringLiteral("code_person"));
    parser.addOptions({device, line, baud, setting});
    database.addTo(parser);
    parser.process(app);

    // Connect first: Db::adoc() serves both the settings row and the recorder below. Exit code 1
    // means no database, 2 no modem device.
    if (!database.connect(parser))
        return 1;

    RecorderLine where;
    if (parser.isSet(setting)) {
        const std::optional<RecorderLine> stored =
            ReadRecorderLine(Db::adoc(), parser.value(setting).toInt());
        if (stored)
            where = *stored;
    }
    if (parser.isSet(device))
        where.device = parser.value(device);
    if (parser.isSet(line))
        where.line = parser.value(line).toInt();
    where.baud = parser.value(baud).toInt();
    if (where.device.isEmpty()) {
        qCritical("no modem device: give --device, or --setting with a callerid_setting row that names one");
        return 2;
    }

    // The empty braces zero the struct, so sa_flags lacks SA_RESTART and a signal can interrupt a
    // blocking system call.
    struct sigaction action
    {
    };
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);

    // The modem may be unplugged and plugged in again: open it again after a pause.
    while (!g_stop) {
        // A new recorder for each attempt brings a fresh serial line and parser, so half a report
        // from before a hang-up is not carried over.
        CallerIdRecorder recorder(Db::adoc(), where);
        QString error;
        if (!recorder.start(&error)) {
            qWarning("%s", qPrintable(error));
            // 50 naps of 100 ms pause for about 5 s, yet a stop request is noticed within one nap.
            for (int i = 0; i < 50 && !g_stop; ++i)
                ::usleep(100000);
            continue;
        }
        qInfo("listening on %s, line %d", qPrintable(where.device), where.line);
        while (!g_stop && !recorder.hungUp()) {
            try {
                // Half a second per round keeps the checks of g_stop and hungUp frequent. After a
                // database error the modem stays open and listening resumes a second later.
                recorder.pump(500);
            } catch (const std::exception& e) {
                qWarning("database error: %s", e.what());
                ::usleep(1000000);
            }
        }
    }
    return 0;
}
