/*
 * Serves a demonstration quote site over HTTP: HTML quote and look-up pages, a chart service in
 * JSON, a key-checked quote API, CSV quotes, sign-in and an advert GIF. Prices come from QuoteAt
 * for the portal's seed and shifted clock, so the same seed and moment give the same numbers.
 * Every data route builds an Answer and passes it to serveFaulty, which applies the current fault
 * before sending. The fault is held in the atomic fault_ and can be switched while the portal runs
 * through /control/fault. mutex_, stopping_ and released_ let shutdown wake requests held by the
 * hang and slow faults. install must run before the server starts listening.
 */
#include "portal.h"

#include "advert_gif.h"
#include "quotes.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

namespace brivana::demo_portal {

namespace {

// 20 MiB added after the page under the huge fault.
constexpr std::size_t kHugePadding = 20u * 1024u * 1024u;
// The upper bound on how long the hang fault holds a request before it answers 503.
constexpr auto kLongestHang = std::chrono::seconds(90); // outlasts the program's time-out
constexpr std::time_t kBarSeconds = 5 * 60;             // the chart's intraday bars

// Sent with status 401 whenever the token is wrong, whatever the route.
constexpr const char* kInvalidKeyBody = R"({"error":"Invalid API key."})";

// Escapes the five characters that matter in HTML text and attributes. Names and request-supplied
// symbols go through this before they enter a page.
std::string Escape(std::string_view s) {
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// A query value fit for the log: printable ASCII, at most 40 characters.
std::string ForLog(std::string_view s) {
    std::string out;
    // substr clamps to the view's length, so shorter values pass whole. Newlines and other control
    // bytes become '?', so a value cannot split or forge a log line.
    for (char c : s.substr(0, 40)) {
        out += (c >= 0x20 && c < 0x7F) ? c : '?';
    }
    return out;
}

// A JSON string of printable ASCII; other bytes become '?'.
std::string JsonString(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else {
            out += (c >= 0x20 && c < 0x7F) ? c : '?';
        }
    }
    return out + '"';
}

// A JSON number with at most `decimals` decimals and no trailing zeros.
std::string JsonNumber(double value, int decimals = 2) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    std::string s = buf;
    // Without this check, an integer such as "100" (decimals 0) would lose its zeros.
    if (s.find('.') != std::string::npos) {
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.') {
            s.pop_back();
        }
    }
    return s == "-0" ? "0" : s;
}

std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        // The cast avoids passing a negative char to toupper, which is undefined.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

// The title and body are inserted as they are, so callers must escape anything taken from a
// request.
std::string Page(std::string_view title, std::string_view body) {
    std::string page = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>";
    page += title;
    page += "</title></head>\n<body>\n";
    page += body;
    page += "\n</body></html>\n";
    return page;
}

std::string HomePage() {
    std::string body = "<h1>QuotePortal</h1>\n"
                       "<p>Delayed quotes and the Brivana banner service, for demonstration.</p>\n"
                       "<h2>Quotes</h2>\n<table>\n";
    for (const Listing& l : Listings()) {
        // Each symbol links to the quote page at /q.
        body += "<tr><td><a href=\"/q?s=" + l.symbol + "\">" + l.symbol + "</a></td><td>" +
                Escape(l.name) + "</td><td>" + l.market + "</td></tr>\n";
    }
    body += "</table>\n<h2>Account</h2>\n"
            "<p><a href=\"/registration/signup.php\">Create an account</a> | "
            "<a href=\"/registration/forgot.php\">Forgot your password?</a></p>";
    return Page("QuotePortal - quotes and banner service", body);
}

// The symbol comes from the request, so it is escaped before it is shown.
std::string UnknownSymbolPage(std::string_view symbol) {
    return Page("Symbol not found - QuotePortal",
                std::string("<h1>") + kInvalidWord + "</h1>\n<p>There is no quote for \"" +
                    Escape(symbol) + "\". Check the symbol and try again.</p>");
}

// What a visitor from a region with consent rules meets before any page.
std::string ConsentPage() {
    // The form sends a GET to the home page with a consent value, which the home handler does not
    // read. The page is served in place of every answer under the htmlpage fault.
    return Page("Before you continue - QuotePortal",
                "<h1>Before you continue</h1>\n<p>QuotePortal uses cookies to deliver its "
                "services. Choose whether to accept them.</p>\n<form action=\"/\">"
                "<button name=\"consent\" value=\"yes\">Accept all</button> "
                "<button name=\"consent\" value=\"no\">Reject all</button></form>");
}

