#pragma once
// Where the program's files are. Decided once at start-up from the directory
// of the executable and kept in AppState; every path the program opens is
// derived from it.
//
// Portable layout, whenever the executable's directory holds Data/: every
// file lies below that directory, as the build lays it out.
// Installed layout otherwise (the program in <prefix>/bin): the shipped files
// are read from <prefix>/share/brivana and never written; each user's
// database and site configuration live under $XDG_DATA_HOME/brivana, copied
// there from the shipped ones at first start, and the downloaded
// advertisement under $XDG_CACHE_HOME/brivana.
#include <QString>
#include <QStringList>

namespace brivana {

struct AppPaths {
    QString shipped; // read-only files: Alert/, Skins/ (and the templates when installed)
    QString data;    // the user's database and site configuration
    QString cache;   // the downloaded advertisement
    bool installed = false;

    static AppPaths Portable(const QString& appDir);
    static AppPaths Installed(const QString& shippedDir, const QString& dataHome,
                              const QString& cacheHome);
    // The layout the executable in `exeDir` runs in, with the XDG base
    // directories read from the environment (their defaults below HOME).
    static AppPaths ForExecutable(const QString& exeDir);

    QString database() const { return data + QStringLiteral("/Brivana.mdb"); }
    QString siteConfig() const { return data + QStringLiteral("/KeyData.xml"); }
    QString advert() const { return cache + QStringLiteral("/Adv.swf"); }
    QString alert(const QString& file) const { return shipped + QStringLiteral("/Alert/") + file; }
    QString skin() const { return shipped + QStringLiteral("/Skins/V-Avaded.skn"); }
    // What an installed layout's first start copies to database() and siteConfig().
    QString databaseTemplate() const { return shipped + QStringLiteral("/Brivana.mdb"); }
    QString defaultSiteConfig() const { return shipped + QStringLiteral("/KeyData.xml"); }
    // Folders of quote source files, the one that wins first: the user's own
    // (installed layout), then the shipped one.
    QStringList sourceDirs() const;
};

// Makes the user's files of an installed layout: the data and cache
// directories (private to the user), the database copied from the template
// and the site configuration copied from the shipped one. Files that already
// exist are kept as they are. Nothing to do for a portable layout.
// Returns false with a message for the user when something cannot be made.
bool PrepareUserFiles(const AppPaths& paths, QString& error);

} // namespace brivana
