/*
 * Checks the retry back-off: each failure doubles the wait from 10 s up to the 40 s ceiling,
 * counted from that failure's moment, and a success clears it, so the next failure waits 10 s
 * again.
 */
#include "platform/sound/retry_backoff.h"

#include <gtest/gtest.h>

namespace brivana {
namespace {

using namespace std::chrono_literals;

TEST(RetryBackoff, WaitDoublesAfterEachFailureUpToTheCeilingAndASuccessStartsOver) {
    RetryBackoff backoff(10s, 40s);
    const RetryBackoff::Clock::time_point t0{};
    EXPECT_TRUE(backoff.mayTry(t0));

    backoff.failed(t0);
    EXPECT_FALSE(backoff.mayTry(t0 + 9s));
    EXPECT_TRUE(backoff.mayTry(t0 + 10s));

    backoff.failed(t0 + 10s); // 20 s now
    EXPECT_FALSE(backoff.mayTry(t0 + 29s));
    EXPECT_TRUE(backoff.mayTry(t0 + 30s));

    backoff.failed(t0 + 30s); // 40 s, the ceiling
    // Doubling would make this 80 s, but the ceiling keeps it at 40 s, so trying opens again at 70
    // + 40 = 110 s.
    backoff.failed(t0 + 70s); // stays at 40 s
    EXPECT_FALSE(backoff.mayTry(t0 + 109s));
    EXPECT_TRUE(backoff.mayTry(t0 + 110s));

    backoff.succeeded();
    EXPECT_TRUE(backoff.mayTry(t0 + 110s));
    backoff.failed(t0 + 200s); // back to the first wait
    EXPECT_TRUE(backoff.mayTry(t0 + 210s));
}

} // namespace
} // namespace brivana
