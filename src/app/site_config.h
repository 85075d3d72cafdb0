#pragma once
// The scraping keywords and addresses read from Data/KeyData.xml at start-up.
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

// Reads <appDir>/Data/KeyData.xml into a SiteConfig. A missing, empty or
// malformed file (or one whose root is not <Website>) leaves the 22 fields
// empty; a missing key reads "???". Never touches the network. Only a
// regular file of at most 4 MiB is read; anything else (a pipe, a device, a
// larger or unreadable file) also leaves the fields empty, and `problem`
// then receives a sentence for the user.
SiteConfig LoadSiteConfig(const QString& appDir, QString* problem = nullptr);

// The same, from the file's bytes.
SiteConfig ParseSiteConfig(const QByteArray& xml);

} // namespace brivana
