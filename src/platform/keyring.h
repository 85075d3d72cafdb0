#pragma once
#include <QString>
#include <functional>

namespace brivana {

// The desktop's secret store. Calls never block: each answers later through
// its callback, on the calling thread (a store may also answer at once,
// inside the call). There is no time-out: a store that asks the user (to
// unlock it, or to choose a password) answers when the user has answered.
class Keyring {
  public:
    enum class Status {
        Ok,
        NotFound,
        Unavailable, // no keyring on this desktop
        Refused,     // the keyring stayed locked or the user declined
        Failed,      // the keyring reported an error
    };
    using Done = std::function<void(Status)>;
    using ReadDone = std::function<void(Status, const QString& secret)>;

    virtual ~Keyring() = default;
    virtual void write(const QString& key, const QString& secret, Done done) = 0;
    virtual void read(const QString& key, ReadDone done) = 0;
    virtual void remove(const QString& key, Done done) = 0;

    // Set once the user has been told of a keyring problem: at most once per run.
    bool problemReported = false;
};

} // namespace brivana
