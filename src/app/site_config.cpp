/*
 * Turns a site configuration XML file into a SiteConfig. LoadSiteConfig reads the file through
 * ReadRegularFile with a 4 MiB ceiling, maps each read outcome to a reason, and hands good bytes
 * to ParseSiteConfig; any reason becomes the user's message through ConfigProblemText.
 * ParseSiteConfig fills the 22 scraping keys from keys(), then the optional host keys,
 * NumberFormat and the sourceKeys() fields. Each key table pairs an element name with a pointer to
 * the member it fills, so a new key needs a new field, a new row and a raised array size in both
 * the declaration and the definition.
 */
#include "app/site_config.h"

#include "platform/regular_file.h"
#include "platform/xml/xml_document.h"

#include <QCoreApplication>

namespace brivana {

namespace {

// Files larger than this are no configuration file of ours.
constexpr qint64 kMaxConfigBytes = 4 * 1024 * 1024;

// The value a required key gets when the document has no element of that name, so a missing key
// can be told from one that is present but empty.
const QString kMissing = QStringLiteral("???");

// Strips white space from both ends one character at a time; text of nothing but white space
// becomes empty, which the callers take as "not set".
QString Trimmed(QString text) {
    while (!text.isEmpty() && text.front().isSpace())
        text.remove(0, 1);
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    return text;
}

} // namespace

// %1 is filled with the path and %2 with the reason, in that order, through the multi-argument
// arg().
QString ConfigProblemText(const QString& path, const QString& why) {
    return QCoreApplication::translate("Startup",
                                       "The site configuration %1 was not used: %2. The quote "
                                       "banner stays disconnected until the file is mended.")
        .arg(path, why);
}

// Built once on first call and shared afterwards; the order of the rows is the order in which
// ParseSiteConfig reads the keys.
const std::array<std::pair<const char*, QString SiteConfig::*>, 22>& SiteConfig::keys() {
    static const std::array<std::pair<const char*, QString SiteConfig::*>, 22> k{{
        {"WebsiteName", &SiteConfig::WebsiteName},
        {"SrchKeyWord", &SiteConfig::SrchKeyWord},
        {"InvalidKeyWord", &SiteConfig::InvalidKeyWord},
        {"URLPrefix", &SiteConfig::URLPrefix},
        {"LastTrade", &SiteConfig::LastTrade},
        {"LastTradePf", &SiteConfig::LastTradePf},
        {"LastTradeSf", &SiteConfig::LastTradeSf},
        {"TradeTime", &SiteConfig::TradeTime},
        {"TradeTimePf", &SiteConfig::TradeTimePf},
        {"TradeTimeSf", &SiteConfig::TradeTimeSf},
        {"Bid", &SiteConfig::Bid},
        {"BidPf", &SiteConfig::BidPf},
        {"BidSf", &SiteConfig::BidSf},
        {"Ask", &SiteConfig::Ask},
        {"AskPf", &SiteConfig::AskPf},
        {"AskSf", &SiteConfig::AskSf},
        {"Volume", &SiteConfig::Volume},
        {"VolumePf", &SiteConfig::VolumePf},
        {"VolumeSf", &SiteConfig::VolumeSf},
        {"PrevClose", &SiteConfig::PrevClose},
        {"PrevClosePf", &SiteConfig::PrevClosePf},
        {"PrevCloseSf", &SiteConfig::PrevCloseSf},
    }};
    return k;
}

const std::array<std::pair<const char*, QString SiteConfig::*>, 27>& SiteConfig::sourceKeys() {
    static const std::array<std::pair<const char*, QString SiteConfig::*>, 27> k{{
        {"SourceName", &SiteConfig::SourceName},
        {"Format", &SiteConfig::Format},
        {"QuoteAddress", &SiteConfig::QuoteAddress},
        {"LookupAddress", &SiteConfig::LookupAddress},
        {"SymbolColumn", &SiteConfig::SymbolColumn},
        {"TradeTimeFormat", &SiteConfig::TradeTimeFormat},
        {"TimeZone", &SiteConfig::TimeZone},
        {"InvalidWhen", &SiteConfig::InvalidWhen},
        {"MinInterval", &SiteConfig::MinInterval},
        {"Reachability", &SiteConfig::Reachability},
        {"UserAgent", &SiteConfig::UserAgent},
        {"Account", &SiteConfig::Account},
        {"SignUpPage", &SiteConfig::SignUpPage},
        {"HomePage", &SiteConfig::HomePage},
        {"Limits", &SiteConfig::Limits},
        {"Terms", &SiteConfig::Terms},
        {"CheckSymbol", &SiteConfig::CheckSymbol},
        {"LookupResults", &SiteConfig::LookupResults},
        {"LookupSymbol", &SiteConfig::LookupSymbol},
        {"LookupName", &SiteConfig::LookupName},
        {"LookupMarket", &SiteConfig::LookupMarket},
        {"ProfileAddress", &SiteConfig::ProfileAddress},
        {"ProfileName", &SiteConfig::ProfileName},
        {"ProfileMarket", &SiteConfig::ProfileMarket},
        {"Suffixes", &SiteConfig::Suffixes},
        {"IntradayTimes", &SiteConfig::IntradayTimes},
        {"IntradayPrices", &SiteConfig::IntradayPrices},
    }};
    return k;
}

SiteConfig ParseSiteConfig(const QByteArray& xml, QString* problem) {
    SiteConfig config;
    // An empty file reads like a missing one, silently.
    auto doc = XmlDocument::Parse(xml, xml.isEmpty() ? nullptr : problem);
    // An unusable document, or one whose root is not <Website>, leaves every
    // field empty: the banner then shows its disconnected state.
    if (!doc || doc->rootName() != QLatin1String("Website"))
        return config;
    // Each required key is looked up anywhere below the root by its element name, and its text is
    // kept as it stands, untrimmed, unlike the optional keys below.
    for (const auto& [key, field] : SiteConfig::keys())
        config.*field = doc->descendantText(QString::fromLatin1(key)).value_or(kMissing);

    // The two host keys are optional; a blank one keeps the built-in default.
    if (auto service = doc->descendantText(QStringLiteral("ServiceAddress"))) {
        QString address = Trimmed(*service);
        // Trailing slashes are removed, any number of them: "host/api//" becomes "host/api".
        while (address.endsWith(QLatin1Char('/')))
            address.chop(1);
        // A value of only spaces or only slashes ends up empty and so keeps the built-in default.
        if (!address.isEmpty())
            config.ServiceAddress = address;
    }
    if (auto prefix = doc->descendantText(QStringLiteral("QuotePagePrefix"))) {
        const QString address = Trimmed(*prefix);
        if (!address.isEmpty())
            config.QuotePagePrefix = address;
    }
    // Unlike the host keys, a blank NumberFormat is stored as empty, which is also its default.
    if (auto format = doc->descendantText(QStringLiteral("NumberFormat")))
        config.NumberFormat = Trimmed(*format);
    // An absent element leaves its field empty; a present one is stored trimmed.
    for (const auto& [key, field] : SiteConfig::sourceKeys()) {
        if (auto text = doc->descendantText(QString::fromLatin1(key)))
            config.*field = Trimmed(*text);
    }
    return config;
}

SiteConfig LoadSiteConfig(const QString& path, QString* problem) {
    QByteArray xml;
    QString why;
    SiteConfig config;
    // Each outcome sets at most one reason; only a reason leads to a message below.
    switch (ReadRegularFile(path, kMaxConfigBytes, xml)) {
    case FileRead::Ok:
        // The local `why` goes to the parser; if the parser fills it, the same message path below
        // is taken.
        config = ParseSiteConfig(xml, &why);
        break;
    // No reason and no message: the configuration keeps its defaults, with the 22 fields empty and
    // the two hosts at their built-in values.
    case FileRead::Missing:
        break;
    case FileRead::NotRegular:
        why = QCoreApplication::translate("Startup", "it is not a regular file");
        break;
    case FileRead::TooLarge:
        // With the 4 MiB ceiling, the message reads "it is larger than 4 MiB".
        why = QCoreApplication::translate("Startup", "it is larger than %1 MiB")
                  .arg(kMaxConfigBytes / (1024 * 1024));
        break;
    case FileRead::Unreadable:
        why = QCoreApplication::translate("Startup", "it cannot be read");
        break;
    }
    // `problem` is written only when there is a reason, so a caller's earlier text is otherwise
    // left as it was.
    if (!why.isEmpty() && problem)
        *problem = ConfigProblemText(path, why);
    return config;
}

} // namespace brivana
