// Feeds arbitrary bytes, as a quote source would answer them, to the reading
// of JSON and CSV answers under the example configurations: any answer gives
// some reading, a reading with values has a usable, non-zero last trade, and
// the day's prices are in the order of their moments, each price positive.
#include "app/quote_source_config.h"
#include "web/page_decode.h"
#include "web/quote_source.h"

#include <QDateTime>
#include <QTimeZone>

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace brivana;

namespace {

QuoteSource Source(AnswerFormat format) {
    SiteConfig config;
    config.Format = format == AnswerFormat::Json ? "json" : "csv";
    config.InvalidWhen = "status:404 zero:Volume missing:Bid";
    config.TradeTimeFormat = format == AnswerFormat::Json ? "unix" : "yyyy-MM-dd HH:mm:ss";
    config.TimeZone = format == AnswerFormat::Json ? "a.0.z" : "Zone";
    if (format == AnswerFormat::Json) {
        config.LastTrade = "a.0.p";
        config.TradeTime = "a.0.t";
        config.Volume = "a.1";
        config.PrevClose = "b";
        config.IntradayTimes = "d.t";
        config.IntradayPrices = "d.c";
    } else {
        config.SymbolColumn = "Symbol";
        config.LastTrade = "Close";
        config.TradeTime = "Date+Time";
        config.Volume = "#3";
        config.PrevClose = "Open";
        config.NumberFormat = "de_DE";
    }
    return QuoteSourceFromConfig(config);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    static const QuoteSource kSources[] = {Source(AnswerFormat::Json), Source(AnswerFormat::Csv)};
    const QuoteSource& source = kSources[data[0] % 2];
    const long status = data[0] & 0x80 ? 404 : 200;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const QString body = DecodePageBytes(bytes, "");

    const QDateTime now(QDate(2026, 12, 11), QTime(12, 0), QTimeZone::utc());
    const QuoteReading reading = ReadQuote(source, QStringLiteral("ACW"), status, body, now);
    if (reading.outcome == QuoteReading::Outcome::Values) {
        const auto& last = reading.value(QuoteField::LastTrade);
        const auto value = last ? source.numbers.value(*last) : std::nullopt;
        if (!value || *value == 0)
            __builtin_trap();
        TradeTimeText(reading, now);
    }
    for (std::size_t i = 0; i < reading.day.size(); ++i) {
        const DayPoint& point = reading.day[i];
        if ((i > 0 && point.time < reading.day[i - 1].time) || (point.price && !(*point.price > 0)))
            __builtin_trap();
    }
    return 0;
}
