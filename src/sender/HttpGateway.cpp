/*
 * Sends a message as one HTTP request whose shape comes from a template, and judges the answer by
 * its status and text. HttpTemplate::parse turns the template's text into method, url, headers and
 * body. For each message deliver() runs these through fillTemplate, which puts in the settings,
 * number and text, encoded for their place. It then waits in a local event loop, so the caller
 * gets a finished result while timers and other events still run.
 */
#include "HttpGateway.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QUrl>

namespace zz {

// Works by UTF-16 code unit, each padded to four digits: "A" gives "0041". A character beyond the
// 16-bit range is two units and gives eight digits.
QString ucs2Hex(const QString& text)
{
    QString hex;
    for (const QChar c : text)
        hex += QStringLiteral("%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
    return hex;
}

namespace {

QString jsonEscaped(const QString& text)
{
    // A JSON string literal without its quotes.
    const QByteArray doc = QJsonDocument::fromVariant(QVariantList{text}).toJson(QJsonDocument::Compact);
    // The compact array looks like ["text"], so two characters are cut from each end; what is left
    // can stand between the quotes that the template has itself.
    return QString::fromUtf8(doc.mid(2, doc.size() - 4));
}

QString encoded(const QString& value, const QString& form)
{
    if (form == QLatin1String("raw"))
        return value;
    if (form == QLatin1String("json"))
        return jsonEscaped(value);
    if (form == QLatin1String("ucs2"))
        return ucs2Hex(value);
    // Reached for "url". It also encodes "&", "=" and "+", so a value such as "a&b" becomes
    // "a%26b" and cannot split a form field.
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

} // namespace

// Copies the text between the matches and puts the encoded values in their place in a single pass.
// Inserted values are not searched again, so a message that contains "{password}" is sent with
// just those characters. An unknown name does not match the pattern and stays in the text.
QString fillTemplate(const QString& text, const GatewaySettings& settings, const QString& number,
                     const QString& message, bool urlDefault, bool json)
{
    static const QRegularExpression placeholder(
        QStringLiteral("\\{(host|user|password|libkey|number|message)(?::(raw|url|json|ucs2))?\\}"));
    QString result;
    qsizetype last = 0;
    auto it = placeholder.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        result += text.mid(last, m.capturedStart() - last);
        last = m.capturedEnd();
        const QString name = m.captured(1);
        QString value;
        if (name == QLatin1String("host"))
            value = settings.host;
        else if (name == QLatin1String("user"))
            value = settings.userName;
        else if (name == QLatin1String("password"))
            value = settings.password;
        else if (name == QLatin1String("libkey"))
            value = settings.libKey;
        else if (name == QLatin1String("number"))
            value = number;
        else
            value = message;
        // A suffix in the template wins over every default. Without one the host stays raw, since
        // it is a whole URL whose "://" must survive; other values follow json first, then
        // urlDefault.
        QString form = m.captured(2);
        if (form.isEmpty())
            form = name == QLatin1String("host") ? QStringLiteral("raw")
                   : json                        ? QStringLiteral("json")
                   : urlDefault                  ? QStringLiteral("url")
                                                 : QStringLiteral("raw");
        result += encoded(value, form);
    }
    result += text.mid(last);
    return result;
}

HttpTemplate HttpTemplate::standard()
{
    HttpTemplate t;
    t.headers << qMakePair(QStringLiteral("Content-Type"),
                           QStringLiteral("application/x-www-form-urlencoded"));
    t.body = QStringLiteral("username={user}&password={password}&to={number}&text={message}");
    return t;
}

// Starts from the struct's defaults, not from standard(), so a template without header or body
// lines sends none. The result is assigned at the end, which leaves the caller's template
// untouched on failure. Header lines add up; for the other settings the last line counts.
bool HttpTemplate::parse(const QString& text, HttpTemplate* result, QString* error)
{
    HttpTemplate t;
    t.body.clear();
    int lineNumber = 0;
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        ++lineNumber;
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Only the first space separates key and value, so a body or a pattern may contain spaces.
        const qsizetype space = line.indexOf(QLatin1Char(' '));
        const QString key = (space < 0 ? line : line.left(space)).toLower();
        const QString value = space < 0 ? QString() : line.mid(space + 1).trimmed();
        if (key == QLatin1String("method")) {
            t.method = value.toUpper();
        } else if (key == QLatin1String("url")) {
            t.url = value;
        } else if (key == QLatin1String("header")) {
            // The first colon ends the name, so the value may hold more of them; a colon at
            // position 0 would mean an empty name.
            const qsizetype colon = value.indexOf(QLatin1Char(':'));
            if (colon <= 0) {
                *error = QStringLiteral("line %1: a header needs \"Name: value\"").arg(lineNumber);
                return false;
            }
            t.headers << qMakePair(value.left(colon).trimmed(), value.mid(colon + 1).trimmed());
        } else if (key == QLatin1String("body")) {
            t.body = value;
        } else if (key == QLatin1String("accept-status")) {
            const QStringList range = value.split(QLatin1Char('-'));
            bool ok1 = false, ok2 = true;
            t.acceptFrom = range.value(0).toInt(&ok1);
            // "200-299" gives 200 and 299; a single "200" sets both ends to 200. ok2 starts as
            // true because the second number may be absent.
            t.acceptTo = range.size() > 1 ? range.value(1).toInt(&ok2) : t.acceptFrom;
            if (!ok1 || !ok2) {
                *error = QStringLiteral("line %1: accept-status needs a status or a range like 200-299")
                             .arg(lineNumber);
                return false;
            }
        } else if (key == QLatin1String("accept-body")) {
            t.acceptBody = value;
            // Checked here so that a bad pattern is reported with its line and not met first when
            // an answer arrives.
            if (!QRegularExpression(value).isValid()) {
                *error =
                    QStringLiteral("line %1: accept-body is not a valid regular expression").arg(lineNumber);
                return false;
            }
        } else {
            *error = QStringLiteral("line %1: unknown setting \"%2\"").arg(lineNumber).arg(key);
            return false;
        }
    }
    *result = t;
    return true;
}

HttpGateway::HttpGateway(GatewaySettings settings, HttpTemplate shape, int timeoutMs)
    : m_settings(std::move(settings)), m_shape(std::move(shape)), m_timeoutMs(timeoutMs),
      m_network(new QNetworkAccessManager)
{
    if (!m_settings.proxyServer.trimmed().isEmpty()) {
        m_network->setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, m_settings.proxyServer.trimmed(),
                                          quint16(m_settings.proxyPort.trimmed().toUInt()),
                                          m_settings.proxyUserName, m_settings.proxyPassword));
    } else {
        // Set explicitly so that a proxy configured for the whole application is not used.
        m_network->setProxy(QNetworkProxy::NoProxy);
    }
}

