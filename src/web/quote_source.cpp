#include "web/quote_source.h"

#include "web/portal_address.h"
#include "web/scanners.h"
#include "web/text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QLocale>
#include <QStringList>
#include <QUrl>
#include <charconv>
#include <cmath>

namespace brivana {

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

// A cell or value that stands for "no value".
bool IsNoValue(const QString& text) {
    const QString t = text.trimmed();
    return t.isEmpty() || t == QLatin1String("N/D") || t == QLatin1String("N/A") ||
           t == QLatin1String("-");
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

bool LooksLikeMarkup(const QString& body) {
    for (QChar c : body) {
        if (!c.isSpace() && c != QChar(0xFEFF))
            return c == QLatin1Char('<');
    }
    return false;
}

// ---- JSON -----------------------------------------------------------------

std::optional<QJsonValue> JsonAt(const QJsonValue& root, const QString& path) {
    QJsonValue at = root;
    for (const QString& step : path.split(QLatin1Char('.'))) {
        if (at.isArray()) {
            bool ok = false;
            const int index = step.toInt(&ok);
            const QJsonArray array = at.toArray();
            if (!ok || index < 0 || index >= array.size())
                return std::nullopt;
            at = array.at(index);
        } else if (at.isObject()) {
            const QJsonObject object = at.toObject();
            const auto found = object.constFind(step);
            if (found == object.constEnd())
                return std::nullopt;
            at = *found;
        } else {
            return std::nullopt;
        }
    }
    return at;
}

// The text of a scalar; no value for null, objects and arrays.
std::optional<QString> JsonText(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double:
        return PlainNumberText(value.toDouble());
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return std::nullopt;
    }
}

// ---- CSV ------------------------------------------------------------------

QChar DetectSeparator(const QString& header) {
    QChar best = QLatin1Char(',');
    qsizetype most = 0;
    for (QChar c : {QLatin1Char(','), QLatin1Char(';'), QLatin1Char('\t'), QLatin1Char('|')}) {
        const qsizetype n = header.count(c);
        if (n > most) {
            most = n;
            best = c;
        }
    }
    return best;
}

// The records of a CSV text: fields split at `sep` outside quotes, "" as a
// quote inside quotes, line ends inside quotes kept; blank lines skipped.
std::vector<QStringList> CsvRecords(const QString& text, QChar sep) {
    std::vector<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;
    bool any = false;
    const auto endRecord = [&] {
        record << field;
        if (any || record.size() > 1 || !record.front().trimmed().isEmpty())
            records.push_back(record);
        record.clear();
        field.clear();
        any = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"') && field.trimmed().isEmpty()) {
            field.clear();
            quoted = true;
            any = true;
        } else if (c == sep) {
            record << field;
            field.clear();
            any = true;
        } else if (c == QLatin1Char('\n')) {
            endRecord();
        } else if (c != QLatin1Char('\r')) {
            field += c;
        }
    }
    if (!field.isEmpty() || !record.isEmpty() || any)
        endRecord();
    return records;
}

