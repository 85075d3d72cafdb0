// One answer of a quote source, looked up as its format wants
// (source_answer.h).
#include "web/source_answer.h"

#include "web/csv_table.h"
#include "web/json_answer.h"
#include "web/scanners.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstddef>
#include <vector>

namespace brivana::answer {

using csv::CsvColumn;
using csv::CsvRecords;
using csv::DetectSeparator;
using json::JsonAt;
using json::JsonText;

namespace {

// Takes the first character other than white space and a byte-order mark; a '<' there means a
// markup page (such as an error page) came instead of JSON or CSV. An empty body is not markup.
bool LooksLikeMarkup(const QString& body) {
    for (QChar c : body) {
        if (!c.isSpace() && c != QChar(0xFEFF))
            return c == QLatin1Char('<');
    }
    return false;
}

} // namespace

// A cell or value that stands for "no value".
bool IsNoValue(const QString& text) {
    // Unlike TrimSpaces, trimmed() removes all white space; the comparisons are case-sensitive, so
    // "n/a" counts as a value.
    const QString t = text.trimmed();
    return t.isEmpty() || t == QLatin1String("N/D") || t == QLatin1String("N/A") ||
           t == QLatin1String("-");
}

Answer::Answer(const QuoteSource& source, const QString& symbol, const QString& body)
    : source_(source), body_(body) {
    // usable_ stays false unless a branch sets it. HTML is always usable, its labels being
    // searched in the raw text.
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
        // Either top-level shape is kept as one value for JsonAt.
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

std::optional<QJsonValue> Answer::json(const QString& path) const {
    // Also none when the JSON did not parse, so paths are never tried on an empty value.
    if (source_.format != AnswerFormat::Json || !usable_)
        return std::nullopt;
    return JsonAt(json_, path);
}

std::optional<QString> Answer::at(const FieldLocator& locator) const {
    if (locator.where.isEmpty())
        return std::nullopt;
    // HTML locators are used whole, "+" included; a missing label gives an empty text, not "no
    // value".
    if (source_.format == AnswerFormat::Html)
        return ExtractAfter(body_, locator.where, locator.open, locator.close);
    QStringList parts;
    // Every part must give a value: for "Date+Time" with cells "a" and "b" the text is "a b", and
    // one missing part makes the whole missing.
    for (const QString& one : locator.where.split(QLatin1Char('+'))) {
        const auto text = single(one.trimmed());
        if (!text)
            return std::nullopt;
        parts << *text;
    }
    return parts.join(QLatin1Char(' '));
}

std::optional<QString> Answer::single(const QString& where) const {
    if (source_.format == AnswerFormat::Json) {
        const auto value = JsonAt(json_, where);
        return value ? JsonText(*value) : std::nullopt;
    }
    const int column = CsvColumn(header_, where);
    // row_ stays empty when no row matched, so the bound check also covers that; short rows and
    // no-value cells give no value.
    if (column < 0 || column >= row_.size() || IsNoValue(row_[column]))
        return std::nullopt;
    return row_[column].trimmed();
}

void Answer::readCsv(const QString& symbol) {
    const qsizetype lineEnd = body_.indexOf(QLatin1Char('\n'));
    // The separator is judged from the header line alone.
    const QChar sep = DetectSeparator(body_.left(lineEnd < 0 ? body_.size() : lineEnd));
    const std::vector<QStringList> records = CsvRecords(body_, sep);
    // A header and at least one data row are needed; otherwise the answer is not usable.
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
    // The first row whose symbol cell matches, letter case ignored, is taken; with no symbol
    // column, the first data row.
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
    // Empty means every cell other than the symbol's is a no-value.
    rowEmpty_ = true;
    for (int i = 0; i < row_.size(); ++i) {
        if (i != symbolColumn && !IsNoValue(row_[i]))
            rowEmpty_ = false;
    }
    // A one-cell row is never empty: ["N/A"] is not, ["N/A", "-"] is.
    if (symbolColumn < 0) // without a symbol column every column counts
        rowEmpty_ = rowEmpty_ && row_.size() > 1;
}

} // namespace brivana::answer
