// A quote source's JSON answers: values found by path and their text
// (json_answer.h), the text of a JSON number, and the answers of a look-up
// and of a profile.
#include "web/json_answer.h"

#include "web/quote_source.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <charconv>
#include <cmath>

namespace brivana {

namespace json {

// Walks the path one dot-separated step at a time. Inside an array the step must be an index
// within range; inside an object it must be a key. A missing key, a bad index, or a scalar reached
// while steps remain gives no value. For example, "data.0.price" on {"data":[{"price":5}]} gives
// 5.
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
        // Numbers go through PlainNumberText, so they come out in fixed notation and never in
        // exponent form.
        return PlainNumberText(value.toDouble());
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return std::nullopt;
    }
}

} // namespace json

using json::JsonAt;
using json::JsonText;

namespace {

// A parse error or a null document gives no value. The root array or object is wrapped as a
// QJsonValue so that JsonAt can walk from it.
std::optional<QJsonValue> JsonDocumentOf(const QString& body) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || doc.isNull())
        return std::nullopt;
    return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
}

// The first of "a|b|c" that `value` gives as non-empty text.
QString FirstGiven(const QJsonValue& value, const QString& paths) {
    // Empty alternatives, as in "a||b", are skipped and each path is trimmed. A path that finds an
    // object, an array, null or blank text falls through to the next alternative.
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
    // Without a lookupSymbol path no result could ever match, so the facts stay unknown.
    if (!doc || source.lookupSymbol.isEmpty())
        return facts;
    // An empty lookupResults means the document itself must be the results array.
    const auto results = source.lookupResults.isEmpty() ? doc : JsonAt(*doc, source.lookupResults);
    if (!results || !results->isArray())
        return facts;
    // Only the first result whose symbol equals `symbol`, ignoring letter case, fills the facts.
    // It counts as known even when its name and market come out empty.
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
    // A profile counts as known only through its name; a market alone leaves it unknown.
    facts.known = !facts.name.isEmpty();
    return facts;
}

// Infinity and NaN give empty text. Fixed format without a precision writes the shortest digits
// that read back to the same double, never with an exponent: 0.1 gives "0.1", and 1e21 gives a 1
// followed by 21 zeros.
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

} // namespace brivana
