#include "app/app_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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
    error = QStringLiteral("Cannot create the folder %1.").arg(path);
    return false;
}

bool CopyIfMissing(const QString& from, const QString& to, QString& error) {
    if (QFileInfo::exists(to))
        return true;
    // QFile::copy writes a temporary file beside the target and renames it:
    // an interrupted first start leaves no half-copied file behind.
    QFile source(from);
    if (!source.copy(to)) {
        error = QStringLiteral("Cannot copy %1 to %2: %3").arg(from, to, source.errorString());
        return false;
    }
    // The copy keeps the shipped file's mode; the user must be able to write it.
    QFile::setPermissions(to, QFile::permissions(to) | QFile::ReadOwner | QFile::WriteOwner);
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
