#include "portal.h"

#include "advert_gif.h"
#include "quotes.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace brivana::demo_portal {

namespace {

constexpr std::size_t kHugePadding = 20u * 1024u * 1024u;
constexpr auto kLongestHang = std::chrono::seconds(90); // outlasts the program's time-out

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
    for (char c : s.substr(0, 40)) {
        out += (c >= 0x20 && c < 0x7F) ? c : '?';
    }
    return out;
}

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
        body += "<tr><td><a href=\"/q?s=" + l.symbol + "\">" + l.symbol + "</a></td><td>" +
                Escape(l.name) + "</td><td>" + l.market + "</td></tr>\n";
    }
    body += "</table>\n<h2>Account</h2>\n"
            "<p><a href=\"/registration/signup.php\">Create an account</a> | "
            "<a href=\"/registration/forgot.php\">Forgot your password?</a></p>";
    return Page("QuotePortal - quotes and banner service", body);
}

std::string UnknownSymbolPage(std::string_view symbol) {
    return Page("Symbol not found - QuotePortal",
                std::string("<h1>") + kInvalidWord + "</h1>\n<p>There is no quote for \"" +
                    Escape(symbol) + "\". Check the symbol and try again.</p>");
}

std::string RandomBytes(std::size_t n, std::uint64_t seed) {
    std::string out(n, '\0');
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
    for (Fault f :
         {Fault::None, Fault::Hang, Fault::Cutoff, Fault::Huge, Fault::Binary, Fault::NoLabels,
          Fault::RedirectLoop, Fault::SigninDown, Fault::Offline, Fault::Slow, Fault::HugeValue}) {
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
    }
    return "none";
}

Portal::Portal(std::uint64_t seed, Fault fault)
    : seed_(seed), fault_(fault), advert_(MakeAdvertGif()) {}

void Portal::shutdown() {
    {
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
    const Quote q = QuoteAt(*listing, seed_, std::chrono::system_clock::now());
    const double change = q.last - q.prevClose;
    char changeText[64];
    std::snprintf(changeText, sizeof changeText, "%+.2f (%+.2f%%)", change,
                  100.0 * change / q.prevClose);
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

void Portal::serveFaulty(const httplib::Request& req, httplib::Response& res,
                         const std::string& page) {
    switch (fault_.load()) {
    case Fault::Hang: {
        std::unique_lock lock(mutex_);
        released_.wait_for(lock, kLongestHang, [this] { return stopping_; });
        res.status = 503;
        return;
    }
    case Fault::Cutoff:
        res.set_content_provider(page.size(), "text/html; charset=utf-8",
                                 [page](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                     if (offset > 0) {
                                         return false; // drops the connection
                                     }
                                     sink.write(page.data(), page.size() / 2);
                                     return true;
                                 });
        return;
    case Fault::Huge:
        res.set_content_provider(
            page.size() + kHugePadding, "text/html; charset=utf-8",
            [page](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                static const std::string padding = [] {
                    std::string s;
                    while (s.size() < 65536) {
                        s += "<!-- padding padding padding padding padding padding -->\n";
                    }
                    return s;
                }();
                if (offset < page.size()) {
                    sink.write(page.data() + offset, page.size() - offset);
                } else {
                    sink.write(padding.data(), std::min(length, padding.size()));
                }
                return true;
            });
        return;
    case Fault::Binary:
        res.set_content(RandomBytes(4096, seed_), "application/octet-stream");
        return;
    case Fault::Slow: {
        std::unique_lock lock(mutex_);
        released_.wait_for(lock, std::chrono::milliseconds(kSlowAnswerMs),
                           [this] { return stopping_; });
        res.set_content(page, "text/html; charset=utf-8");
        return;
    }
    case Fault::RedirectLoop:
        res.set_redirect(req.target);
        return;
    default:
        res.set_content(page, "text/html; charset=utf-8");
    }
}

void Portal::install(httplib::Server& server) {
    const auto home = [this](const httplib::Request&, httplib::Response& res) {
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
        serveFaulty(req, res, quotePage(symbol, fault_.load() != Fault::NoLabels));
    });

    server.Get("/lookup", [this](const httplib::Request& req, httplib::Response& res) {
        const std::string symbol = req.get_param_value("s");
        const Listing* l = FindListing(symbol);
        const std::string page = l ? Page(l->symbol + " - symbol look-up - QuotePortal",
                                          "<p><b>" + Escape(l->name) + "</b></p><small><b> (" +
                                              l->market + ":" + l->symbol + ")</b></small>")
                                   : UnknownSymbolPage(symbol);
        serveFaulty(req, res, page);
    });

    server.Get("/registration/signin.php",
               [this](const httplib::Request& req, httplib::Response& res) {
                   if (fault_.load() == Fault::SigninDown) {
                       res.status = 503;
                       res.set_content("Service temporarily unavailable", "text/plain");
                       return;
                   }
                   // Query values arrive percent-decoded.
                   const bool ok = req.get_param_value("email") == kDemoEmail &&
                                   req.get_param_value("passwd") == kDemoPassword;
                   res.set_content(ok ? "yes" : "no", "text/plain");
               });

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

    server.Get("/advertise.swf", [this](const httplib::Request&, httplib::Response& res) {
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
        fault_.store(*fault);
        res.set_content(std::string("fault ") + FaultName(*fault) + "\n", "text/plain");
    });

    server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (res.body.empty()) {
            res.set_content(Page("Not found - QuotePortal", "<h1>Page not found</h1>"),
                            "text/html; charset=utf-8");
        }
    });

    // One line per request. Query strings are left out except the symbol and
    // the fault mode, so sign-in data never reaches the log.
    server.set_logger([](const httplib::Request& req, const httplib::Response& res) {
        std::string line = req.method + " " + ForLog(req.path);
        if ((req.path == "/q" || req.path == "/lookup") && req.has_param("s")) {
            line += " s=" + ForLog(req.get_param_value("s"));
        } else if (req.path == "/control/fault") {
            line += " mode=" + ForLog(req.get_param_value("mode"));
        }
        std::fprintf(stderr, "demo_portal: %s -> %d\n", line.c_str(), res.status);
    });
}

} // namespace brivana::demo_portal
