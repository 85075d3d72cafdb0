#include "app/single_instance.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

namespace brivana {

SingleInstance::SingleInstance(const QString& executableName) {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    lock_ = std::make_unique<QLockFile>(dir + QLatin1Char('/') + executableName +
                                        QStringLiteral(".lock"));
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::acquire() {
    // A lock whose owner process is gone counts as stale and is taken over.
    return lock_->tryLock(0);
}

} // namespace brivana
