/*
 * Accepts HTTP requests on a loopback port and answers them from the event loop of the thread that
 * owns the object, so a test must let that loop run while it waits. Bytes are collected per socket
 * until a request is whole; it is then recorded in requests, answer picks the reply, and the
 * connection is closed.
 */
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>

#include <functional>

namespace zz::test {

// A provider's HTTP interface on 127.0.0.1 for the sender's tests: records
// every request and answers with the status the test chooses.
class FakeSmsGateway : public QObject
{
public:
    struct Request
    {
        QByteArray method;
        // The target as sent, with its query string if there is one.
        QByteArray path;
        QHash<QByteArray, QByteArray> headers; // lower-case names
        QByteArray body;

        // A field of a form body (percent-decoded UTF-8).
        QString formValue(const QString& name) const
        {
            return QUrlQuery(QString::fromUtf8(body)).queryItemValue(name, QUrl::FullyDecoded);
        }
    };
    struct Answer
    {
        int status = 200;
        QByteArray body = "OK";
    };

    FakeSmsGateway()
    {
        // Port 0 lets the system pick a free port; url() reports the one chosen.
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so the queue is drained.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QString url(const QString& path = QStringLiteral("/send")) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }

    QList<Request> requests;
    // Decides the answer of each request (called after it is recorded); default 200 "OK".
    std::function<Answer(const Request&)> answer;

private:
    void read(QTcpSocket* socket)
    {
        // A request may arrive over several readyRead signals. The reference is valid until the
        // entry is removed below, so the body is copied out first.
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        Request request;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.path = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                       lines[i].mid(colon + 1).trimmed());
        }
        // Without the header this is 0, and the request is complete at the blank line.
        const int length = request.headers.value("content-length").toInt();
        // The 4 counts the blank line's CR LF CR LF: headers ending at 100 and a length of 20 need
        // 124 bytes.
        if (buffer.size() < headerEnd + 4 + length)
            return;
        request.body = buffer.mid(headerEnd + 4, length);
        m_buffers.remove(socket);
        requests << request;
        const Answer reply = answer ? answer(request) : Answer{};
        socket->write("HTTP/1.1 " + QByteArray::number(reply.status) +
                      " X\r\nContent-Type: text/plain\r\n"
                      "Connection: close\r\nContent-Length: " +
                      QByteArray::number(reply.body.size()) + "\r\n\r\n" + reply.body);
        // Qt sends the pending reply before it closes the socket.
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};

} // namespace zz::test
