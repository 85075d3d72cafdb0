// The quote sources a user can choose from: the shipped folder, the user's
// own folder that hides a shipped file of the same name, and the user's
// KeyData.xml when nothing (or nothing usable) was chosen.
#include "app/source_catalog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace brivana {
namespace {

void Write(const QString& path, const QString& keys) {
    QDir().mkpath(path.left(path.lastIndexOf('/')));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(("<Website>" + keys + "</Website>").toUtf8());
}

TEST(SourceCatalog, TheUsersFolderHidesShippedFilesAndTheOwnFileIsTheFallback) {
    QTemporaryDir dir;
    const AppPaths paths =
        AppPaths::Installed(dir.filePath("share"), dir.filePath("data"), dir.filePath("cache"));
    Write(paths.shipped + "/sources/zeta.xml",
          "<SourceName>Zeta</SourceName><Account>none</Account>");
    Write(paths.shipped + "/sources/alpha.xml", "<SourceName>Shipped</SourceName>");
    Write(paths.data + "/sources/alpha.xml", "<SourceName>Mine</SourceName><Account>key</Account>");
    Write(paths.shipped + "/sources/broken.xml", "<Website>"); // not well-formed: left out
    Write(paths.siteConfig(), "<SourceName>Own</SourceName>");

    const std::vector<SourceEntry> sources = ListSources(paths);
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_EQ(sources[0].source.name, "Mine"); // ordered by display name
    EXPECT_EQ(sources[0].id, "alpha");
    EXPECT_EQ(sources[0].source.account, QuoteSource::Account::Key);
    EXPECT_EQ(sources[1].source.name, "Zeta");

    EXPECT_EQ(LoadChosenSource(paths, "zeta").SourceName, "Zeta");
    EXPECT_EQ(LoadChosenSource(paths, "alpha").SourceName, "Mine");
    // Nothing chosen, a source that is gone, or a name that is no plain file
    // name: the user's own file.
    for (const char* choice : {"", "gone", "../data/KeyData", "/etc/passwd"})
        EXPECT_EQ(LoadChosenSource(paths, choice).SourceName, "Own") << choice;
}

} // namespace
} // namespace brivana
