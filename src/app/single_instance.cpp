#include "app/single_instance.h"

#include "platform/app_title.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLockFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brivana {

namespace {

constexpr mode_t kPrivate = S_IRWXU; // the user alone reads, writes and enters it

QString Refused(const QString& path, const QString& why) {
    return QCoreApplication::translate("Startup",
                                       "%1 cannot start: the folder %2, where it keeps its lock, "
                                       "%3. Remove it, or set XDG_RUNTIME_DIR to a folder of your "
                                       "own.")
        .arg(kAppTitle, path, why);
}

// The user's own folder at `path`, made when missing. Refused unless it is a
// directory (not a link) owned by the user; its mode is made 0700.
RuntimeFolder PrivateFolder(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    if (::mkdir(name.constData(), kPrivate) != 0 && errno != EEXIST)
        return {path, Refused(path, QCoreApplication::translate("Startup", "cannot be created (%1)")
                                        .arg(QString::fromLocal8Bit(std::strerror(errno))))};
    struct stat seen {};
    if (::lstat(name.constData(), &seen) != 0)
        return {path, Refused(path, QCoreApplication::translate("Startup", "cannot be read (%1)")
                                        .arg(QString::fromLocal8Bit(std::strerror(errno))))};
    if (S_ISLNK(seen.st_mode))
        return {path, Refused(path, QCoreApplication::translate("Startup", "is a link"))};
    if (!S_ISDIR(seen.st_mode))
        return {path, Refused(path, QCoreApplication::translate("Startup", "is not a folder"))};
    if (seen.st_uid != ::getuid())
        return {path,
                Refused(path, QCoreApplication::translate("Startup", "belongs to another user"))};
    if ((seen.st_mode & 07777) != kPrivate) {
        // Put right through the folder just checked, not through its name.
        const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat opened {};
        const bool same = fd >= 0 && ::fstat(fd, &opened) == 0 && opened.st_dev == seen.st_dev &&
                          opened.st_ino == seen.st_ino;
        const bool fixed = same && ::fchmod(fd, kPrivate) == 0;
        if (fd >= 0)
            ::close(fd);
        if (!fixed)
            return {path, Refused(path, QCoreApplication::translate(
                                            "Startup", "is open to other users and its "
                                                       "permissions cannot be changed"))};
    }
    return {path, {}};
}

} // namespace

RuntimeFolder UserRuntimeFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(runtime))
        return {QDir::cleanPath(runtime), {}};
    return PrivateFolder(QDir::tempPath() + QStringLiteral("/brivana-") +
                         QString::number(::getuid()));
}

SingleInstance::SingleInstance(const QString& executableName)
    : SingleInstance(executableName, UserRuntimeFolder()) {}

SingleInstance::SingleInstance(const QString& executableName, const RuntimeFolder& folder)
    : SingleInstance(executableName, folder.path) {
    unsafe_ = !folder.usable();
}

SingleInstance::SingleInstance(const QString& executableName, const QString& directory)
    : directory_(directory),
      lock_(std::make_unique<QLockFile>(directory + QLatin1Char('/') + executableName +
                                        QStringLiteral(".lock"))) {}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::acquire() {
    // Nothing is written to a runtime folder that is not the user's own.
    if (unsafe_) {
        cannotCreate_ = true;
        return false;
    }
    // A lock whose owner process is gone counts as stale and is taken over.
    const bool locked = lock_->tryLock(0);
    // Only "held by a live process" means another copy runs; a lock file
    // that cannot be made at all (no such folder, no right to write there, a
    // read-only file system) is a failure of its own.
    cannotCreate_ = !locked && lock_->error() != QLockFile::LockFailedError;
    return locked;
}

} // namespace brivana
