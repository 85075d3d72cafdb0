/*
 * Checks a user's key for a quote source by fetching the quote of the source's check symbol with
 * the key in the address, and writes a key to the desktop keyring. SourceKeyCheck::start sends one
 * request through the web worker and keeps its handle in request_ only while pending_ is still
 * set; answered turns the HTTP status into an outcome and hands it to the caller's callback.
 * RememberSourceKey writes without waiting and reports a failed write once per run, using the
 * keyring's problemReported flag and the text SourceKeyNotRemembered builds.
 */
#include "signin/source_key.h"

#include "app/quote_source_config.h"
#include "platform/message_box.h"

#include <QCoreApplication>
#include <QLoggingCategory>

namespace brivana {

namespace {

Q_LOGGING_CATEGORY(lcSourceKey, "brivana.sourcekey")

} // namespace

SourceKeyCheck::SourceKeyCheck(WebWorker& web, const QuoteSource& source)
    : web_(web), source_(source) {}

SourceKeyCheck::~SourceKeyCheck() = default;

void SourceKeyCheck::abandon() {
    request_.reset();
    pending_ = false;
}

void SourceKeyCheck::start(const QString& key, Done done) {
    abandon(); // one check at a time
    // Set before the request goes out, so an answer delivered inside FetchAnswerLater clears it
    // and the spent handle is then not kept.
    pending_ = true;
    const QString address = source_.quoteUrl(source_.checkSymbol, key);
    RequestHandle request =
        FetchAnswerLater(web_, address, source_.userAgent, kSourceKeyCheckTimeout,
                         [this, address, key, done = std::move(done)](const SourceAnswer& answer) {
                             answered(address, key, answer, done);
                         });
    if (pending_) // not answered inside the call
        request_ = std::move(request);
}

void SourceKeyCheck::answered(const QString& address, const QString& key,
                              const SourceAnswer& answer, const Done& done) {
    pending_ = false;
    request_.reset();
    Result result;
    // Any 2xx counts as accepted, such as 204; a status of 500 ends as Unreachable with the reason
    // "it answered with HTTP status 500", and a status of 0 gives "no answer".
    if (answer.status >= 200 && answer.status < 300) {
        result.outcome = Outcome::Accepted;
    } else if (answer.status == 401 || answer.status == 403) {
        result.outcome = Outcome::Refused;
        // Only the masked address is logged, never the key as it stands.
        qCInfo(lcSourceKey, "%s refused the key (%s)", qPrintable(source_.name),
               qPrintable(MaskKey(address, key)));
    } else {
        result.outcome = Outcome::Unreachable;
        result.reason = answer.status == 0
                            ? tr("no answer")
                            : tr("it answered with HTTP status %1").arg(answer.status);
        qCWarning(lcSourceKey, "%s could not be reached: %s (%s)", qPrintable(source_.name),
                  qPrintable(result.reason), qPrintable(MaskKey(address, key)));
    }
    done(result);
}

QString SourceKeyNotRemembered(const QString& sourceName, Keyring::Status cause) {
    QString why;
    switch (cause) {
    case Keyring::Status::Unavailable:
        why = SourceKeyCheck::tr("this desktop has no keyring to keep it in");
        break;
    case Keyring::Status::Refused:
        why = SourceKeyCheck::tr("the desktop keyring stayed locked or the request was declined");
        break;
    default:
        why = SourceKeyCheck::tr("the desktop keyring reported an error");
        break;
    }
    return SourceKeyCheck::tr(
               "The key for %1 was not remembered: %2. It is used until Brivana ends; please give "
               "it again at the next start.")
        .arg(sourceName, why);
}

void RememberSourceKey(Keyring& keyring, MessageBox& messages, const QuoteSource& source,
                       const QString& key) {
    Keyring* ring = &keyring;
    MessageBox* box = &messages;
    keyring.write(SourceKeyName(source), key,
                  [ring, box, name = source.name](Keyring::Status stored) {
                      // The flag sits on the keyring, not on the source, so after one report every
                      // later failed write, for any source, stays silent.
                      if (stored == Keyring::Status::Ok || ring->problemReported)
                          return;
                      ring->problemReported = true;
                      box->show(SourceKeyNotRemembered(name, stored));
                  });
}

} // namespace brivana