HttpGateway::~HttpGateway()
{
    delete m_network;
}

DeliveryResult HttpGateway::deliver(const QString& number, const QString& message)
{
    // The template's Content-Type decides how the body's placeholders are escaped by default.
    bool json = false;
    for (const auto& header : m_shape.headers)
        if (header.first.compare(QLatin1String("Content-Type"), Qt::CaseInsensitive) == 0 &&
            header.second.contains(QLatin1String("json"), Qt::CaseInsensitive))
            json = true;
    // Values are percent-encoded here while {host} stays raw. StrictMode makes the URL invalid
    // when the address itself holds characters that are not allowed, instead of correcting them.
    const QUrl url(fillTemplate(m_shape.url, m_settings, number, message, true, false), QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return {false, QStringLiteral("the gateway address is not an http(s) URL: ") + m_settings.host};
    QNetworkRequest request(url);
    // Aborts the request when no data moves for this long; the abort also emits finished and so
    // ends the wait below.
    request.setTransferTimeout(m_timeoutMs);
    for (const auto& header : m_shape.headers)
        request.setRawHeader(header.first.toUtf8(),
                             fillTemplate(header.second, m_settings, number, message, false, false).toUtf8());
    const QByteArray body = fillTemplate(m_shape.body, m_settings, number, message, !json, json).toUtf8();

    QNetworkReply* reply = m_network->sendCustomRequest(request, m_shape.method.toLatin1(), body);
    QEventLoop wait;
    QObject::connect(reply, &QNetworkReply::finished, &wait, &QEventLoop::quit);
    // A reply that is already finished would not emit finished again, and the loop would never
    // end. Events handled during the wait can call back into the sender, which
    // SenderService::round() guards with m_busy.
    if (!reply->isFinished())
        wait.exec(QEventLoop::ExcludeUserInputEvents);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray answer = reply->readAll();
    const QString networkError = reply->error() == QNetworkReply::NoError ? QString() : reply->errorString();
    reply->deleteLater();

    // The status attribute is missing when no HTTP answer came, which reads as 0. Any real status,
    // 404 for instance, is judged by the template's range below even though Qt reports it as a
    // network error.
    if (status == 0)
        return {false, networkError.isEmpty() ? QStringLiteral("no answer from the gateway") : networkError};
    const QString answerText = QString::fromUtf8(answer).trimmed();
    if (status < m_shape.acceptFrom || status > m_shape.acceptTo)
        return {false, QStringLiteral("HTTP %1: %2").arg(status).arg(answerText.left(300))};
    // The pattern sees the trimmed answer, so "^OK" also matches when the provider sends a line
    // break first.
    if (!m_shape.acceptBody.isEmpty() && !QRegularExpression(m_shape.acceptBody).match(answerText).hasMatch())
        return {false, QStringLiteral("HTTP %1, refused: %2").arg(status).arg(answerText.left(300))};
    return {true, {}};
}

} // namespace zz
