#pragma once
// A request to a quote source whose answer matters beyond its body: the
// HTTP status (an unknown symbol, a refused key, too many requests) and
// how long the source asks to be left alone.
#include "web/web_worker.h"

#include <QDateTime>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

namespace brivana {

struct SourceAnswer {
    bool connected = false; // a response began
    long status = 0;        // 0 when none arrived
    QString body;           // decoded as FetchPage decodes pages
    QString retryAfter;     // the Retry-After header as sent, or empty
};

using AnswerDone = std::function<void(const SourceAnswer&)>;

// GETs `url` with `userAgent` (empty: the program's own), within `timeout`
// when it is positive (else the client's own); blocks until it has ended.
SourceAnswer AskSource(HttpClient& http, const QString& url, const QString& userAgent,
                       std::chrono::milliseconds timeout = {});

// AskSource on `web`: `done` gets the answer later, on the calling thread.
RequestHandle FetchAnswerLater(WebWorker& web, const QString& url, const QString& userAgent,
                               std::chrono::milliseconds timeout, AnswerDone done);

// The wait a Retry-After value asks for at `now`: delay seconds, or an HTTP
// date. No value when it is empty or cannot be read.
std::optional<std::chrono::seconds> RetryAfterDelay(const QString& value, const QDateTime& now);

} // namespace brivana
