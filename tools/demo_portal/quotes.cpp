/*
 * Builds a made-up market in which every quote is recomputed from scratch out of a seed, the
 * listing's symbol and the local date and time, so no price state is stored between calls. QuoteAt
 * derives a key for the day, then replays every step of the day up to the moment, drawing each
 * step's move and volume from keys mixed by Mix. The calendar helpers supply day numbers and the
 * summer-time switch moments for the exchange zones. The Format helpers turn the resulting numbers
 * into the text the pages show.
 */
#include "quotes.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace brivana::demo_portal {

namespace {

// Scrambles a 64-bit value so that nearby inputs give unrelated outputs; every random draw below
// comes from mixing a key, not from a stored generator.
std::uint64_t Mix(std::uint64_t x) {
    // splitmix64 finaliser
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

double Uniform(std::uint64_t x) {
    // Keeps the top 53 bits, which fill a double's mantissa exactly, so the result lies in [0, 1).
    return static_cast<double>(Mix(x) >> 11) * 0x1.0p-53;
}

std::uint64_t HashText(std::string_view s) {
    // Hashes the text byte by byte, so a symbol gives the same number on every run.
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) {
        h = (h ^ c) * 1099511628211ull;
    }
    return h;
}

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
    // Counts years from March, so that a leap day falls at a year's end; 1970-01-01 traces to doe
    // 135080 plus era 4 times 146097, minus 719468, giving 0.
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

std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

// Weekday of a day since 1970-01-01, Sunday = 0.
int Weekday(long long days) {
    // Day 0 was a Thursday, hence the +4; the second modulo keeps days before 1970 in 0..6.
    return static_cast<int>(((days + 4) % 7 + 7) % 7);
}

// The day of the month of the n-th Sunday (n = -1: the last) of a month.
unsigned SundayOfMonth(long long year, unsigned month, int n) {
    if (n < 0) {
        // February is taken as 28 days; the shown callers ask only for March, October and
        // November.
        const unsigned last = month == 2                                                ? 28
                              : (month == 4 || month == 6 || month == 9 || month == 11) ? 30
                                                                                        : 31;
        // Steps back from the month's last day by its weekday, e.g. 31 October 2024 was a Thursday
        // (4), giving Sunday the 27th.
        return last - static_cast<unsigned>(Weekday(DaysFromCivil(year, month, last)));
    }
    const unsigned first =
        1 + static_cast<unsigned>((7 - Weekday(DaysFromCivil(year, month, 1))) % 7);
    return first + 7 * static_cast<unsigned>(n - 1);
}

// Unix seconds of a UTC date and hour.
std::time_t UtcMoment(long long year, unsigned month, unsigned day, int hour) {
    // The hour may exceed 23, which simply lands on the next day.
    return static_cast<std::time_t>(DaysFromCivil(year, month, day) * 86400 + hour * 3600);
}

// The exchange time zones the listings use, with their summer-time rules.
struct ZoneRule {
    std::string_view name;
    int standardOffset; // seconds east of UTC
    std::string_view standardName;
    std::string_view summerName;
    bool european; // last Sunday of March to last Sunday of October, 01:00 UTC;
                   // otherwise the North American rule
};

constexpr ZoneRule kZones[] = {
    {"America/New_York", -5 * 3600, "EST", "EDT", false},
    {"America/Toronto", -5 * 3600, "EST", "EDT", false},
    {"Europe/London", 0, "GMT", "BST", true},
};

bool SummerTime(const ZoneRule& zone, std::time_t when) {
    std::tm utc{};
    // Only the calendar year is taken from the UTC date, to pick that year's switch dates.
    gmtime_r(&when, &utc);
    const long long year = utc.tm_year + 1900;
    if (zone.european) {
        return when >= UtcMoment(year, 3, SundayOfMonth(year, 3, -1), 1) &&
               when < UtcMoment(year, 10, SundayOfMonth(year, 10, -1), 1);
    }
    // Second Sunday of March, 02:00 standard time, to the first Sunday of
    // November, 02:00 summer time.
    const int offsetHours = -zone.standardOffset / 3600;
    // For New York, offsetHours is 5, so summer time runs from 07:00 UTC on the second March
    // Sunday to 06:00 UTC on the first November Sunday.
    return when >= UtcMoment(year, 3, SundayOfMonth(year, 3, 2), 2 + offsetHours) &&
           when < UtcMoment(year, 11, SundayOfMonth(year, 11, 1), 1 + offsetHours);
}

// 17280 steps of 5 seconds make a day.
constexpr int kStepsPerDay = 24 * 3600 / kStepSeconds;
constexpr double kStepVolatility = 0.00025; // about 3 % a day
// Walk::Swing: one period in four hours, in steps; its size and the noise on
// it, far smaller, as a share of the price.
constexpr int kSwingSteps = 4 * 3600 / kStepSeconds;
// 2880 steps per period: 0.8 % below the close at midnight, 0.8 % above after 1440 steps.
constexpr double kSwingSize = 0.008;
constexpr double kSwingNoise = 0.0008;

} // namespace

