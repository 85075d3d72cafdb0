#pragma once
// Waiting in a GoogleTest case for something the event loop brings about.
#include <QDeadlineTimer>
#include <QTest>
#include <functional>

namespace brivana::test {

// Runs the event loop until `done` holds; false when `timeoutMs` passed
// first. (Qt Test's QTRY_* macros report a failure only inside a Qt Test
// function, never to GoogleTest.)
inline bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(10);
    }
    return true;
}

} // namespace brivana::test
