#pragma once
// How often a quote source may be asked: a least interval between two
// requests, a growing pause after the source says "too many requests", and
// a stop after it refuses the key. Pure logic on times handed in.
#include <QDateTime>
#include <chrono>
#include <optional>

namespace brivana {

class SourcePacing {
  public:
    // The pauses after one, two, three and more "too many requests" in a row.
    static constexpr std::chrono::seconds kBackoffSteps[] = {
        std::chrono::minutes(1), std::chrono::minutes(2), std::chrono::minutes(5),
        std::chrono::minutes(10)};
    // The longest pause a source may ask for.
    static constexpr std::chrono::seconds kLongestPause = std::chrono::hours(6);

    void setMinInterval(std::chrono::seconds interval) { minInterval_ = interval; }

    // How long to wait at `now` before the source may be asked: zero when it
    // may be asked now. Not meaningful while refused().
    std::chrono::milliseconds waitAt(const QDateTime& now) const;
    // True while a pause asked for by the source runs (not the least interval).
    bool pausedAt(const QDateTime& now) const { return resumeAt_.isValid() && now < resumeAt_; }
    QDateTime resumeAt() const { return resumeAt_; }
    bool refused() const { return refused_; }

    // A request goes out at `now`.
    void asked(const QDateTime& now) { lastAsked_ = now; }
    // The source answered "too many requests", asking for `retryAfter` if it
    // said how long; returns the pause taken.
    std::chrono::seconds tooManyRequests(const QDateTime& now,
                                         std::optional<std::chrono::seconds> retryAfter);
    // The source refused the request (its key): no more requests until reset().
    void refuse() { refused_ = true; }
    // An answer that was neither: the pauses start from the first step again.
    void answered() { backoffs_ = 0; }
    // Everything forgotten (another source, another key).
    void reset();

  private:
    std::chrono::seconds minInterval_{0};
    QDateTime lastAsked_;
    QDateTime resumeAt_;
    int backoffs_ = 0;
    bool refused_ = false;
};

} // namespace brivana
