#include "app/app_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <fcntl.h>

#include <pwd.h>
#include <unistd.h>

namespace brivana {

namespace {

QString HomeDir() {
    QString home = qEnvironmentVariable("HOME");
    if (home.isEmpty()) {
        if (const passwd* entry = getpwuid(getuid()))
            home = QString::fromLocal8Bit(entry->pw_dir);
    }
    return home;
}

// An XDG base directory: the variable when it holds an absolute path (a
// relative one is ignored), else its default below the home directory.
QString BaseDir(const char* variable, const QString& fallbackBelowHome) {
    const QString value = qEnvironmentVariable(variable);
    if (QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return QDir::cleanPath(HomeDir() + QLatin1Char('/') + fallbackBelowHome);
}

bool MakePrivateDir(const QString& path, QString& error) {
    if (QFileInfo(path).isDir())
        return true;
    // Parents the way mkdir -p makes them; the directory itself for the user only.
    if (QDir().mkpath(path) &&
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return true;
    error = QCoreApplication::translate("Startup", "Cannot create the folder %1.").arg(path);
    return false;
}

// Flushes the folder's entries, so that a file renamed into it survives a
// crash of the machine.
void SyncDir(const QString& dir) {
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool CopyIfMissing(const QString& from, const QString& to, QString& error) {
    if (QFileInfo::exists(to))
        return true;
    // The copy is written to a temporary file beside the target, flushed to
    // disk and only then renamed into place (QSaveFile): an interrupted first
    // start, or a crash of the machine right after it, leaves either no file
    // or the whole one, never a half-copied or empty database.
    QFile source(from);
    QSaveFile copy(to);
    const auto fail = [&](const QString& why) {
        error =
            QCoreApplication::translate("Startup", "Cannot copy %1 to %2: %3").arg(from, to, why);
        return false;
    };
    if (!source.open(QIODevice::ReadOnly))
        return fail(source.errorString());
    if (!copy.open(QIODevice::WriteOnly))
        return fail(copy.errorString());
    // Readable and writable by the user, whatever the shipped file's mode.
    copy.setPermissions(source.permissions() | QFile::ReadOwner | QFile::WriteOwner);
    while (!source.atEnd()) {
        const QByteArray block = source.read(1 << 16);
        if (block.isEmpty() && source.error() != QFileDevice::NoError)
            return fail(source.errorString());
        if (copy.write(block) != block.size())
            return fail(copy.errorString());
    }
    // commit() puts the bytes on disk before the name.
    if (!copy.commit())
        return fail(copy.errorString());
    SyncDir(QFileInfo(to).absolutePath());
    return true;
}

} // namespace

AppPaths AppPaths::Portable(const QString& appDir) {
    AppPaths paths;
    paths.shipped = appDir;
    paths.data = appDir + QStringLiteral("/Data");
    paths.cache = paths.data;
    return paths;
}

AppPaths AppPaths::Installed(const QString& shippedDir, const QString& dataHome,
                             const QString& cacheHome) {
    AppPaths paths;
    paths.shipped = shippedDir;
    paths.data = dataHome + QStringLiteral("/brivana");
    paths.cache = cacheHome + QStringLiteral("/brivana");
    paths.installed = true;
    return paths;
}

QStringList AppPaths::sourceDirs() const {
    QStringList dirs;
    if (installed)
        dirs << data + QStringLiteral("/sources");
    dirs << shipped + QStringLiteral("/sources");
    return dirs;
}

AppPaths AppPaths::ForExecutable(const QString& exeDir) {
    if (QFileInfo(exeDir + QStringLiteral("/Data")).isDir())
        return Portable(exeDir);
    return Installed(QDir::cleanPath(exeDir + QStringLiteral("/../share/brivana")),
                     BaseDir("XDG_DATA_HOME", QStringLiteral(".local/share")),
                     BaseDir("XDG_CACHE_HOME", QStringLiteral(".cache")));
}

bool PrepareUserFiles(const AppPaths& paths, QString& error) {
    if (!paths.installed)
        return true;
    if (!MakePrivateDir(paths.data, error) || !MakePrivateDir(paths.cache, error) ||
        !CopyIfMissing(paths.databaseTemplate(), paths.database(), error))
        return false;
    // Without a shipped configuration the program starts all the same and
    // shows its disconnected state, as with a missing file.
    if (QFileInfo::exists(paths.defaultSiteConfig()))
        return CopyIfMissing(paths.defaultSiteConfig(), paths.siteConfig(), error);
    return true;
}

} // namespace brivana
