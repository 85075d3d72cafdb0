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
    ~SingleInstance();
    // True when this process now holds the lock (no other copy runs).
    bool acquire();

  private:
    std::unique_ptr<QLockFile> lock_;
};

} // namespace brivana
