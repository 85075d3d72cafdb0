#pragma once
// The demo portal's made-up market: a dozen listings whose prices follow a
// seeded random walk through the day. The same seed and the same moment give
// the same quote, across restarts.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace brivana::demo_portal {

struct Listing {
    std::string symbol;
    std::string name;   // company name: letters, blanks and "&" only
    std::string market; // letters only
    double basePrice;
    double dailyVolume;
};

const std::vector<Listing>& Listings();

// The listing whose symbol equals `symbol` (letter case ignored), or null.
const Listing* FindListing(std::string_view symbol);

struct Quote {
    double last = 0;
    double prevClose = 0; // fixed for the whole day
    double bid = 0;
    double ask = 0;
    long long volume = 0;
    int tradeSecond = 0; // seconds after local midnight of the last trade
};

// Prices move every kStepSeconds.
inline constexpr int kStepSeconds = 5;

Quote QuoteAt(const Listing& listing, std::uint64_t seed,
              std::chrono::system_clock::time_point when);

std::string FormatPrice(double value);        // "52.31"
std::string FormatVolume(long long value);    // "1,234,567"
std::string FormatTradeTime(int secondOfDay); // "15:41:05"

} // namespace brivana::demo_portal
