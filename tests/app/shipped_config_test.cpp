// The site configurations the project ships: the build's KeyData.xml points
// at the demo portal, the source files at the real services, and the
// examples (which the tests run against the demo portal) read the same
// answers as the source files of their shape.
#include "app/quote_source_config.h"
#include "app/site_config.h"

#include <gtest/gtest.h>

using namespace brivana;

namespace {

// Reads a file under the source tree's data folder and fails the test on any problem the loader
// reports; a file under sources/ must also carry a SourceName, while KeyData.xml and the examples
// may leave it empty.
SiteConfig Load(const char* relative) {
    QString problem;
    const SiteConfig config =
        LoadSiteConfig(QStringLiteral(BRIVANA_SOURCE_DIR "/data/") + relative, &problem);
    EXPECT_TRUE(problem.isEmpty()) << relative << ": " << problem.toStdString();
    EXPECT_FALSE(config.SourceName.isEmpty() && QString(relative).startsWith("sources/"))
        << relative;
    return config;
}

TEST(ShippedSiteConfig, TheServiceSourceDiffersFromTheDemoOnlyInItsAddresses) {
    const SiteConfig demo = Load("KeyData.xml");
    const SiteConfig service = Load("sources/service.xml");
    ASSERT_EQ(demo.SrchKeyWord, "QUOTEPORTAL");

    // SiteConfig::keys() pairs each key name with a pointer to its QString member, so
    // `service.*field` and `demo.*field` read the same key from both files; only WebsiteName and
    // URLPrefix may differ, by their host prefix, and every other key must match text for text.
    for (const auto& [key, field] : SiteConfig::keys()) {
        const QString name = QString::fromLatin1(key);
        if (name == "WebsiteName" || name == "URLPrefix") {
            EXPECT_TRUE((service.*field).startsWith("https://quotes.brivana.com/")) << key;
            EXPECT_TRUE((demo.*field).startsWith("http://127.0.0.1:8765/")) << key;
        } else {
            EXPECT_EQ(service.*field, demo.*field) << key;
        }
    }
    // The service file's host keys equal the built-in defaults while the demo's points at the
    // local portal, yet QuoteSourceFromConfig gives both the Service account, so the address alone
    // does not change how the account is chosen.
    EXPECT_EQ(service.ServiceAddress, SiteConfig::defaultServiceAddress());
    EXPECT_EQ(service.QuotePagePrefix, SiteConfig::defaultQuotePagePrefix());
    EXPECT_EQ(demo.ServiceAddress, "http://127.0.0.1:8765");
    EXPECT_EQ(QuoteSourceFromConfig(service).account, QuoteSource::Account::Service);
    EXPECT_EQ(QuoteSourceFromConfig(demo).account, QuoteSource::Account::Service);
}

TEST(ShippedSiteConfig, ExamplesReadTheAnswersTheShippedSourcesRead) {
    struct Pair {
        const char* example;
        const char* shipped;
        QuoteSource::Account account;
    };
    // Each pair couples an example with the shipped source of the same shape and the account the
    // shipped one must give: the chart source needs none, the keyed one a key.
    for (const Pair& p :
         {Pair{"examples/chart-json.xml", "sources/chart-json.xml", QuoteSource::Account::None},
          Pair{"examples/keyed-json.xml", "sources/finnhub.xml", QuoteSource::Account::Key}}) {
        SCOPED_TRACE(p.shipped);
        QStringList problems;
        const QuoteSource shipped = QuoteSourceFromConfig(Load(p.shipped), &problems);
        EXPECT_TRUE(problems.isEmpty()) << problems.join("; ").toStdString();
        // QuoteSourceFromConfig's problem list is checked only for the shipped file; the example
        // is still checked by Load for problems in reading the file.
        const QuoteSource example = QuoteSourceFromConfig(Load(p.example));
        EXPECT_EQ(shipped.account, p.account);
        EXPECT_EQ(shipped.format, example.format);
        // Fields are compared by `where` alone, for every index from 0 to kQuoteFieldCount - 1,
        // and invalidWhen below only by its size.
        for (int i = 0; i < kQuoteFieldCount; ++i)
            EXPECT_EQ(shipped.fields[i].where, example.fields[i].where) << i;
        EXPECT_EQ(shipped.timeFormat, example.timeFormat);
        EXPECT_EQ(shipped.zoneLocator, example.zoneLocator);
        EXPECT_EQ(shipped.invalidWhen.size(), example.invalidWhen.size());
        EXPECT_EQ(shipped.lookupResults, example.lookupResults);
        EXPECT_EQ(shipped.lookupSymbol, example.lookupSymbol);
        EXPECT_EQ(shipped.lookupName, example.lookupName);
        EXPECT_EQ(shipped.lookupMarket, example.lookupMarket);
        EXPECT_EQ(shipped.profileName, example.profileName);
        EXPECT_EQ(shipped.profileMarket, example.profileMarket);
        EXPECT_EQ(shipped.intradayTimes, example.intradayTimes);
        EXPECT_EQ(shipped.intradayPrices, example.intradayPrices);
        // The chart source's answer carries the day's prices in five-minute bars.
        if (p.account == QuoteSource::Account::None) {
            EXPECT_FALSE(shipped.intradayPrices.isEmpty());
            EXPECT_TRUE(shipped.quoteAddress.endsWith("?range=1d&interval=5m"));
            EXPECT_TRUE(example.quoteAddress.endsWith("?range=1d&interval=5m"));
        }
        // These checks apply to both pairs: a shipped source never turns on reachabilityTest and
        // its quote address uses https and never the loopback host.
        EXPECT_FALSE(shipped.reachabilityTest);
        EXPECT_TRUE(shipped.quoteAddress.startsWith("https://"));
        EXPECT_FALSE(shipped.quoteAddress.contains("127.0.0.1"));
    }
}

} // namespace
