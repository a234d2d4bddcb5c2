#pragma once

#include "SmsGateway.h"

#include <QByteArray>
#include <QList>
#include <QNetworkProxy>
#include <QPair>
#include <QString>

class QNetworkAccessManager;

namespace zz {

// The gateway connection row (sms_parameter) as the sender reads it; the
// password is already unscrambled.
struct GatewaySettings
{
    QString host; // the provider's address (an http or https URL), or "modem:<serial device>"
    QString userName;
    QString password;
    QString libKey;
    QString proxyServer;
    QString proxyPort;
    QString proxyUserName;
    QString proxyPassword;
};

// The shape of the provider's request, read from a small text file (see
// docs/comms.md, "The HTTP request template"). One setting a line:
//
//     method POST
//     url {host}
//     header Content-Type: application/x-www-form-urlencoded
//     body username={user}&password={password}&to={number}&text={message}
//     accept-status 200-299
//     accept-body ^OK
//
// Placeholders: {host} {user} {password} {libkey} {number} {message}. Each is
// encoded for where it stands: percent-encoded UTF-8 in the url and in a form
// body, JSON-escaped in a JSON body (Content-Type containing "json"); a suffix
// chooses another form: {message:raw}, {message:url}, {message:json},
// {message:ucs2} (UTF-16 big-endian code units in hex, as many providers want
// Persian text). Lines starting with "#" are comments.
struct HttpTemplate
{
    QString method = QStringLiteral("POST");
    QString url = QStringLiteral("{host}");
    QList<QPair<QString, QString>> headers;
    QString body;
    int acceptFrom = 200;
    int acceptTo = 299;
    QString acceptBody; // a regular expression the answer must match; empty: any

    // Parses the text; false with error for a line it does not know.
    static bool parse(const QString& text, HttpTemplate* result, QString* error);
    // The built-in template: a form POST with the fields shown above.
    static HttpTemplate standard();
};

// Replaces the placeholders of text; `json` chooses JSON escaping as the default form.
QString fillTemplate(const QString& text, const GatewaySettings& settings, const QString& number,
                     const QString& message, bool urlDefault, bool json);

// The UTF-16 big-endian hex text of a message ("سلام" -> "0633064406270645").
QString ucs2Hex(const QString& text);

// Delivers through the provider's HTTP interface, one request per message,
// through the row's proxy when it names one. A request that takes longer than
// the timeout fails (and is retried later).
class HttpGateway : public SmsGateway
{
public:
    HttpGateway(GatewaySettings settings, HttpTemplate shape, int timeoutMs = 30000);
    ~HttpGateway() override;

    DeliveryResult deliver(const QString& number, const QString& message) override;

private:
    GatewaySettings m_settings;
    HttpTemplate m_shape;
    int m_timeoutMs;
    QNetworkAccessManager* m_network;
};

} // namespace zz
