#pragma once
// The scraping keywords and addresses read from KeyData.xml at start-up.
#include <QString>
#include <array>

namespace brivana {

struct SiteConfig {
    QString WebsiteName, SrchKeyWord, InvalidKeyWord, URLPrefix;
    QString LastTrade, LastTradePf, LastTradeSf;
    QString TradeTime, TradeTimePf, TradeTimeSf;
    QString Bid, BidPf, BidSf;
    QString Ask, AskPf, AskSf;
    QString Volume, VolumePf, VolumeSf;
    QString PrevClose, PrevClosePf, PrevCloseSf;

    // Hosts of the product's web service and of the quote portal. Optional
    // keys of the same file; the defaults apply when a key is absent.
    QString ServiceAddress = defaultServiceAddress();
    QString QuotePagePrefix = defaultQuotePagePrefix();

    static QString defaultServiceAddress() { return QStringLiteral("https://www.brivana.com"); }
    static QString defaultQuotePagePrefix() {
        return QStringLiteral("https://quotes.brivana.com/q?s=");
    }

    // The 22 keys in the order they are read, with the field each fills.
    static const std::array<std::pair<const char*, QString SiteConfig::*>, 22>& keys();
};

// Reads the file at `path` (the user's KeyData.xml) into a SiteConfig. A missing, empty or
// malformed file (or one whose root is not <Website>) leaves the 22 fields
// empty; a missing key reads "???". Never touches the network.
SiteConfig LoadSiteConfig(const QString& path);

// The same, from the file's bytes.
SiteConfig ParseSiteConfig(const QByteArray& xml);

} // namespace brivana
