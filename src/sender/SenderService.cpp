/*
 * Runs the sender: it holds a database lock so that one sender at a time works on the queue, and
 * delivers what is due in rounds. A round is started by a database notification or by the poll
 * timer, and builds its gateway from the active row. A sender without the lock keeps polling and
 * takes over once it is free.
 */
#include "SenderService.h"

#include "GatewayRow.h"
#include "HttpGateway.h"
#include "ModemGateway.h"

#include <Database.h>

#include <QDateTime>
#include <QFile>
#include <QSqlDriver>

namespace zz {

SenderService::SenderService(QSqlDatabase db, Options options, QObject* parent)
    : QObject(parent), m_db(db), m_options(std::move(options))
{
    m_poll.setInterval(m_options.pollSeconds * 1000);
    connect(m_db.driver(), &QSqlDriver::notification, this, [this] {
        if (m_haveLock && !m_stopped)
            round();
    });
    connect(&m_poll, &QTimer::timeout, this, [this] {
        if (!m_haveLock && !takeLock())
            return;
        round();
    });
}

SenderService::~SenderService() = default;

bool SenderService::takeLock()
{
    m_haveLock = SmsDelivery::tryTakeSenderLock(m_db);
    if (m_haveLock) {
        qInfo("sender lock taken: this sender delivers the queue of the database");
        m_db.driver()->subscribeToNotification(QStringLiteral("zz_sms_queued"));
        connect(
            m_db.driver(), &QSqlDriver::notification, this, [this] { round(); }, Qt::UniqueConnection);
    }
    return m_haveLock;
}

// Called for each pass of a round, so a changed row or template file takes effect without a
// restart. For a host of "modem:/dev/ttyUSB0" the part after the prefix is the device. A template
// file replaces the built-in one entirely.
std::unique_ptr<SmsGateway> SenderService::makeGateway(QString* error)
{
    int active = 0;
    const std::optional<GatewaySettings> settings = ReadActiveGateway(m_db, &active);
    if (!settings) {
        *error = QStringLiteral("%1 active rows in sms_parameter: the sender needs exactly one").arg(active);
        return nullptr;
    }
    if (settings->host.startsWith(kModemPrefix))
        return std::make_unique<ModemGateway>(settings->host.mid(kModemPrefix.size()).trimmed());
    HttpTemplate shape = HttpTemplate::standard();
    if (!m_options.templatePath.isEmpty()) {
        QFile file(m_options.templatePath);
        if (!file.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read the request template %1: %2")
                         .arg(m_options.templatePath, file.errorString());
            return nullptr;
        }
        QString parseError;
        if (!HttpTemplate::parse(QString::fromUtf8(file.readAll()), &shape, &parseError)) {
            *error = m_options.templatePath + QStringLiteral(": ") + parseError;
            return nullptr;
        }
    }
    return std::make_unique<HttpGateway>(*settings, shape);
}

// Gives the number of messages sent, or -1 when no gateway can be built. A call that arrives while
// a round waits in an event loop returns 0 and only sets m_again, which makes the running round go
// through the queue once more.
int SenderService::round()
{
    if (m_busy) {
        // A message queued while a round runs is taken by another round after it.
        m_again = true;
        return 0;
    }
    m_busy = true;
    int sent = 0;
    do {
        m_again = false;
        QString error;
        std::unique_ptr<SmsGateway> gateway = makeGateway(&error);
        if (!gateway) {
            qWarning("%s", qPrintable(error));
            m_busy = false;
            return -1;
        }
        SmsDelivery delivery(m_db, *gateway, m_options.delivery);
        // Lets stop() reach the delivery in progress; cleared before the local object goes away.
        m_current = &delivery;
        try {
            sent += delivery.deliverDue(QDateTime::currentDateTime());
        } catch (const DbError& e) {
            // A database error ends this pass but not the service; a later round tries again.
            qWarning("database error: %s", qPrintable(e.text()));
        }
        m_current = nullptr;
    } while (m_again && !m_stopped);
    m_busy = false;
    if (sent > 0)
        qInfo("%d messages sent", sent);
    return sent;
}

// Returns an exit code, or -1 when the service goes on running: 4 without the delivery columns, 3
// when a single run finds the lock taken, 2 when its gateway cannot be built, and 0 when it is
// done.
int SenderService::start()
{
    if (!SmsDelivery::schemaReady(m_db)) {
        qWarning("the database has no delivery columns yet: start the program once to bring it up to date");
        return 4;
    }
    if (!takeLock()) {
        qInfo("another sender delivers the queue of this database");
        if (m_options.once)
            return 3;
    }
    if (m_options.once)
        return round() < 0 ? 2 : 0;
    if (m_haveLock)
        round();
    m_poll.start();
    return -1; // runs on
}

void SenderService::stop()
{
    // Set first, so that neither the loop in round() nor a notification begins another pass.
    m_stopped = true;
    m_poll.stop();
    if (m_current)
        m_current->stop();
    if (m_haveLock) {
        m_db.driver()->unsubscribeFromNotification(QStringLiteral("zz_sms_queued"));
        SmsDelivery::releaseSenderLock(m_db);
        m_haveLock = false;
    }
    emit finished(0);
}

} // namespace zz
