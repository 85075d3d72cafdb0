#pragma once
// The hand-over between copies of the program: the copy that holds the
// single-instance lock listens on a local socket beside it, in the user's
// runtime folder; a later start, which finds the lock taken, asks that copy
// to bring its banner back and ends.
//
// The exchange: the later start connects, writes "show\n" (bring the
// banner back) or "panel\n" (open the control panel) and waits for
// "shown\n"; the running copy answers and closes. The running copy serves a
// few connections at a time, each for a short while: a peer that stays
// silent, or sends anything else, cannot hold the event loop or the
// program's descriptors.
#include "platform/clock.h"

#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class QSocketNotifier;

namespace brivana {

class MessageBox;

// What a later start asks of the running copy.
enum class HandOver { ShowBanner, OpenControlPanel };

class InstanceChannel : public QObject {
  public:
    // The socket in UserRuntimeFolder(); none when that folder is not safe.
    // The running copy's idle limit and rests follow `clock`.
    InstanceChannel(const QString& executableName, Clock& clock, QObject* parent = nullptr);
    // The socket in `directory`.
    InstanceChannel(const QString& executableName, const QString& directory, Clock& clock,
                    QObject* parent = nullptr);
    ~InstanceChannel() override;

    // Connections served at once; one more is closed as soon as it is
    // accepted, unless its request is already there.
    static constexpr std::size_t kMaxPeers = 4;

    // The running copy: `onRequest` runs, on the event loop, for every later
    // start. False when the socket cannot be made (the program runs on).
    bool listen(std::function<void(HandOver)> onRequest);
    bool listen(std::function<void()> onShow) {
        return listen([show = std::move(onShow)](HandOver) { show(); });
    }

    // A later start: asks the running copy to show its banner (or to do
    // what `request` says). True when the running copy answered. A socket
    // that is not there yet or not listening (a copy still starting) is
    // tried again until `timeoutMs` milliseconds have passed.
    bool askToShow(int timeoutMs = 5000) const { return ask(HandOver::ShowBanner, timeoutMs); }
    bool ask(HandOver request, int timeoutMs = 5000) const;

    QString path() const { return path_; }

    // How long a connection may stay without a complete request.
    static constexpr std::chrono::milliseconds kIdleLimit{2000};
    // The rest after accepting ran out of descriptors or memory.
    static constexpr std::chrono::milliseconds kAcceptPause{200};
    // Connections being served now.
    std::size_t peerCount() const { return peers_.size(); }
    // False while accepting pauses, after the process ran out of descriptors
    // or memory.
    bool accepting() const;

  private:
    struct Peer;
    void accept();
    void pauseAccepting();
    bool read(Peer* peer);
    void drop(Peer* peer);

    QString path_;
    Clock& clock_;
    int listener_ = -1;
    QSocketNotifier* incoming_ = nullptr;
    std::unique_ptr<Clock::Timer> acceptPause_;
    std::vector<std::unique_ptr<Peer>> peers_;
    // Connections dropped in this turn of the event loop, whose notifier or
    // timer may be the caller; they go in the next.
    std::vector<std::unique_ptr<Peer>> dropped_;
    std::function<void(HandOver)> onRequest_;
};

// A later start's end, once the lock said another copy runs: asks that copy
// to bring its banner back. When it cannot be reached, the user is told (and
// the same line goes to the log). Returns the exit status: 0 when the
// running copy answered.
int HandOverToRunningCopy(const InstanceChannel& channel, MessageBox& messages,
                          int timeoutMs = 5000, HandOver request = HandOver::ShowBanner);

} // namespace brivana
