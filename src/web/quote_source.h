#pragma once
// A quote source as the site configuration describes it, and the reading of
// one of its answers: an HTML page read label by label, a CSV table or a
// JSON document, each field found by a locator of the configuration.
#include "web/numeric_text.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <array>
#include <chrono>
#include <optional>
#include <vector>

namespace brivana {

// The values of a quote, in the order they are read and shown.
enum class QuoteField { LastTrade, TradeTime, Bid, Ask, Volume, PrevClose };
inline constexpr int kQuoteFieldCount = 6;

enum class AnswerFormat { Html, Csv, Json };
enum class TimeFormat { Text, Unix, Iso8601, Pattern };

// Where a field stands in an answer: the label before it (html), a column's
// header name or "#n" counted from 1 (csv), a dotted path with numeric
// indexes (json). Several columns or paths joined by "+" give their values
// joined by a blank (a date column and a time column). Empty: the source
// does not give the field.
struct FieldLocator {
    QString where;
    QString open = QStringLiteral(">");
    QString close = QStringLiteral("<");
};

// When an answer means "no such symbol".
struct InvalidRule {
    enum class Kind { Status, Missing, Zero };
    Kind kind = Kind::Status;
    long status = 0; // Status
    // Missing, Zero: a field's key name (LastTrade, TradeTime, ...) or a
    // locator of the answer's format.
    QString where;
};

struct QuoteSource {
    // What the user needs before quotes come: nothing, a key of their own,
    // or a sign-in to the product's service (a file that does not say).
    enum class Account { None, Key, Service };

    QString name; // for messages and the choice of sources
    Account account = Account::Service;
    QString signUpPage, homePage, limits, terms;
    QString checkSymbol; // a symbol the source always knows
    AnswerFormat format = AnswerFormat::Html;
    // The quote address: a template with {SYMBOL} and {KEY}; when empty, the
    // page prefix followed by the symbol.
    QString quoteAddress;
    QString quotePagePrefix;
    QString lookupAddress; // template with {QUERY} and {KEY}; may be empty
    std::array<FieldLocator, kQuoteFieldCount> fields;
    QString symbolColumn; // csv: the row whose column this is matches the symbol
    TimeFormat timeFormat = TimeFormat::Text;
    QString timePattern; // TimeFormat::Pattern, in QDateTime's notation
    QTimeZone zone;      // the exchange's zone, when the file names one
    QString zoneLocator; // else where the answer names it (may be empty)
    std::vector<InvalidRule> invalidWhen;
    std::chrono::seconds minInterval{0};
    bool reachabilityTest = true; // else the quote's answer is the test
    QString userAgent;            // empty: the program's own
    // Reading a look-up answer (LookupAddress): the list of results, and in
    // each its symbol, name ("a|b": the first one given) and market.
    QString lookupResults, lookupSymbol, lookupName, lookupMarket;
    // One symbol's profile (ProfileAddress, {SYMBOL} and {KEY}): name, market.
    QString profileAddress, profileName, profileMarket;
    // The source's suffix for an exchange, where it differs from the usual one.
    std::vector<std::pair<QString, QString>> suffixes;
    // json: paths of the day's prices in the quote answer, two arrays of the
    // same length: the moments (Unix seconds) and the prices then. Both
    // empty: the source gives no day's prices.
    QString intradayTimes, intradayPrices;

    // How the source writes numbers ("." and "," for JSON, whose numbers are
    // shown in plain decimal form).
    PortalNumberFormat numbers;

    // True when an address of the source needs the user's key.
    bool needsKey() const;
    // The quote address of `symbol` (percent-encoded), with `key` put in.
    QString quoteUrl(const QString& symbol, const QString& key) const;
    // The look-up address of `query` (percent-encoded); empty without a template.
    QString lookupUrl(const QString& query, const QString& key) const;
    // The profile address of `symbol`; empty without a template.
    QString profileUrl(const QString& symbol, const QString& key) const;
    // The suffix of `exchange` on this source, if the file names one.
    std::optional<QString> suffixFor(const QString& exchange) const;
};

// `text` of an address with every occurrence of `key` replaced by "***", fit
// for a log or a message.
QString MaskKey(const QString& address, const QString& key);

// One point of the day's prices: the moment (Unix seconds) and the price
// then; no price where the source has none (a gap in the day's line).
struct DayPoint {
    qint64 time = 0;
    std::optional<double> price;
    bool operator==(const DayPoint&) const = default;
};

// What one answer of the source says.
struct QuoteReading {
    enum class Outcome {
        Values,           // the values below
        UnknownSymbol,    // the source does not know the symbol
        UnexpectedFormat, // not an answer of the configured shape
    };
    Outcome outcome = Outcome::Values;
    // The text of each field; no value where the source does not give it.
    std::array<std::optional<QString>, kQuoteFieldCount> values;
    // The trade time as a moment, when its format is not plain text and it
    // could be read; `zone` is the exchange's zone it is shown in.
    std::optional<QDateTime> tradeTime;
    QTimeZone zone;
    // The day's prices in the order of their moments, when the source names
    // both arrays and the answer has them, of the same length, with a
    // number for every moment; empty otherwise.
    std::vector<DayPoint> day;

    const std::optional<QString>& value(QuoteField f) const { return values[int(f)]; }
};

// Reads the answer (HTTP `status`, decoded `body`) to a quote request for
// `symbol`, received at `now`: a trade time given as a time of day alone is
// taken on the day `now` falls on at the exchange (and gives no trade moment
// when `now` is not valid). Never throws; any input gives some reading.
QuoteReading ReadQuote(const QuoteSource& source, const QString& symbol, long status,
                       const QString& body, const QDateTime& now);

// What a look-up or profile answer says of one symbol.
struct SymbolFacts {
    bool known = false;
    QString name, market;
};
// The result for `symbol` (letter case ignored) in a look-up answer; not
// known when the answer lists no such symbol or is not of the source's shape.
SymbolFacts ReadLookupAnswer(const QuoteSource& source, const QString& symbol, const QString& body);
// A profile answer: known when it gives a name.
SymbolFacts ReadProfileAnswer(const QuoteSource& source, const QString& body);

// The trade time as the banner shows it: the time of day in the exchange's
// zone with the zone's abbreviation ("16:00 EDT"), the short date before it
// when the trade was not on the exchange's today at `now`. For a plain-text
// time format, or a time that could not be read, the text as it came.
QString TradeTimeText(const QuoteReading& reading, const QDateTime& now);

// The text of a JSON number: its shortest plain decimal form ("52.31",
// "1234567", never an exponent).
QString PlainNumberText(double value);

} // namespace brivana
