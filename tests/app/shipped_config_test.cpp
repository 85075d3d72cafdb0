// The two KeyData.xml files of the project: the build's copy points at the
// demo portal, the installed one at the Brivana service. Both read the same
// quote page, so every keyword but the addresses must agree.
#include "app/site_config.h"

#include <gtest/gtest.h>

using namespace brivana;

namespace {

TEST(ShippedSiteConfig, TheInstalledCopyDiffersFromTheDemoOnlyInItsAddresses) {
    const SiteConfig demo = LoadSiteConfig(BRIVANA_SOURCE_DIR "/data/KeyData.xml");
    const SiteConfig installed = LoadSiteConfig(BRIVANA_SOURCE_DIR "/data/package/KeyData.xml");
    ASSERT_EQ(demo.SrchKeyWord, "QUOTEPORTAL");

    for (const auto& [key, field] : SiteConfig::keys()) {
        const QString name = QString::fromLatin1(key);
        if (name == "WebsiteName" || name == "URLPrefix") {
            EXPECT_TRUE((installed.*field).startsWith("https://quotes.brivana.com/")) << key;
            EXPECT_TRUE((demo.*field).startsWith("http://127.0.0.1:8765/")) << key;
        } else {
            EXPECT_EQ(installed.*field, demo.*field) << key;
        }
    }
    EXPECT_EQ(installed.ServiceAddress, SiteConfig::defaultServiceAddress());
    EXPECT_EQ(installed.QuotePagePrefix, SiteConfig::defaultQuotePagePrefix());
    EXPECT_EQ(demo.ServiceAddress, "http://127.0.0.1:8765");
}

} // namespace
