/*
 * Builds a QuoteSource from the site configuration's text fields, copying some keys as they are,
 * matching others against a few allowed words and parsing the rest. A value that cannot be used
 * leaves the QuoteSource default in place and is reported through the optional problems list. The
 * format is settled first, because the field locators, the number format and the intraday paths
 * all depend on it. HomePage and SourceKeyName are small values derived separately from the same
 * inputs.
 */
#include "app/quote_source_config.h"

#include <QRegularExpression>
#include <QUrl>

#include <initializer_list>
#include <type_traits>

namespace brivana {

namespace {

const QString kMissing = QStringLiteral("???");

bool Given(const QString& text) {
    return !text.trimmed().isEmpty() && text != kMissing;
}

} // namespace

QString HomePage(const SiteConfig& config) {
    // Only an empty HomePage falls back to ServiceAddress; one of spaces alone is returned as it
    // is.
    return config.HomePage.isEmpty() ? config.ServiceAddress : config.HomePage;
}

QString SourceKeyName(const QuoteSource& source) {
    // Two sources with the same name get the same key name, so they share one keyring entry.
    return QStringLiteral("source-key/") + source.name;
}

QuoteSource QuoteSourceFromConfig(const SiteConfig& config, QStringList* problems) {
    QuoteSource source;
    // With a null problems list nothing is reported, though defaults are still taken.
    const auto problem = [problems](const QString& key, const QString& value) {
        if (problems)
            problems->append(
                QStringLiteral("%1 \"%2\" is not understood; the default is used").arg(key, value));
    };

    // A key whose value is one of a few words (letter case ignored); empty
    // text or another word (named in the problems) keeps the default.
    const auto oneOf =
        [&problem](
            const char* key, const QString& text, auto& field,
            std::initializer_list<std::pair<const char*, std::decay_t<decltype(field)>>> words) {
            // The first word that matches wins, with letter case ignored, so "JSON" selects
            // AnswerFormat::Json.
            for (const auto& [word, value] : words) {
                if (text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0) {
                    field = value;
                    return;
                }
            }
            // Empty text keeps the default silently; only an unknown non-empty word is reported.
            if (!text.isEmpty())
                problem(QString::fromLatin1(key), text);
        };

    oneOf("Format", config.Format, source.format,
          {{"html", AnswerFormat::Html}, {"csv", AnswerFormat::Csv}, {"json", AnswerFormat::Json}});

    source.quoteAddress = config.QuoteAddress;
    source.quotePagePrefix = config.QuotePagePrefix;
    source.lookupAddress = config.LookupAddress;
    source.symbolColumn = config.SymbolColumn;
    source.userAgent = config.UserAgent;
    // JSON answers keep the default number format; NumberFormat is read only for HTML and CSV.
    if (source.format != AnswerFormat::Json)
        source.numbers = PortalNumberFormat(config.NumberFormat);

    const QString* const where[kQuoteFieldCount] = {&config.LastTrade, &config.TradeTime,
                                                    &config.Bid,       &config.Ask,
                                                    &config.Volume,    &config.PrevClose};
    const QString* const open[kQuoteFieldCount] = {&config.LastTradePf, &config.TradeTimePf,
                                                   &config.BidPf,       &config.AskPf,
                                                   &config.VolumePf,    &config.PrevClosePf};
    const QString* const close[kQuoteFieldCount] = {&config.LastTradeSf, &config.TradeTimeSf,
                                                    &config.BidSf,       &config.AskSf,
                                                    &config.VolumeSf,    &config.PrevCloseSf};
    // The three tables list the quote fields in the same order, so index i names the same field in
    // each. For CSV and JSON, a field that is not given keeps its default locator.
    for (int i = 0; i < kQuoteFieldCount; ++i) {
        FieldLocator& field = source.fields[i];
        if (source.format == AnswerFormat::Html) {
            // A page is searched for its label as the file has it, "???" too.
            field.where = *where[i];
            if (Given(*open[i]))
                field.open = *open[i];
            if (Given(*close[i]))
                field.close = *close[i];
        } else if (Given(*where[i])) {
            field.where = where[i]->trimmed();
        }
    }

    const QString timeFormat = config.TradeTimeFormat;
    // Empty text or "text" gives Text, and "unix" and "iso8601" name their formats; any other
    // text, such as "yyyy-MM-dd HH:mm", is kept as a Pattern.
    if (timeFormat.isEmpty() || timeFormat.compare(QLatin1String("text"), Qt::CaseInsensitive) == 0)
        source.timeFormat = TimeFormat::Text;
    else if (timeFormat.compare(QLatin1String("unix"), Qt::CaseInsensitive) == 0)
        source.timeFormat = TimeFormat::Unix;
    else if (timeFormat.compare(QLatin1String("iso8601"), Qt::CaseInsensitive) == 0)
        source.timeFormat = TimeFormat::Iso8601;
    else {
        source.timeFormat = TimeFormat::Pattern;
        source.timePattern = timeFormat;
    }

    if (!config.TimeZone.isEmpty()) {
        const QByteArray id = config.TimeZone.toUtf8();
        // An unknown zone id is not reported; its text is kept as zoneLocator instead.
        if (QTimeZone::isTimeZoneIdAvailable(id))
            source.zone = QTimeZone(id);
        else
            source.zoneLocator = config.TimeZone;
    }

    static const QRegularExpression separators(QStringLiteral("[\\s,]+"));
    // Rules are split on spaces or commas: "status:404, missing:price" gives a Status rule for 404
    // and a Missing rule for "price". A rule without a colon takes the whole text as its kind,
    // with nothing after it, so it is reported.
    for (const QString& rule : config.InvalidWhen.split(separators, Qt::SkipEmptyParts)) {
        const qsizetype colon = rule.indexOf(QLatin1Char(':'));
        const QString kind = rule.left(colon).toLower();
        const QString what = colon < 0 ? QString() : rule.mid(colon + 1);
        InvalidRule parsed;
        parsed.where = what;
        bool ok = !what.isEmpty();
        if (kind == QLatin1String("status")) {
            parsed.kind = InvalidRule::Kind::Status;
            parsed.status = what.toLong(&ok);
            // Only HTTP status codes from 100 to 599 are kept, so "status:700" is reported.
            ok = ok && parsed.status >= 100 && parsed.status <= 599;
        } else if (kind == QLatin1String("missing")) {
            parsed.kind = InvalidRule::Kind::Missing;
        } else if (kind == QLatin1String("zero")) {
            parsed.kind = InvalidRule::Kind::Zero;
        } else {
            ok = false;
        }
        if (ok)
            source.invalidWhen.push_back(parsed);
        else
            problem(QStringLiteral("InvalidWhen"), rule);
    }

    if (!config.MinInterval.isEmpty()) {
        bool ok = false;
        const int seconds = config.MinInterval.toInt(&ok);
        // From 0 to 86400 seconds (one day) is accepted; "-5" or "abc" is reported, and the
        // default interval stays.
        if (ok && seconds >= 0 && seconds <= 86400)
            source.minInterval = std::chrono::seconds(seconds);
        else
            problem(QStringLiteral("MinInterval"), config.MinInterval);
    }

    oneOf("Reachability", config.Reachability, source.reachabilityTest,
          {{"page", true}, {"none", false}});

    oneOf("Account", config.Account, source.account,
          {{"none", QuoteSource::Account::None},
           {"key", QuoteSource::Account::Key},
           {"service", QuoteSource::Account::Service}});
    source.signUpPage = config.SignUpPage;
    source.homePage = config.HomePage;
    source.limits = config.Limits;
    source.terms = config.Terms;
    source.checkSymbol = config.CheckSymbol;
    source.lookupResults = config.LookupResults;
    source.lookupSymbol = config.LookupSymbol;
    source.lookupName = config.LookupName;
    source.lookupMarket = config.LookupMarket;
    source.profileAddress = config.ProfileAddress;
    source.profileName = config.ProfileName;
    source.profileMarket = config.ProfileMarket;
    // The day's prices are read only from a JSON answer, and only with both
    // paths; a path without the other is named and left unused.
    const bool dayGiven = Given(config.IntradayTimes) && Given(config.IntradayPrices);
    if (dayGiven && source.format == AnswerFormat::Json) {
        source.intradayTimes = config.IntradayTimes;
        source.intradayPrices = config.IntradayPrices;
    } else {
        // Reached when a path is missing or the format is not JSON. With IntradayTimes set and
        // IntradayPrices empty, only IntradayTimes is reported.
        for (auto [key, value] : {std::pair{"IntradayTimes", &config.IntradayTimes},
                                  std::pair{"IntradayPrices", &config.IntradayPrices}}) {
            if (!value->isEmpty())
                problem(QString::fromLatin1(key), *value);
        }
    }
    for (const QString& pair : config.Suffixes.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype equals = pair.indexOf(QLatin1Char('='));
        // A pair without '=' or with '=' first, which would give an empty key, is reported.
        // Example: "L=.L;X" keeps ("L", ".L") and reports "X"; an empty value after '=' is kept.
        if (equals <= 0) {
            problem(QStringLiteral("Suffixes"), pair.trimmed());
            continue;
        }
        source.suffixes.emplace_back(pair.left(equals).trimmed(), pair.mid(equals + 1).trimmed());
    }

    source.name = config.SourceName;
    // Without a SourceName, the name is the host of quoteAddress, or of quotePagePrefix when
    // quoteAddress is empty. It stays empty when neither address has a host.
    if (source.name.isEmpty()) {
        const QString address =
            source.quoteAddress.isEmpty() ? source.quotePagePrefix : source.quoteAddress;
        source.name = QUrl(address).host();
    }
    return source;
}

} // namespace brivana