// The 0-based column of `where`: "#n" counts from 1, else a header name
// (ends trimmed, letter case ignored). -1 when there is none.
int CsvColumn(const QStringList& header, const QString& where) {
    if (where.startsWith(QLatin1Char('#'))) {
        bool ok = false;
        const int n = where.mid(1).toInt(&ok);
        return ok && n >= 1 ? n - 1 : -1;
    }
    for (int i = 0; i < header.size(); ++i) {
        if (header[i].trimmed().compare(where, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// ---- Reading one answer ---------------------------------------------------

// Looks values up in an answer of the source's format.
class Answer {
  public:
    Answer(const QuoteSource& source, const QString& symbol, const QString& body)
        : source_(source), body_(body) {
        switch (source.format) {
        case AnswerFormat::Html:
            usable_ = true;
            break;
        case AnswerFormat::Json: {
            if (LooksLikeMarkup(body))
                break;
            QJsonParseError error{};
            const QJsonDocument doc = QJsonDocument::fromJson(body.toUtf8(), &error);
            if (error.error != QJsonParseError::NoError || doc.isNull())
                break;
            json_ = doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
            usable_ = true;
            break;
        }
        case AnswerFormat::Csv:
            if (LooksLikeMarkup(body))
                break;
            readCsv(symbol);
            break;
        }
    }

    bool usable() const { return usable_; }
    bool rowFound() const { return rowFound_; }
    // The row's cells after the symbol are all "no value" (the CSV way of
    // saying the symbol is unknown).
    bool rowEmpty() const { return rowEmpty_; }

    // The value at a JSON path; none in another format or when missing.
    std::optional<QJsonValue> json(const QString& path) const {
        if (source_.format != AnswerFormat::Json || !usable_)
            return std::nullopt;
        return JsonAt(json_, path);
    }

    // The text at one locator ("+" joins several); no value when missing.
    std::optional<QString> at(const FieldLocator& locator) const {
        if (locator.where.isEmpty())
            return std::nullopt;
        if (source_.format == AnswerFormat::Html)
            return ExtractAfter(body_, locator.where, locator.open, locator.close);
        QStringList parts;
        for (const QString& one : locator.where.split(QLatin1Char('+'))) {
            const auto text = single(one.trimmed());
            if (!text)
                return std::nullopt;
            parts << *text;
        }
        return parts.join(QLatin1Char(' '));
    }

  private:
    std::optional<QString> single(const QString& where) const {
        if (source_.format == AnswerFormat::Json) {
            const auto value = JsonAt(json_, where);
            return value ? JsonText(*value) : std::nullopt;
        }
        const int column = CsvColumn(header_, where);
        if (column < 0 || column >= row_.size() || IsNoValue(row_[column]))
            return std::nullopt;
        return row_[column].trimmed();
    }

    void readCsv(const QString& symbol) {
        const qsizetype lineEnd = body_.indexOf(QLatin1Char('\n'));
        const QChar sep = DetectSeparator(body_.left(lineEnd < 0 ? body_.size() : lineEnd));
        const std::vector<QStringList> records = CsvRecords(body_, sep);
        if (records.size() < 2)
            return;
        header_ = records.front();
        usable_ = true;
        int symbolColumn = -1;
        if (!source_.symbolColumn.isEmpty()) {
            symbolColumn = CsvColumn(header_, source_.symbolColumn);
            if (symbolColumn < 0) {
                usable_ = false; // the table is not the one described
                return;
            }
        }
        for (std::size_t r = 1; r < records.size(); ++r) {
            const QStringList& record = records[r];
            if (symbolColumn >= 0 &&
                (symbolColumn >= record.size() ||
                 record[symbolColumn].trimmed().compare(symbol, Qt::CaseInsensitive) != 0))
                continue;
            row_ = record;
            rowFound_ = true;
            break;
        }
        if (!rowFound_)
            return;
        rowEmpty_ = true;
        for (int i = 0; i < row_.size(); ++i) {
            if (i != symbolColumn && !IsNoValue(row_[i]))
                rowEmpty_ = false;
        }
        if (symbolColumn < 0) // without a symbol column every column counts
            rowEmpty_ = rowEmpty_ && row_.size() > 1;
    }

    const QuoteSource& source_;
    const QString& body_;
    bool usable_ = false;
    QJsonValue json_;
    QStringList header_, row_;
    bool rowFound_ = false;
    bool rowEmpty_ = false;
};

std::optional<QDateTime> ReadTime(const QuoteSource& source, const QString& text,
                                  const QTimeZone& zone) {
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
            // A time of day alone: today in the exchange's zone.
            const QTimeZone here = zone.isValid() ? zone : QTimeZone::systemTimeZone();
            when = QDateTime(QDateTime::currentDateTimeUtc().toTimeZone(here).date(), when.time());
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

namespace {

std::optional<QJsonValue> JsonDocumentOf(const QString& body) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || doc.isNull())
        return std::nullopt;
    return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
}

// The first of "a|b|c" that `value` gives as non-empty text.
QString FirstGiven(const QJsonValue& value, const QString& paths) {
    for (const QString& path : paths.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        const auto at = JsonAt(value, path.trimmed());
        if (const auto text = at ? JsonText(*at) : std::nullopt; text && !text->trimmed().isEmpty())
            return text->trimmed();
    }
    return QString();
}

} // namespace

SymbolFacts ReadLookupAnswer(const QuoteSource& source, const QString& symbol,
                             const QString& body) {
    SymbolFacts facts;
    const auto doc = JsonDocumentOf(body);
    if (!doc || source.lookupSymbol.isEmpty())
        return facts;
    const auto results = source.lookupResults.isEmpty() ? doc : JsonAt(*doc, source.lookupResults);
    if (!results || !results->isArray())
        return facts;
    for (const QJsonValue result : results->toArray()) {
        if (FirstGiven(result, source.lookupSymbol).compare(symbol, Qt::CaseInsensitive) != 0)
            continue;
        facts.known = true;
        facts.name = FirstGiven(result, source.lookupName);
        facts.market = FirstGiven(result, source.lookupMarket);
        break;
    }
    return facts;
}

SymbolFacts ReadProfileAnswer(const QuoteSource& source, const QString& body) {
    SymbolFacts facts;
    const auto doc = JsonDocumentOf(body);
    if (!doc)
        return facts;
    facts.name = FirstGiven(*doc, source.profileName);
    facts.market = FirstGiven(*doc, source.profileMarket);
    facts.known = !facts.name.isEmpty();
    return facts;
}

QString MaskKey(const QString& address, const QString& key) {
    if (key.isEmpty())
        return address;
    QString masked = address;
    masked.replace(Encoded(key), QStringLiteral("***"));
    masked.replace(key, QStringLiteral("***"));
    return masked;
}

QString PlainNumberText(double value) {
    if (!std::isfinite(value))
        return QString();
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (result.ec != std::errc())
        return QString();
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

QuoteReading ReadQuote(const QuoteSource& source, const QString& symbol, long status,
                       const QString& body) {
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
        reading.tradeTime = ReadTime(source, *time, reading.zone);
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