std::string ChartSearchBody(std::string_view query) {
    std::string body = "{\"quotes\":[";
    for (const Listing* l : SearchListings(query)) {
        const Market& m = MarketOf(*l);
        // A comma comes before every entry but the first. No match gives {"quotes":[]}.
        if (body.back() != '[') {
            body += ',';
        }
        body +=
            "{\"symbol\":" + JsonString(l->symbol) + ",\"shortname\":" + JsonString(ShortName(*l)) +
            ",\"longname\":" + JsonString(l->name) + ",\"exchange\":" + JsonString(m.exchangeCode) +
            ",\"exchDisp\":" + JsonString(m.displayName) + ",\"quoteType\":\"EQUITY\"}";
    }
    return body + "]}";
}

std::string KeyedSearchBody(std::string_view query) {
    const std::vector<const Listing*> found = SearchListings(query);
    // The count is the number of matches and the names are upper-cased. No match gives a count of
    // 0 and an empty list.
    std::string body = "{\"count\":" + std::to_string(found.size()) + ",\"result\":[";
    for (const Listing* l : found) {
        if (body.back() != '[') {
            body += ',';
        }
        body += "{\"description\":" + JsonString(Upper(l->name)) +
                ",\"displaySymbol\":" + JsonString(l->symbol) +
                ",\"symbol\":" + JsonString(l->symbol) + ",\"type\":\"Common Stock\"}";
    }
    return body + "]}";
}

std::string ProfileBody(std::string_view symbol) {
    const Listing* l = FindListing(symbol);
    if (!l) {
        // An unknown symbol gives an empty object, and the caller still sends status 200.
        return "{}";
    }
    const Market& m = MarketOf(*l);
    return "{\"country\":" + JsonString(m.country) + ",\"currency\":" + JsonString(m.currency) +
           ",\"exchange\":" + JsonString(m.registerName) + ",\"name\":" + JsonString(l->name) +
           ",\"ticker\":" + JsonString(l->symbol) + "}";
}

std::string RandomBytes(std::size_t n, std::uint64_t seed) {
    std::string out(n, '\0');
    // A xorshift state of zero would stay zero, so the low bit is forced on. Each byte is the top
    // byte of the state after one 13/7/17 step, so a seed always gives the same bytes.
    std::uint64_t x = seed | 1;
    for (char& c : out) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        c = static_cast<char>(x >> 56);
    }
    return out;
}

} // namespace

std::optional<Fault> ParseFault(std::string_view name) {
    // Only names in this list can be parsed, so a new Fault value must be added here as well as in
    // FaultName.
    for (Fault f :
         {Fault::None, Fault::Hang, Fault::Cutoff, Fault::Huge, Fault::Binary, Fault::NoLabels,
          Fault::RedirectLoop, Fault::SigninDown, Fault::Offline, Fault::Slow, Fault::HugeValue,
          Fault::RateLimit, Fault::Unauthorized, Fault::HtmlPage}) {
        if (name == FaultName(f)) {
            return f;
        }
    }
    return std::nullopt;
}

const char* FaultName(Fault fault) {
    switch (fault) {
    case Fault::None:
        return "none";
    case Fault::Hang:
        return "hang";
    case Fault::Cutoff:
        return "cutoff";
    case Fault::Huge:
        return "huge";
    case Fault::Binary:
        return "binary";
    case Fault::NoLabels:
        return "nolabels";
    case Fault::RedirectLoop:
        return "redirectloop";
    case Fault::SigninDown:
        return "signin-down";
    case Fault::Offline:
        return "offline";
    case Fault::Slow:
        return "slow";
    case Fault::HugeValue:
        return "hugevalue";
    case Fault::RateLimit:
        return "ratelimit";
    case Fault::Unauthorized:
        return "unauthorized";
    case Fault::HtmlPage:
        return "htmlpage";
    }
    // Reached only for a value outside the named enumerators.
    return "none";
}

Portal::Portal(std::uint64_t seed, Fault fault, std::optional<std::time_t> clockStart)
    : seed_(seed), fault_(fault), advert_(MakeAdvertGif()), advertTime_(std::time(nullptr)) {
    if (clockStart) {
        // The shift is the offset from the real clock to clockStart. Real time plus the shift
        // starts at the chosen moment and then runs on at normal speed.
        clockShift_ =
            std::chrono::system_clock::from_time_t(*clockStart) - std::chrono::system_clock::now();
    }
}