const std::vector<Listing>& Listings() {
    static const std::vector<Listing> listings = {
        {"ACW", "Acme Widgets Inc", "NYSE", "America/New_York", 52.40, 2'100'000},
        {"GLOBX", "Globex Corporation", "NASDAQ", "America/New_York", 118.75, 3'400'000},
        {"INITECH", "Initech Systems", "NASDAQ", "America/New_York", 23.10, 850'000},
        {"UMBRL", "Umbrella Pharma Corp", "NYSE", "America/New_York", 76.55, 1'900'000},
        {"HOOLI", "Hooli Inc", "NASDAQ", "America/New_York", 241.30, 5'200'000},
        {"STARK", "Stark Industries", "NYSE", "America/New_York", 187.20, 4'400'000},
        {"WAYNE", "Wayne Enterprises", "NYSE", "America/New_York", 143.85, 2'700'000},
        {"TYRELL", "Tyrell Corp", "NASDAQ", "America/New_York", 64.05, 1'200'000},
        {"CYBD.TO", "Cyberdyne Systems Ltd", "TSX", "America/Toronto", 38.60, 640'000},
        {"VDYN.L", "Veridian Dynamics plc", "LSE", "Europe/London", 12.45, 3'100'000},
        {"SOYL", "Soylent Foods Inc", "AMEX", "America/New_York", 7.85, 910'000},
        {"OCPR", "Omni Consumer Products", "NYSE", "America/New_York", 95.10, 1'500'000},
        // The installed program's starter watch list, so that the portal can
        // stand in for the real chart service.
        {"^GSPC", "S&P Composite Index", "SNP", "America/New_York", 6050.25, 2'400'000'000},
        {"AAPL", "Apple Inc", "NASDAQ", "America/New_York", 228.40, 52'000'000},
        {"MSFT", "Microsoft Corporation", "NASDAQ", "America/New_York", 445.10, 21'000'000},
        // Days of other shapes for the chart of the day's prices: flat, and
        // crossing the previous close an hour after the day's start, then
        // every two hours.
        {"STLW", "Stillwater Holdings", "NYSE", "America/New_York", 31.20, 450'000, Walk::Flat},
        {"PNDL", "Pendulum Motors", "NASDAQ", "America/New_York", 18.35, 1'300'000, Walk::Swing},
        // The longest values the banner is made to show whole: a price in
        // the millions and a volume in the hundreds of billions.
        {"VASTX", "Vastmere Holdings", "NYSE", "America/New_York", 9'600'000.00,
         1'500'000'000'000},
    };
    return listings;
}

const Listing* FindListing(std::string_view symbol) {
    for (const Listing& l : Listings()) {
        // The size check comes first because std::equal with three iterators reads as many
        // characters of `symbol` as the listing's symbol holds.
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

std::vector<const Listing*> SearchListings(std::string_view query) {
    std::vector<const Listing*> found;
    if (query.empty()) {
        return found;
    }
    const std::string wanted = Upper(query);
    for (const Listing& l : Listings()) {
        // Only the query and the name are upper-cased; symbols are compared as stored, and the
        // listed ones are already upper case. "corp" finds GLOBX, UMBRL, TYRELL and MSFT.
        if (l.symbol.starts_with(wanted) || Upper(l.name).find(wanted) != std::string::npos) {
            found.push_back(&l);
        }
    }
    return found;
}

std::string ShortName(const Listing& listing) {
    const std::size_t blank = listing.name.rfind(' ');
    if (blank != std::string::npos) {
        const std::string_view last = std::string_view(listing.name).substr(blank + 1);
        // Only a last word equal to one of these forms is removed: "Veridian Dynamics plc" becomes
        // "Veridian Dynamics", while "Wayne Enterprises" stays whole.
        for (std::string_view form : {"Inc", "Corp", "Corporation", "Ltd", "plc"}) {
            if (last == form) {
                return listing.name.substr(0, blank);
            }
        }
    }
    return listing.name;
}

const Market& MarketOf(const Listing& listing) {
    static const Market markets[] = {
        {"NYSE", "NYQ", "NYSE", "NYSE", "NEW YORK STOCK EXCHANGE, INC.", "USD", "US"},
        {"NASDAQ", "NMS", "NasdaqGS", "NASDAQ", "NASDAQ NMS - GLOBAL MARKET", "USD", "US"},
        {"AMEX", "ASE", "NYSE American", "AMEX", "NYSE MKT LLC", "USD", "US"},
        {"TSX", "TOR", "Toronto", "Toronto", "TORONTO STOCK EXCHANGE", "CAD", "CA"},
        {"LSE", "LSE", "LSE", "London", "LONDON STOCK EXCHANGE", "GBP", "GB"},
    };
    for (const Market& m : markets) {
        if (m.code == listing.market) {
            return m;
        }
    }
    // A market code not in the table is treated as NYSE.
    return markets[0];
}

ZoneTime ExchangeZoneAt(const Listing& listing, std::time_t when) {
    for (const ZoneRule& zone : kZones) {
        if (zone.name == listing.timeZone) {
            const bool summer = SummerTime(zone, when);
            // In New York summer, -18000 plus 3600 gives -14400, "EDT".
            return {summer ? zone.summerName : zone.standardName,
                    zone.standardOffset + (summer ? 3600 : 0)};
        }
    }
    // A time zone without a rule counts as UTC with no summer time.
    return {"UTC", 0};
}

Quote QuoteAt(const Listing& listing, std::uint64_t seed,
              std::chrono::system_clock::time_point when) {
    const std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    // The day and step come from the system's local time, not from the exchange's zone.
    localtime_r(&t, &local);
    const long long day =
        DaysFromCivil(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1),
                      static_cast<unsigned>(local.tm_mday));
    const int secondOfDay = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
    // Capped at the last step, so that a 24:00:00 or leap second cannot pass the day's end;
    // 10:00:07 gives secondOfDay 36007 and step 7201.
    const int steps = std::min(secondOfDay / kStepSeconds, kStepsPerDay - 1);

    const std::uint64_t dayKey =
        Mix(Mix(seed ^ HashText(listing.symbol)) ^ static_cast<std::uint64_t>(day));

    Quote q;
    // The previous close stays within 3 % of the listing's base price.
    q.prevClose = RoundCents(listing.basePrice * (1.0 + 0.06 * (Uniform(dayKey) - 0.5)));

    const double logClose = std::log(q.prevClose);
    double logPrice = logClose;
    double logOpen = logPrice;
    double logHigh = logPrice;
    double logLow = logPrice;
    double volume = 0;
    const double volumePerStep = listing.dailyVolume / kStepsPerDay;
    // Every call replays the whole day from midnight, up to 17279 steps, since no step is cached.
    for (int i = 1; i <= steps; ++i) {
        const std::uint64_t stepKey =
            dayKey ^ (static_cast<std::uint64_t>(i) * 0xD1B54A32D192ED03ull);
        switch (listing.walk) {
        case Walk::Random:
            // 2u − 1 lies in [−1, 1); scaling by √3 gives it unit variance.
            logPrice += kStepVolatility * std::sqrt(3.0) * (2.0 * Uniform(stepKey) - 1.0);
            break;
        case Walk::Flat:
            break;
        case Walk::Swing:
            // Swing ignores the previous steps: the price is a cosine of the step number plus
            // small noise, crossing the close at steps 720 and 2160 of each period.
            logPrice = logClose - kSwingSize * std::cos(2.0 * M_PI * i / kSwingSteps) +
                       kSwingNoise * (2.0 * Uniform(stepKey) - 1.0);
            break;
        }
        // A separate key keeps the volume draw independent of the price draw; the mean is
        // volumePerStep, about 121.5 a step for ACW.
        volume += volumePerStep * 2.0 * Uniform(stepKey ^ 0x5851F42D4C957F2Dull);
        if (i == 1) {
            // Open, high and low start at the first step; with no steps yet, in the first 5
            // seconds, they all stay at the previous close.
            logOpen = logHigh = logLow = logPrice;
        } else {
            logHigh = std::max(logHigh, logPrice);
            logLow = std::min(logLow, logPrice);
        }
    }
    const auto price = [](double logValue) {
        // Prices never go below one cent.
        return std::max(0.01, RoundCents(std::exp(logValue)));
    };
    q.last = price(logPrice);
    q.open = price(logOpen);
    q.high = price(logHigh);
    q.low = price(logLow);
    // The half spread is 0.02 % of the last price but at least a cent: 6050.25 gives 1.21, so bid
    // 6049.04 and ask 6051.46.
    const double halfSpread = std::max(0.01, RoundCents(q.last * 0.0002));
    q.bid = std::max(0.01, RoundCents(q.last - halfSpread));
    q.ask = RoundCents(q.last + halfSpread);
    q.volume = static_cast<long long>(std::llround(volume));
    q.tradeSecond = steps * kStepSeconds;
    // Moves back to the start of the current step: at 10:00:07, tradeSecond is 36005 and tradeTime
    // is t − 2.
    q.tradeTime = t - (secondOfDay - q.tradeSecond);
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
        // A comma goes before each digit that starts a group of three counted from the right:
        // "1234567" gets commas before positions 1 and 4, giving "1,234,567".
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            out += ',';
        }
        out += digits[i];
    }
    return value < 0 ? "-" + out : out;
}

std::string FormatTradeTime(int secondOfDay) {
    char buf[16];
    // Hours are not wrapped, so 86400 would print as "24:00:00".
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", secondOfDay / 3600, secondOfDay / 60 % 60,
                  secondOfDay % 60);
    return buf;
}

std::string FormatTradeDate(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &local);
    return buf;
}

std::time_t SessionStart(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    local.tm_hour = 0;
    local.tm_min = 0;
    local.tm_sec = 0;
    // -1 lets mktime work out whether summer time applies at midnight, instead of carrying over
    // the flag from `when`.
    local.tm_isdst = -1;
    return std::mktime(&local);
}

} // namespace brivana::demo_portal
