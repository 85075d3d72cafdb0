#pragma once
// The demo portal's made-up market: listings whose prices follow a seeded
// random walk through the day, one that trades at its previous close all day
// and one that swings across it. The same seed and the same moment give the
// same quote, across restarts.
#include <chrono>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace brivana::demo_portal {

// How a listing's price moves through the day.
enum class Walk {
    Random, // a random walk from the previous close, about 3 % a day
    Flat,   // every trade at the previous close (an agreed takeover price)
    Swing,  // from 0.8 % below the previous close to 0.8 % above and back, every 4 hours
};

struct Listing {
    std::string symbol;
    std::string name;     // company name: letters, blanks and "&" only
    std::string market;   // letters only
    std::string timeZone; // the exchange's, "America/New_York"
    double basePrice;
    double dailyVolume;
    Walk walk = Walk::Random;
};

const std::vector<Listing>& Listings();

// The listing whose symbol equals `symbol` (letter case ignored), or null.
const Listing* FindListing(std::string_view symbol);

// Listings whose symbol starts with `query` or whose name contains it (letter
// case ignored), in listing order. An empty query finds nothing.
std::vector<const Listing*> SearchListings(std::string_view query);

// The name without its legal form: "Acme Widgets" for "Acme Widgets Inc".
std::string ShortName(const Listing& listing);

// How the quote services name a market (Listing::market) and what it trades in.
struct Market {
    std::string_view code;         // "NASDAQ"
    std::string_view exchangeCode; // "NMS"
    std::string_view fullName;     // "NasdaqGS"
    std::string_view displayName;  // "NASDAQ"
    std::string_view registerName; // "NASDAQ NMS - GLOBAL MARKET"
    std::string_view currency;     // "USD"
    std::string_view country;      // "US"
};
const Market& MarketOf(const Listing& listing);

// The abbreviation and offset from UTC of a listing's exchange time zone at
// `when`, summer time included: "EDT", -14400.
struct ZoneTime {
    std::string_view abbreviation;
    int utcOffsetSeconds = 0;
};
ZoneTime ExchangeZoneAt(const Listing& listing, std::time_t when);

struct Quote {
    double last = 0;
    double prevClose = 0; // fixed for the whole day
    double bid = 0;
    double ask = 0;
    double open = 0; // the day's first trade
    double high = 0; // the day's extremes so far
    double low = 0;
    long long volume = 0;
    int tradeSecond = 0;       // seconds after local midnight of the last trade
    std::time_t tradeTime = 0; // the last trade, Unix seconds
};

// Prices move every kStepSeconds.
inline constexpr int kStepSeconds = 5;

Quote QuoteAt(const Listing& listing, std::uint64_t seed,
              std::chrono::system_clock::time_point when);

std::string FormatPrice(double value);         // "52.31"
std::string FormatVolume(long long value);     // "1,234,567"
std::string FormatTradeTime(int secondOfDay);  // "15:41:05"
std::string FormatTradeDate(std::time_t when); // "2026-12-13", local date

// The start of the trading day holding `when`: local midnight (the demo
// market trades round the clock), Unix seconds.
std::time_t SessionStart(std::time_t when);

} // namespace brivana::demo_portal
