/*
 * Computes the wait before a source may be asked again, and the pause after "too many requests",
 * from times the caller hands in.
 */
#include "banner/source_pacing.h"

#include <algorithm>
#include <iterator>

namespace brivana {

std::chrono::milliseconds SourcePacing::waitAt(const QDateTime& now) const {
    qint64 wait = 0;
    // The wait is the later of two ends: the least interval after the last request, and a pause
    // the source asked for. An end already past gives a negative difference, which leaves zero.
    if (lastAsked_.isValid() && minInterval_.count() > 0)
        wait = std::max(wait, now.msecsTo(lastAsked_.addSecs(minInterval_.count())));
    if (resumeAt_.isValid())
        wait = std::max(wait, now.msecsTo(resumeAt_));
    return std::chrono::milliseconds(wait);
}

std::chrono::seconds SourcePacing::tooManyRequests(const QDateTime& now,
                                                   std::optional<std::chrono::seconds> retryAfter) {
    // The step index stops at the last entry, so the fourth and every later refusal in a row pause
    // ten minutes. A given retryAfter replaces the step but is clamped to between 1 second and 6
    // hours.
    const int step = std::min<int>(backoffs_, int(std::size(kBackoffSteps)) - 1);
    ++backoffs_;
    const std::chrono::seconds pause = std::clamp(retryAfter.value_or(kBackoffSteps[step]),
                                                  std::chrono::seconds(1), kLongestPause);
    resumeAt_ = now.addSecs(pause.count());
    return pause;
}

void SourcePacing::reset() {
    lastAsked_ = QDateTime();
    resumeAt_ = QDateTime();
    backoffs_ = 0;
    refused_ = false;
}

} // namespace brivana
