#pragma once
#include <QString>
#include <memory>

class QLockFile;

namespace brivana {

// One running copy per user and executable name. The lock lives in the
// user's runtime directory; a lock left by a killed copy is taken over.
class SingleInstance {
  public:
    explicit SingleInstance(const QString& executableName);
    // The lock in `directory` instead of the runtime directory.
    SingleInstance(const QString& executableName, const QString& directory);
    ~SingleInstance();
    // True when this process now holds the lock (no other copy runs).
    bool acquire();
    // After a failed acquire(): true when the lock file could not be created
    // at all, false when another copy holds it.
    bool cannotCreate() const { return cannotCreate_; }
    // The directory the lock file lives in.
    const QString& directory() const { return directory_; }

  private:
    QString directory_;
    std::unique_ptr<QLockFile> lock_;
    bool cannotCreate_ = false;
};

} // namespace brivana
