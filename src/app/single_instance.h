#pragma once
#include <QString>
#include <memory>

class QLockFile;

namespace brivana {

// The folder the single-instance lock and the hand-over socket live in.
// $XDG_RUNTIME_DIR when it names an absolute path (the session's private
// folder, used as it is). Without it, a folder of the user's own below the
// temporary folder, <temp>/brivana-<uid>: made with mode 0700, and used only
// when it is a directory (not a link), owned by the user, with mode 0700 (a
// wrong mode is put right). Never the shared temporary folder itself, where
// another user could plant a lock or a socket.
struct RuntimeFolder {
    QString path;
    QString problem; // for the user, when the folder cannot be used; empty when it can
    bool usable() const { return problem.isEmpty(); }
};
RuntimeFolder UserRuntimeFolder();

// One running copy per user and executable name. The lock lives in the
// user's runtime folder; a lock left by a killed copy is taken over.
class SingleInstance {
  public:
    // The lock in UserRuntimeFolder(); when that folder is not safe, the lock
    // cannot be created (acquire() fails, cannotCreate() is true).
    explicit SingleInstance(const QString& executableName);
    // The lock in `directory` instead of the runtime folder.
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
    SingleInstance(const QString& executableName, const RuntimeFolder& folder);

    QString directory_;
    std::unique_ptr<QLockFile> lock_;
    bool unsafe_ = false;
    bool cannotCreate_ = false;
};

} // namespace brivana
