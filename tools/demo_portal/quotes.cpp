#include "quotes.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace brivana::demo_portal {

namespace {

std::uint64_t Mix(std::uint64_t x) {
    // splitmix64 finaliser
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

double Uniform(std::uint64_t x) {
    return static_cast<double>(Mix(x) >> 11) * 0x1.0p-53;
}

std::uint64_t HashText(std::string_view s) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) {
        h = (h ^ c) * 1099511628211ull;
    }
    return h;
}

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

double RoundCents(double v) {
    return std::round(v * 100.0) / 100.0;
}

constexpr int kStepsPerDay = 24 * 3600 / kStepSeconds;
constexpr double kStepVolatility = 0.00025; // about 3 % a day

} // namespace

const std::vector<Listing>& Listings() {
    static const std::vector<Listing> listings = {
        {"ACW", "Acme Widgets Inc", "NYSE", 52.40, 2'100'000},
        {"GLOBX", "Globex Corporation", "NASDAQ", 118.75, 3'400'000},
        {"INITECH", "Initech Systems", "NASDAQ", 23.10, 850'000},
        {"UMBRL", "Umbrella Pharma Corp", "NYSE", 76.55, 1'900'000},
        {"HOOLI", "Hooli Inc", "NASDAQ", 241.30, 5'200'000},
        {"STARK", "Stark Industries", "NYSE", 187.20, 4'400'000},
        {"WAYNE", "Wayne Enterprises", "NYSE", 143.85, 2'700'000},
        {"TYRELL", "Tyrell Corp", "NASDAQ", 64.05, 1'200'000},
        {"CYBD.TO", "Cyberdyne Systems Ltd", "TSX", 38.60, 640'000},
        {"VDYN.L", "Veridian Dynamics plc", "LSE", 12.45, 3'100'000},
        {"SOYL", "Soylent Foods Inc", "AMEX", 7.85, 910'000},
        {"OCPR", "Omni Consumer Products", "NYSE", 95.10, 1'500'000},
    };
    return listings;
}

const Listing* FindListing(std::string_view symbol) {
    for (const Listing& l : Listings()) {
        if (l.symbol.size() == symbol.size() &&
            std::equal(l.symbol.begin(), l.symbol.end(), symbol.begin(), [](char a, char b) {
                return std::toupper(static_cast<unsigned char>(a)) ==
                       std::toupper(static_cast<unsigned char>(b));
            })) {
            return &l;
        }
    }
    return nullptr;
}

Quote QuoteAt(const Listing& listing, std::uint64_t seed,
              std::chrono::system_clock::time_point when) {
    const std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    localtime_r(&t, &local);
    const long long day =
        DaysFromCivil(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1),
                      static_cast<unsigned>(local.tm_mday));
    const int secondOfDay = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
    const int steps = std::min(secondOfDay / kStepSeconds, kStepsPerDay - 1);

    const std::uint64_t dayKey =
        Mix(Mix(seed ^ HashText(listing.symbol)) ^ static_cast<std::uint64_t>(day));

    Quote q;
    // The previous close stays within 3 % of the listing's base price.
    q.prevClose = RoundCents(listing.basePrice * (1.0 + 0.06 * (Uniform(dayKey) - 0.5)));

    double logPrice = std::log(q.prevClose);
    double volume = 0;
    const double volumePerStep = listing.dailyVolume / kStepsPerDay;
    for (int i = 1; i <= steps; ++i) {
        const std::uint64_t stepKey =
            dayKey ^ (static_cast<std::uint64_t>(i) * 0xD1B54A32D192ED03ull);
        logPrice += kStepVolatility * std::sqrt(3.0) * (2.0 * Uniform(stepKey) - 1.0);
        volume += volumePerStep * 2.0 * Uniform(stepKey ^ 0x5851F42D4C957F2Dull);
    }
    q.last = std::max(0.01, RoundCents(std::exp(logPrice)));
    const double halfSpread = std::max(0.01, RoundCents(q.last * 0.0002));
    q.bid = std::max(0.01, RoundCents(q.last - halfSpread));
    q.ask = RoundCents(q.last + halfSpread);
    q.volume = static_cast<long long>(std::llround(volume));
    q.tradeSecond = steps * kStepSeconds;
    return q;
}

std::string FormatPrice(double value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", value);
    return buf;
}

std::string FormatVolume(long long value) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            out += ',';
        }
        out += digits[i];
    }
    return value < 0 ? "-" + out : out;
}

std::string FormatTradeTime(int secondOfDay) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", secondOfDay / 3600, secondOfDay / 60 % 60,
                  secondOfDay % 60);
    return buf;
}

} // namespace brivana::demo_portal
