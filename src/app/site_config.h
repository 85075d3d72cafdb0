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

    // How the portal writes its numbers: a locale name such as "de_DE".
    // Optional; empty means "." as the decimal mark and "," between thousands.
    QString NumberFormat;

    // How the quote source answers and how it is asked. Optional keys, kept
    // as the file has them (ends trimmed); empty means the behaviour of a
    // file without them: an HTML page read label by label, asked for at
    // QuotePagePrefix + symbol after the reachability test, no pacing.
    QString SourceName;      // the name messages give the source
    QString Format;          // "html", "csv" or "json"
    QString QuoteAddress;    // template with {SYMBOL} and {KEY}
    QString LookupAddress;   // template with {QUERY} and {KEY}
    QString SymbolColumn;    // csv: the column whose value is the symbol
    QString TradeTimeFormat; // "text", "unix", "iso8601" or a date/time pattern
    QString TimeZone;        // a zone name, or where the answer holds one
    QString InvalidWhen;     // "status:404", "missing:<field>", "zero:<field>"
    QString MinInterval;     // seconds between two requests to the source
    QString Reachability;    // "page" or "none"
    QString UserAgent;       // the agent name the requests carry
    // What a user needs to know to choose the source, and how its look-up
    // answers are read (a source file's keys).
    QString Account;        // "none", "key" or "service" (sign-in first)
    QString SignUpPage;     // where a key or an account is had
    QString HomePage;       // the source's site
    QString Limits;         // its request limits, in words
    QString Terms;          // a one-line note on its terms
    QString CheckSymbol;    // a symbol the source always knows (the key check)
    QString LookupResults;  // path of the list of look-up results
    QString LookupSymbol;   // in a result: its symbol
    QString LookupName;     // in a result: the company name ("a|b": the first given)
    QString LookupMarket;   // in a result: the market
    QString ProfileAddress; // template with {SYMBOL} and {KEY}: one symbol's profile
    QString ProfileName;    // in the profile: the company name
    QString ProfileMarket;  // in the profile: the market
    QString Suffixes;       // "Exchange=.X; Other=.Y": the source's symbol suffixes
    // json: paths of two arrays of the quote answer, the day's moments (Unix
    // seconds) and its prices then (null: no price), drawn as the day's line.
    QString IntradayTimes;
    QString IntradayPrices;

    bool operator==(const SiteConfig&) const = default;

    static QString defaultServiceAddress() { return QStringLiteral("https://www.brivana.com"); }
    static QString defaultQuotePagePrefix() {
        return QStringLiteral("https://quotes.brivana.com/q?s=");
    }

    // The 22 keys in the order they are read, with the field each fills.
    static const std::array<std::pair<const char*, QString SiteConfig::*>, 22>& keys();
    // The optional keys that describe the source, each with its field.
    static const std::array<std::pair<const char*, QString SiteConfig::*>, 27>& sourceKeys();
};

// Reads the file at `path` (the user's KeyData.xml) into a SiteConfig. A
// missing, empty or unusable file (or one whose root is not <Website>) leaves
// the 22 fields empty; a missing key reads "???". Never touches the network.
// Only a regular file of at most 4 MiB is read. A file that is there but
// cannot be read whole and safely (a pipe, a device, a larger or unreadable
// file, not well-formed, an external entity, entities that expand too far)
// sets `problem` to a message for the user that names the file.
SiteConfig LoadSiteConfig(const QString& path, QString* problem = nullptr);

// The same, from the file's bytes; `problem` says why a non-empty document
// was not used.
SiteConfig ParseSiteConfig(const QByteArray& xml, QString* problem = nullptr);

// The message that tells the user why the file at `path` was not used.
QString ConfigProblemText(const QString& path, const QString& why);

} // namespace brivana
