#pragma once
// The user's own key for a quote source that wants one: checking it with one
// quote request, and keeping it in the desktop keyring.
#include "platform/keyring.h"
#include "web/quote_source.h"
#include "web/source_fetch.h"
#include "web/web_worker.h"

#include <QCoreApplication>
#include <QString>
#include <chrono>
#include <functional>

namespace brivana {

class MessageBox;

// The check's request may take this long.
inline constexpr std::chrono::milliseconds kSourceKeyCheckTimeout{30'000};

// Checks a key with ONE request: the quote of the source's check symbol, the
// key in its address, with the source's user agent. The key is never logged
// or shown; an address it logs has the key masked. Destroying the check, or
// starting another, abandons the request under way: its answer goes nowhere.
class SourceKeyCheck {
    Q_DECLARE_TR_FUNCTIONS(SourceKeyCheck)

  public:
    enum class Outcome {
        Accepted,    // a 2xx answer, whatever its body
        Refused,     // 401 or 403
        Unreachable, // no answer, or another status
    };
    struct Result {
        Outcome outcome = Outcome::Unreachable;
        QString reason; // Unreachable: a short reason in plain words
    };
    using Done = std::function<void(const Result&)>;

    SourceKeyCheck(WebWorker& web, const QuoteSource& source);
    ~SourceKeyCheck();
    SourceKeyCheck(const SourceKeyCheck&) = delete;
    SourceKeyCheck& operator=(const SourceKeyCheck&) = delete;

    // Sends the request; `done` gets the outcome later, or inside the call
    // when the worker answers at once. `done` must not destroy the check.
    void start(const QString& key, Done done);
    // Drops the request under way, if any: its answer goes nowhere.
    void abandon();
    // True while a request is under way.
    bool pending() const { return pending_; }

  private:
    void answered(const QString& address, const QString& key, const SourceAnswer& answer,
                  const Done& done);

    WebWorker& web_;
    QuoteSource source_;
    RequestHandle request_;
    bool pending_ = false;
};

// Writes `key` to `keyring` under SourceKeyName(source). A failure is told
// once per run through `messages`, without the key. Keyring and messages must
// outlive the keyring's answer (they live for the whole run).
void RememberSourceKey(Keyring& keyring, MessageBox& messages, const QuoteSource& source,
                       const QString& key);

// What a failed write of the key of the source named `sourceName` says to
// the user.
QString SourceKeyNotRemembered(const QString& sourceName, Keyring::Status cause);

} // namespace brivana
