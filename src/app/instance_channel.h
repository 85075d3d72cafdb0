#pragma once
// The hand-over between copies of the program: the copy that holds the
// single-instance lock listens on a local socket beside it, in the user's
// runtime directory; a later start, which finds the lock taken, asks that
// copy to bring its banner back and ends.
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QSocketNotifier;

namespace brivana {

class InstanceChannel : public QObject {
  public:
    explicit InstanceChannel(const QString& executableName, QObject* parent = nullptr);
    ~InstanceChannel() override;

    // The running copy: `onShow` runs, on the event loop, for every later
    // start. False when the socket cannot be made (the program runs on).
    bool listen(std::function<void()> onShow);

    // A later start: asks the running copy to show its banner. True when the
    // request was delivered; waits at most `timeoutMs` milliseconds.
    bool askToShow(int timeoutMs = 2000) const;

    QString path() const { return path_; }

  private:
    struct Peer;
    void accept();
    void read(Peer* peer);

    QString path_;
    int listener_ = -1;
    QSocketNotifier* incoming_ = nullptr;
    std::vector<std::unique_ptr<Peer>> peers_;
    std::function<void()> onShow_;
};

} // namespace brivana