void Portal::shutdown() {
    {
        // stopping_ is set under the mutex so a waiter checking its predicate cannot miss it.
        // notify_all follows after the lock is released.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    released_.notify_all();
}

std::string Portal::quotePage(const std::string& symbol, bool withLabels) const {
    const Listing* listing = FindListing(symbol);
    if (!listing) {
        return UnknownSymbolPage(symbol);
    }
    const Quote q = QuoteAt(*listing, seed_, now());
    const double change = q.last - q.prevClose;
    char changeText[64];
    // %+ always prints a sign. A change of 1.5 on a previous close of 50 gives "+1.50 (+3.00%)".
    std::snprintf(changeText, sizeof changeText, "%+.2f (%+.2f%%)", change,
                  100.0 * change / q.prevClose);
    // The label is taken by value, so pop_back only trims this call's copy.
    const auto row = [withLabels](std::string label, const std::string& value) {
        if (!withLabels) {
            label.pop_back(); // "Bid" for "Bid:", as after a redesign of the portal
        }
        return "<tr><td>" + label + "</td><td>" + value + "</td></tr>\n";
    };
    std::string body = "<h1>" + Escape(listing->name) + " (" + listing->market + ":" +
                       listing->symbol + ")</h1>\n<table class=\"quote\">\n";
    body +=
        row("Last Trade:", fault_.load() == Fault::HugeValue ? std::string(3u * 1024u * 1024u, '9')
                                                             : FormatPrice(q.last));
    body += row("Trade Time:", FormatTradeTime(q.tradeSecond));
    body += row("Change:", changeText);
    body += row("Prev Close:", FormatPrice(q.prevClose));
    body += row("Bid:", FormatPrice(q.bid));
    body += row("Ask:", FormatPrice(q.ask));
    body += row("Volume:", FormatVolume(q.volume));
    body += "</table>\n<p>Prices move every " + std::to_string(kStepSeconds) +
            " seconds. <a href=\"/\">QuotePortal home</a></p>";
    return Page(listing->symbol + " quote - QuotePortal", body);
}

Portal::Answer Portal::chartAnswer(const std::string& symbol, const std::string& interval) const {
    // Only "5m" and "1d" are accepted. Any other interval gets a 400 JSON error that echoes the
    // interval inside a JSON string.
    const bool intraday = interval == "5m";
    if (!intraday && interval != "1d") {
        return {400,
                R"({"chart":{"result":null,"error":{"code":"Bad Request","description":)" +
                    JsonString("Invalid input - interval=" + interval +
                               " is not supported. Valid intervals: [1d, 5m]") +
                    "}}}",
                Format::Json};
    }
    const Listing* listing = FindListing(symbol);
    if (!listing) {
        return {404,
                R"({"chart":{"result":null,"error":{"code":"Not Found",)"
                R"("description":"No data found, symbol may be delisted"}}})",
                Format::Json};
    }
    // this-> is needed because the local now hides the member function.
    const auto now = this->now();
    const std::time_t nowSeconds = std::chrono::system_clock::to_time_t(now);
    const Quote q = QuoteAt(*listing, seed_, now);
    const Market& market = MarketOf(*listing);
    const ZoneTime zone = ExchangeZoneAt(*listing, nowSeconds);
    // If the session start lies after the current time, the intraday loop runs zero times and both
    // arrays stay empty.
    const std::time_t sessionStart = SessionStart(nowSeconds);

    std::string timestamps;
    std::string closes;
    if (intraday) {
        // Bars from the start of the session to the one under way, each
        // closing at the last trade inside it. Two early bars had no trade.
        int index = 0;
        // With the session starting at 09:00 and the time now 09:12, the bars are 09:00, 09:05 and
        // 09:10. Bar 1 is null. The 09:10 bar is still under way and takes the current last trade.
        // The 09:00 bar closes at the quote for 09:04:59.
        for (std::time_t bar = sessionStart; bar <= nowSeconds; bar += kBarSeconds, ++index) {
            if (index > 0) {
                timestamps += ',';
                closes += ',';
            }
            timestamps += std::to_string(bar);
            if (index == 1 || index == 7) {
                closes += "null";
            } else if (bar + kBarSeconds > nowSeconds) {
                closes += JsonNumber(q.last);
            } else {
                // The last second inside the bar, so its close never reads from the next bar.
                const auto barEnd = std::chrono::system_clock::from_time_t(bar + kBarSeconds - 1);
                closes += JsonNumber(QuoteAt(*listing, seed_, barEnd).last);
            }
        }
    } else {
        // A daily request gives one point: the session start, with the current last trade.
        timestamps = std::to_string(sessionStart);
        closes = JsonNumber(q.last);
    }

    std::string meta = "{\"currency\":" + JsonString(market.currency);
    meta += ",\"symbol\":" + JsonString(listing->symbol);
    meta += ",\"exchangeName\":" + JsonString(market.exchangeCode);
    meta += ",\"fullExchangeName\":" + JsonString(market.fullName);
    meta += ",\"instrumentType\":\"EQUITY\"";
    meta += ",\"regularMarketTime\":" + std::to_string(q.tradeTime);
    meta += ",\"gmtoffset\":" + std::to_string(zone.utcOffsetSeconds);
    meta += ",\"timezone\":" + JsonString(zone.abbreviation);
    meta += ",\"exchangeTimezoneName\":" + JsonString(listing->timeZone);
    meta += ",\"regularMarketPrice\":" + JsonNumber(q.last);
    meta += ",\"regularMarketDayHigh\":" + JsonNumber(q.high);
    meta += ",\"regularMarketDayLow\":" + JsonNumber(q.low);
    meta += ",\"regularMarketVolume\":" + std::to_string(q.volume);
    meta += ",\"previousClose\":" + JsonNumber(q.prevClose);
    // The close before the chart's range, older than yesterday's: a reader
    // that takes it for the previous close shows a wrong change.
    meta += ",\"chartPreviousClose\":" + JsonNumber(q.prevClose * 0.8);
    meta += ",\"longName\":" + JsonString(listing->name);
    meta += ",\"shortName\":" + JsonString(ShortName(*listing));
    meta += ",\"dataGranularity\":" + JsonString(interval) + "}";
    return {200,
            R"({"chart":{"result":[{"meta":)" + meta + R"(,"timestamp":[)" + timestamps +
                R"(],"indicators":{"quote":[{"close":[)" + closes + "]}]}}],\"error\":null}}",
            Format::Json};
}

Portal::Answer Portal::keyedQuoteAnswer(const std::string& symbol) const {
    const Listing* listing = FindListing(symbol);
    if (!listing) {
        // An unknown symbol is not an error here: status 200 with zero prices and null changes.
        return {200, R"({"c":0,"d":null,"dp":null,"h":0,"l":0,"o":0,"pc":0,"t":0})", Format::Json};
    }
    const Quote q = QuoteAt(*listing, seed_, now());
    const double change = q.last - q.prevClose;
    return {200,
            "{\"c\":" + JsonNumber(q.last) + ",\"d\":" + JsonNumber(change) +
                ",\"dp\":" + JsonNumber(100.0 * change / q.prevClose, 4) +
                ",\"h\":" + JsonNumber(q.high) + ",\"l\":" + JsonNumber(q.low) +
                ",\"o\":" + JsonNumber(q.open) + ",\"pc\":" + JsonNumber(q.prevClose) +
                ",\"t\":" + std::to_string(q.tradeTime) + "}",
            Format::Json};
}

Portal::Answer Portal::csvAnswer(const std::string& symbols) const {
    // Read once, so every row of one answer describes the same moment.
    const auto now = this->now();
    std::string body = "Symbol,Date,Time,Open,High,Low,Close,Volume\r\n";
    // The <= lets the part after the last comma be visited. begin passes the end only after that
    // part. "AAA,,BBB" yields AAA, an empty part that is skipped, and BBB. An empty s gives only
    // the header row.
    for (std::size_t begin = 0; begin <= symbols.size();) {
        // npos from find becomes the string's end.
        const std::size_t end = std::min(symbols.find(',', begin), symbols.size());
        const std::string asked = symbols.substr(begin, end - begin);
        begin = end + 1;
        if (asked.empty()) {
            continue;
        }
        const Listing* listing = FindListing(asked);
        if (!listing) {
            std::string shown = Upper(asked.substr(0, 40));
            for (char& c : shown) {
                // The echoed text is cut to 40 characters and upper-cased. Spaces, control bytes,
                // quotes and non-ASCII bytes become '?', so the value cannot break the CSV
                // columns.
                c = (c > 0x20 && c < 0x7F && c != '"') ? c : '?';
            }
            // An unknown symbol keeps its row, with N/D in all seven data columns.
            body += shown + ",N/D,N/D,N/D,N/D,N/D,N/D,N/D\r\n";
            continue;
        }
        const Quote q = QuoteAt(*listing, seed_, now);
        // Rows end in CRLF, as the header row does.
        body += listing->symbol + ',' + FormatTradeDate(q.tradeTime) + ',' +
                FormatTradeTime(q.tradeSecond) + ',' + FormatPrice(q.open) + ',' +
                FormatPrice(q.high) + ',' + FormatPrice(q.low) + ',' + FormatPrice(q.last) + ',' +
                std::to_string(q.volume) + "\r\n";
    }
    return {200, body, Format::Csv};
}

void Portal::serveFaulty(const httplib::Request& req, httplib::Response& res,
                         const Answer& answer) {
    const char* contentType = answer.format == Format::Json  ? "application/json"
                              : answer.format == Format::Csv ? "text/csv"
                                                             : "text/html; charset=utf-8";
    const std::string& page = answer.body;
    // A refusal in the answer's own form: a page, a JSON error or a line of text.
    const auto refuse = [&](int status, const std::string& message) {
        res.status = status;
        switch (answer.format) {
        case Format::Html:
            res.set_content(Page(message, "<h1>" + message + "</h1>"), contentType);
            break;
        case Format::Json:
            res.set_content("{\"error\":" + JsonString(message) + "}", contentType);
            break;
        case Format::Csv:
            res.set_content(message + "\n", "text/plain");
            break;
        }
    };
    switch (fault_.load()) {
    case Fault::Hang: {
        // wait_for releases the mutex while it waits, so any number of requests can hang at once.
        // Each answers 503 with no body, after 90 seconds or at shutdown.
        std::unique_lock lock(mutex_);
        released_.wait_for(lock, kLongestHang, [this] { return stopping_; });
        res.status = 503;
        return;
    }
    case Fault::Cutoff:
        // The page is captured by copy because the provider runs after serveFaulty has returned.
        // The full length is declared, but only the first half is sent, rounded down (1001 bytes
        // sends 500). The next call returns false and the connection ends short.
        res.set_content_provider(page.size(), contentType,
                                 [page](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                     if (offset > 0) {
                                         return false; // drops the connection
                                     }
                                     sink.write(page.data(), page.size() / 2);
                                     return true;
                                 });
        return;
    case Fault::Huge:
        // The declared length is the page plus 20 MiB. Calls inside the page send the rest of it,
        // and later calls send padding of at most the requested length.
        res.set_content_provider(
            page.size() + kHugePadding, contentType,
            [page, html = answer.format == Format::Html](std::size_t offset, std::size_t length,
                                                         httplib::DataSink& sink) {
                // The padding strings are function-local statics, built once and shared by every
                // huge answer. HTML gets comment padding and other formats get lines of spaces.
                static const std::string comments = [] {
                    std::string s;
                    while (s.size() < 65536) {
                        s += "<!-- padding padding padding padding padding padding -->\n";
                    }
                    return s;
                }();
                static const std::string blanks = [] {
                    std::string s;
                    while (s.size() < 65536) {
                        s += std::string(63, ' ') + '\n';
                    }
                    return s;
                }();
                const std::string& padding = html ? comments : blanks;
                if (offset < page.size()) {
                    sink.write(page.data() + offset, page.size() - offset);
                } else {
                    sink.write(padding.data(), std::min(length, padding.size()));
                }
                return true;
            });
        return;
    case Fault::Binary:
        // Every request gets the same 4096 bytes for a given seed.
        res.set_content(RandomBytes(4096, seed_), "application/octet-stream");
        return;
    case Fault::Slow: {
        std::unique_lock lock(mutex_);
        // The slow fault delays the answer and then breaks out to send it as normal. Shutdown cuts
        // the delay short.
        released_.wait_for(lock, std::chrono::milliseconds(kSlowAnswerMs),
                           [this] { return stopping_; });
        break;
    }
    case Fault::RedirectLoop:
        // The redirect points at the request's own target, path and query, so a client that
        // follows it never stops.
        res.set_redirect(req.target);
        return;
    case Fault::RateLimit:
        res.set_header("Retry-After", std::to_string(kRetryAfterSeconds));
        refuse(429, "Too many requests. Try again in " + std::to_string(kRetryAfterSeconds) +
                        " seconds.");
        return;
    case Fault::Unauthorized:
        // Only JSON and CSV answers are refused. HTML pages are served as usual.
        if (answer.format != Format::Html) {
            refuse(401, "Invalid API key.");
            return;
        }
        break;
    case Fault::HtmlPage:
        // Any route answers with the consent page and the default status, whatever format was
        // asked.
        res.set_content(ConsentPage(), "text/html; charset=utf-8");
        return;
    // None, nolabels, hugevalue, signin-down and offline have their effect elsewhere or not at all
    // here, and send the answer as built.
    default:
        break;
    }
    res.status = answer.status;
    res.set_content(page, contentType);
}

void Portal::install(httplib::Server& server) {
    const auto home = [this](const httplib::Request&, httplib::Response& res) {
        // Only the home routes check the offline fault. Every other route answers as usual under
        // it.
        if (fault_.load() == Fault::Offline) {
            res.status = 503;
            res.set_content(Page("Unavailable", "<h1>Service temporarily unavailable</h1>"),
                            "text/html; charset=utf-8");
            return;
        }
        res.set_content(HomePage(), "text/html; charset=utf-8");
    };
    server.Get("/", home);
    server.Get("/index.html", home);
    server.Get("/home", home);

    server.Get("/q", [this](const httplib::Request& req, httplib::Response& res) {
        const std::string symbol = req.get_param_value("s");
        // The nolabels fault is applied while the page is built. serveFaulty then applies any
        // other fault.
        serveFaulty(req, res, {200, quotePage(symbol, fault_.load() != Fault::NoLabels)});
    });

    server.Get("/lookup", [this](const httplib::Request& req, httplib::Response& res) {
        const std::string symbol = req.get_param_value("s");
        const Listing* l = FindListing(symbol);
        const std::string page = l ? Page(l->symbol + " - symbol look-up - QuotePortal",
                                          "<p><b>" + Escape(l->name) + "</b></p><small><b> (" +
                                              l->market + ":" + l->symbol + ")</b></small>")
                                   : UnknownSymbolPage(symbol);
        serveFaulty(req, res, {200, page});
    });

    // The chart service and its search. The chart refuses requests that carry
    // no agent name, as public chart services do with bare scripts.
    server.Get(R"(/v8/finance/chart/([^/]+))",
               [this](const httplib::Request& req, httplib::Response& res) {
                   // This check runs before fault handling, so a request with no User-Agent gets a
                   // 429 under every fault. A missing header reads as empty.
                   if (req.get_header_value("User-Agent").empty()) {
                       res.status = 429;
                       res.set_content("Too Many Requests\n", "text/plain");
                       return;
                   }
                   const std::string interval =
                       req.has_param("interval") ? req.get_param_value("interval") : "1d";
                   // matches[1] is the path segment after /chart/.
                   serveFaulty(req, res, chartAnswer(req.matches[1].str(), interval));
               });
    server.Get("/v1/finance/search", [this](const httplib::Request& req, httplib::Response& res) {
        serveFaulty(req, res, {200, ChartSearchBody(req.get_param_value("q")), Format::Json});
    });

    // The key-checked service: every answer needs token=kDemoApiKey.
    const auto keyChecked = [](const httplib::Request& req, Answer answer) {
        // The answer is built before the token is checked and is dropped when the token is wrong.
        // The 401 still passes through serveFaulty.
        return req.get_param_value("token") == kDemoApiKey
                   ? answer
                   : Answer{401, kInvalidKeyBody, Format::Json};
    };
    server.Get(
        "/api/v1/quote", [this, keyChecked](const httplib::Request& req, httplib::Response& res) {
            serveFaulty(req, res, keyChecked(req, keyedQuoteAnswer(req.get_param_value("symbol"))));
        });
    server.Get(
        "/api/v1/search", [this, keyChecked](const httplib::Request& req, httplib::Response& res) {
            const Answer answer{200, KeyedSearchBody(req.get_param_value("q")), Format::Json};
            serveFaulty(req, res, keyChecked(req, answer));
        });
    server.Get("/api/v1/stock/profile2", [this, keyChecked](const httplib::Request& req,
                                                            httplib::Response& res) {
        const Answer answer{200, ProfileBody(req.get_param_value("symbol")), Format::Json};
        serveFaulty(req, res, keyChecked(req, answer));
    });

    // The CSV service: s= a comma-separated list of symbols.
    server.Get("/csv/q", [this](const httplib::Request& req, httplib::Response& res) {
        serveFaulty(req, res, csvAnswer(req.get_param_value("s")));
    });

    // The sign-in takes its form as a POST body (and, for older clients, as
    // the query of a GET).
    const auto signin = [this](const httplib::Request& req, httplib::Response& res) {
        // The signin-down fault answers 503 before the form is read.
        if (fault_.load() == Fault::SigninDown) {
            res.status = 503;
            res.set_content("Service temporarily unavailable", "text/plain");
            return;
        }
        // Form and query values arrive percent-decoded.
        const bool ok = req.get_param_value("email") == kDemoEmail &&
                        req.get_param_value("passwd") == kDemoPassword;
        // The answer is the bare word yes or no, as plain text.
        res.set_content(ok ? "yes" : "no", "text/plain");
    };
    // One handler serves both methods, and get_param_value reads the form body or the query alike.
    server.Post("/registration/signin.php", signin);
    server.Get("/registration/signin.php", signin);

    server.Get("/registration/signup.php", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(Page("Create an account - QuotePortal",
                             "<h1>Create an account</h1>\n<p>This demonstration service has a "
                             "single account, " +
                                 std::string(kDemoEmail) + ". New accounts are not taken.</p>"),
                        "text/html; charset=utf-8");
    });

    server.Get("/registration/forgot.php", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(Page("Password help - QuotePortal",
                             "<h1>Forgot your password?</h1>\n<p>Ask the person who set up this "
                             "demonstration for the password of the demo account.</p>"),
                        "text/html; charset=utf-8");
    });

    // The advertisement carries the time the portal started as its
    // Last-Modified and answers a conditional request for it with 304.
    server.Get("/advertise.swf", [this](const httplib::Request& req, httplib::Response& res) {
        const std::string since = req.get_header_value("If-Modified-Since");
        if (!since.empty()) {
            std::tm tm{};
            // strptime reads the same RFC 1123 form that is sent below, and timegm reads it as
            // UTC. A date that fails to parse gets the full image.
            if (strptime(since.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &tm) &&
                timegm(&tm) >= advertTime_) {
                res.status = 304;
                return;
            }
        }
        char date[64];
        std::tm tm{};
        gmtime_r(&advertTime_, &tm);
        std::strftime(date, sizeof date, "%a, %d %b %Y %H:%M:%S GMT", &tm);
        res.set_header("Last-Modified", date);
        res.set_content(advert_, "image/gif");
    });

    // Switches the fault while the portal runs (tests).
    server.Get("/control/fault", [this](const httplib::Request& req, httplib::Response& res) {
        const std::optional<Fault> fault = ParseFault(req.get_param_value("mode"));
        if (!fault) {
            res.status = 400;
            res.set_content("unknown fault\n", "text/plain");
            return;
        }
        // The new fault applies to later requests. A request already waiting under hang keeps
        // waiting.
        fault_.store(*fault);
        res.set_content(std::string("fault ") + FaultName(*fault) + "\n", "text/plain");
    });

    server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        // A body is filled in only when the answer has none, so bodies set by the handlers above
        // are kept.
        if (res.body.empty()) {
            res.set_content(Page("Not found - QuotePortal", "<h1>Page not found</h1>"),
                            "text/html; charset=utf-8");
        }
    });

    // One line per request. Query strings are left out except symbols, search
    // words, the chart interval and the fault mode, so sign-in data never
    // reaches the log; an API key shows only as being there.
    server.set_logger([](const httplib::Request& req, const httplib::Response& res) {
        std::string line = req.method + " " + ForLog(req.path);
        // Only these parameters are logged, each cut to 40 printable characters. Sign-in fields
        // such as email and passwd never appear.
        for (const char* name : {"s", "symbol", "q", "interval", "mode"}) {
            if (req.has_param(name)) {
                line += std::string(" ") + name + "=" + ForLog(req.get_param_value(name));
            }
        }
        if (req.has_param("token")) {
            line += " token=***";
        }
        // The status is written as the response holds it, including the 304 and the fault
        // statuses.
        std::fprintf(stderr, "demo_portal: %s -> %d\n", line.c_str(), res.status);
    });
}

} // namespace brivana::demo_portal
