#pragma once

#include "SmsDelivery.h"

#include <QObject>
#include <QSqlDatabase>
#include <QTimer>

#include <memory>

namespace zz {

// The sender's life on one database connection: waits for the sender lock
// (one sender per database, however many workstations start one), then
// delivers the due rows whenever a message is queued (LISTEN zz_sms_queued)
// and every poll interval (rows that become due by their time window). The
// gateway is read from the active sms_parameter row at every round, so a
// changed address or password applies without a restart.
class SenderService : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        SmsDelivery::Options delivery;
        int pollSeconds = 30;
        QString templatePath; // the HTTP request template; empty: the built-in one
        bool once = false;    // deliver what is due, then end
    };

    SenderService(QSqlDatabase db, Options options, QObject* parent = nullptr);
    ~SenderService() override;

    // Starts working; in once mode returns after one round. The exit code:
    // 0 done, 2 no single active gateway row or a bad template, 3 another
    // sender holds the lock (once mode), 4 the schema is older than the sender.
    int start();
    // One round: reads the gateway and delivers what is due; -1 when there is no usable gateway.
    int round();
    void stop();

signals:
    void finished(int exitCode);

private:
    bool takeLock();
    std::unique_ptr<SmsGateway> makeGateway(QString* error);

    QSqlDatabase m_db;
    Options m_options;
    QTimer m_poll;
    bool m_haveLock = false;
    bool m_busy = false;
    bool m_again = false;
    SmsDelivery* m_current = nullptr;
    bool m_stopped = false;
};

} // namespace zz
