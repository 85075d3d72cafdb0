// A quote source's addresses, with the symbol and the key put in, and the
// reading of its answer to a quote request: the rules that say a symbol is
// unknown, the fields, the trade time and the day's prices; the trade time
// as the banner shows it.
#include "web/quote_source.h"

#include "web/portal_address.h"
#include "web/source_answer.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QLocale>
#include <QUrl>
#include <cmath>

namespace brivana {

using answer::Answer;
using answer::IsNoValue;

namespace {

const QString kSymbolSlot = QStringLiteral("{SYMBOL}");
const QString kKeySlot = QStringLiteral("{KEY}");
const QString kQuerySlot = QStringLiteral("{QUERY}");

QString Encoded(const QString& text) {
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString FillTemplate(QString address, const QString& slot, const QString& value,
                     const QString& key) {
    address.replace(slot, Encoded(value));
    address.replace(kKeySlot, Encoded(key));
    return address;
}

// The field of a key name ("LastTrade", ...), if it is one.
std::optional<QuoteField> FieldNamed(const QString& name) {
    static const char* const kNames[kQuoteFieldCount] = {"LastTrade", "TradeTime", "Bid",
                                                         "Ask",       "Volume",    "PrevClose"};
    for (int i = 0; i < kQuoteFieldCount; ++i) {
        if (name == QLatin1String(kNames[i]))
            return QuoteField(i);
    }
    return std::nullopt;
}

// "0", "0.00", "0,0", "-0": a number whose every digit is 0.
bool IsZeroText(const QString& text) {
    bool digit = false;
    for (QChar c : text.trimmed()) {
        if (c == QLatin1Char('0'))
            digit = true;
        else if (c != QLatin1Char('.') && c != QLatin1Char(',') && c != QLatin1Char('+') &&
                 c != QLatin1Char('-'))
            return false;
    }
    return digit;
}

std::optional<QDateTime> ReadTime(const QuoteSource& source, const QString& text,
                                  const QTimeZone& zone, const QDateTime& now) {
    const QString t = text.trimmed();
    switch (source.timeFormat) {
    case TimeFormat::Text:
        return std::nullopt;
    case TimeFormat::Unix: {
        bool ok = false;
        const double seconds = t.toDouble(&ok);
        if (!ok || !std::isfinite(seconds) || seconds <= 0 || seconds > 32503680000.0)
            return std::nullopt;
        return QDateTime::fromSecsSinceEpoch(qint64(seconds), QTimeZone::utc());
    }
    case TimeFormat::Iso8601: {
        QDateTime when = QDateTime::fromString(t, Qt::ISODateWithMs);
        if (!when.isValid())
            return std::nullopt;
        // A time without an offset is the exchange's own time of day.
        if (when.timeSpec() == Qt::LocalTime && zone.isValid())
            when = QDateTime(when.date(), when.time(), zone);
        return when;
    }
    case TimeFormat::Pattern: {
        QDateTime when = QDateTime::fromString(t, source.timePattern);
        if (!when.isValid())
            return std::nullopt;
        if (!source.timePattern.contains(QLatin1String("yy"))) {
            // A time of day alone: on the day `now` falls on in the exchange's zone.
            if (!now.isValid())
                return std::nullopt;
            const QTimeZone here = zone.isValid() ? zone : QTimeZone::systemTimeZone();
            when = QDateTime(now.toTimeZone(here).date(), when.time());
        }
        if (zone.isValid())
            when = QDateTime(when.date(), when.time(), zone);
        return when;
    }
    }
    return std::nullopt;
}

// The day's prices of a JSON answer: two arrays of the same length, a
// number of seconds for every moment, the moments in order. A price that is
// null (or no positive number) is a gap. Any other shape gives no points.
std::vector<DayPoint> ReadDay(const QuoteSource& source, const Answer& answer) {
    if (source.intradayTimes.isEmpty() || source.intradayPrices.isEmpty())
        return {};
    const auto times = answer.json(source.intradayTimes);
    const auto prices = answer.json(source.intradayPrices);
    if (!times || !prices || !times->isArray() || !prices->isArray())
        return {};
    const QJsonArray moments = times->toArray();
    const QJsonArray values = prices->toArray();
    if (moments.size() != values.size())
        return {};
    std::vector<DayPoint> day;
    day.reserve(std::size_t(moments.size()));
    for (qsizetype i = 0; i < moments.size(); ++i) {
        const QJsonValue moment = moments.at(i);
        const double seconds = moment.toDouble(-1);
        if (!moment.isDouble() || !std::isfinite(seconds) || seconds < 0 ||
            seconds > 32503680000.0 || (!day.empty() && qint64(seconds) < day.back().time))
            return {};
        DayPoint point{qint64(seconds), std::nullopt};
        const QJsonValue price = values.at(i);
        if (price.isDouble() && std::isfinite(price.toDouble()) && price.toDouble() > 0)
            point.price = price.toDouble();
        day.push_back(point);
    }
    return day;
}

bool RuleHolds(const InvalidRule& rule, const Answer& answer, const QuoteSource& source,
               long status) {
    if (rule.kind == InvalidRule::Kind::Status)
        return status == rule.status;
    if (!answer.usable())
        return false;
    FieldLocator locator;
    if (const auto field = FieldNamed(rule.where))
        locator = source.fields[int(*field)];
    else
        locator.where = rule.where;
    const auto text = answer.at(locator);
    if (rule.kind == InvalidRule::Kind::Missing)
        return !text || IsNoValue(*text);
    return text && IsZeroText(*text);
}

} // namespace

bool QuoteSource::needsKey() const {
    return quoteAddress.contains(kKeySlot) || lookupAddress.contains(kKeySlot);
}

QString QuoteSource::quoteUrl(const QString& symbol, const QString& key) const {
    if (quoteAddress.isEmpty())
        return PortalAddress(quotePagePrefix, symbol);
    return FillTemplate(quoteAddress, kSymbolSlot, symbol, key);
}

QString QuoteSource::lookupUrl(const QString& query, const QString& key) const {
    if (lookupAddress.isEmpty())
        return QString();
    return FillTemplate(lookupAddress, kQuerySlot, query, key);
}

QString QuoteSource::profileUrl(const QString& symbol, const QString& key) const {
    if (profileAddress.isEmpty())
        return QString();
    return FillTemplate(profileAddress, kSymbolSlot, symbol, key);
}

std::optional<QString> QuoteSource::suffixFor(const QString& exchange) const {
    for (const auto& [name, suffix] : suffixes) {
        if (name.compare(exchange, Qt::CaseInsensitive) == 0)
            return suffix;
    }
    return std::nullopt;
}

QString MaskKey(const QString& address, const QString& key) {
    if (key.isEmpty())
        return address;
    QString masked = address;
    masked.replace(Encoded(key), QStringLiteral("***"));
    masked.replace(key, QStringLiteral("***"));
    return masked;
}

QuoteReading ReadQuote(const QuoteSource& source, const QString& symbol, long status,
                       const QString& body, const QDateTime& now) {
    QuoteReading reading;
    const Answer answer(source, symbol, body);

    for (const InvalidRule& rule : source.invalidWhen) {
        if (RuleHolds(rule, answer, source, status)) {
            reading.outcome = QuoteReading::Outcome::UnknownSymbol;
            return reading;
        }
    }
    if (!answer.usable()) {
        reading.outcome = QuoteReading::Outcome::UnexpectedFormat;
        return reading;
    }
    if (source.format == AnswerFormat::Csv && (!answer.rowFound() || answer.rowEmpty())) {
        reading.outcome = QuoteReading::Outcome::UnknownSymbol;
        return reading;
    }

    for (int i = 0; i < kQuoteFieldCount; ++i)
        reading.values[i] = answer.at(source.fields[i]);

    if (source.format == AnswerFormat::Html) {
        // A page reads as it always has: a missing label is an empty value.
        for (auto& value : reading.values)
            value = value.value_or(QString());
    } else {
        // A quote without a usable last trade is no quote of this source.
        const auto& last = reading.values[int(QuoteField::LastTrade)];
        const auto number = last ? source.numbers.value(*last) : std::nullopt;
        if (!number || *number == 0) {
            reading = QuoteReading{};
            reading.outcome = QuoteReading::Outcome::UnexpectedFormat;
            return reading;
        }
    }

    // The exchange's zone: named by the file, else by the answer.
    reading.zone = source.zone;
    if (!reading.zone.isValid() && !source.zoneLocator.isEmpty()) {
        FieldLocator locator;
        locator.where = source.zoneLocator;
        if (const auto name = answer.at(locator))
            reading.zone = QTimeZone(name->trimmed().toUtf8());
    }
    if (const auto& time = reading.values[int(QuoteField::TradeTime)])
        reading.tradeTime = ReadTime(source, *time, reading.zone, now);
    reading.day = ReadDay(source, answer);
    return reading;
}

QString TradeTimeText(const QuoteReading& reading, const QDateTime& now) {
    const auto& text = reading.value(QuoteField::TradeTime);
    if (!reading.tradeTime)
        return text.value_or(QString());
    const QTimeZone zone = reading.zone.isValid() ? reading.zone : QTimeZone::systemTimeZone();
    const QDateTime there = reading.tradeTime->toTimeZone(zone);
    QString shown = there.toString(QStringLiteral("HH:mm"));
    const QString abbreviation = zone.abbreviation(there);
    if (!abbreviation.isEmpty())
        shown += QLatin1Char(' ') + abbreviation;
    if (there.date() != now.toTimeZone(zone).date())
        shown = QLocale().toString(there.date(), QLocale::ShortFormat) + QLatin1Char(' ') + shown;
    return shown;
}

} // namespace brivana
