/*
 * Sends one GET to a quote source and keeps the status, the decoded body and the Retry-After
 * header. FetchAnswerLater runs AskSource on a web worker and delivers through `done`;
 * RetryAfterDelay turns the header into a wait.
 */
#include "web/source_fetch.h"

#include "web/page_decode.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>
#include <memory>

namespace brivana {

SourceAnswer AskSource(HttpClient& http, const QString& url, const QString& userAgent,
                       std::chrono::milliseconds timeout) {
    HttpLimits limits;
    limits.userAgent = userAgent.toStdString();
    // A zero time-out is passed on as is.
    limits.timeout = timeout;
    const HttpResponse response = http.get(url.toStdString(), limits);
    SourceAnswer answer;
    answer.connected = response.connected;
    answer.status = response.status;
    answer.body = DecodePageBytes(response.body, response.contentType);
    answer.retryAfter = QString::fromStdString(response.retryAfter).trimmed();
    return answer;
}

RequestHandle FetchAnswerLater(WebWorker& web, const QString& url, const QString& userAgent,
                               std::chrono::milliseconds timeout, AnswerDone done) {
    // The worker hands back text only; the whole answer travels beside it
    // and is read once the worker's result has arrived on this thread.
    auto answer = std::make_shared<SourceAnswer>();
    return web.run(
        timeout,
        [answer, url, userAgent](HttpClient& http) {
            *answer = AskSource(http, url, userAgent);
            // The worker's text result is unused; the answer travels in the shared object.
            return QString();
        },
        [answer, done = std::move(done)](const QString&) { done(*answer); });
}

std::optional<std::chrono::seconds> RetryAfterDelay(const QString& value, const QDateTime& now) {
    const QString text = value.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qlonglong seconds = text.toLongLong(&ok);
    if (ok)
        return seconds >= 0 ? std::optional(std::chrono::seconds(seconds)) : std::nullopt;
    // An HTTP date: "Wed, 21 Oct 2015 07:28:00 GMT".
    QDateTime when =
        QLocale::c().toDateTime(text, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
    if (!when.isValid())
        return std::nullopt;
    // The text names GMT, so the moment is taken in UTC; a date already past gives zero, not a
    // negative wait.
    when.setTimeZone(QTimeZone::utc());
    return std::chrono::seconds(std::max<qint64>(0, now.secsTo(when)));
}

} // namespace brivana
