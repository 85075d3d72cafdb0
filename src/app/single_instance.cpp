#include "app/single_instance.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

namespace brivana {

namespace {

QString LockDirectory() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir;
}

} // namespace

SingleInstance::SingleInstance(const QString& executableName)
    : SingleInstance(executableName, LockDirectory()) {}

SingleInstance::SingleInstance(const QString& executableName, const QString& directory)
    : directory_(directory),
      lock_(std::make_unique<QLockFile>(directory + QLatin1Char('/') + executableName +
                                        QStringLiteral(".lock"))) {}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::acquire() {
    // A lock whose owner process is gone counts as stale and is taken over.
    const bool locked = lock_->tryLock(0);
    // Only "held by a live process" means another copy runs; a lock file
    // that cannot be made at all (no such folder, no right to write there, a
    // read-only file system) is a failure of its own.
    cannotCreate_ = !locked && lock_->error() != QLockFile::LockFailedError;
    return locked;
}

} // namespace brivana
