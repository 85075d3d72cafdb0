/*
 * A fake quote portal on the loopback for tests. The constructor registers three GET routes on a
 * LocalHttpServer and then starts it. Tests fill pages and the advert through setters that hold
 * the mutex, while the handlers read them and log each requested symbol under that same mutex.
 * QuotePage builds the label/value table whose labels PointAtPortal configures, so a site pointed
 * at the portal finds every value.
 */
#pragma once
// A quote portal on the loopback: "/" is the reachability page, "/q?s=" the
// quote pages, "/advertise.swf" the advertisement.
#include "app/site_config.h"
#include "web/local_servers.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace brivana::test {

// Each value sits in the cell after its label header; the default bid keeps blanks around its
// value.
inline std::string QuotePage(const std::string& last, const std::string& prev,
                             const std::string& volume = "1,234,567",
                             const std::string& bid = " 22.10 ", const std::string& ask = "22.30") {
    return "<html><body><table>"
           "<tr><th>Last Trade:</th><td><b>" +
           last +
           "</b></td></tr>"
           "<tr><th>Trade Time:</th><td>10:42AM</td></tr>"
           "<tr><th>Bid:</th><td>" +
           bid +
           "</td></tr>"
           "<tr><th>Ask:</th><td>" +
           ask +
           "</td></tr>"
           "<tr><th>Volume:</th><td>" +
           volume +
           "</td></tr>"
           "<tr><th>Prev Close:</th><td>" +
           prev +
           "</td></tr>"
           "</table></body></html>";
}

struct Portal {
    std::mutex mutex;
    std::map<std::string, std::string> pages; // symbol -> quote page
    std::vector<std::string> requested;       // symbols asked for
    int advertStatus = 404;
    std::string advert;
    LocalHttpServer server; // last: stops before the data above goes

    Portal() {
        server.server.Get("/", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html>Welcome to QUOTEPORTAL</html>", "text/html");
        });
        // Every symbol asked for is logged, known or not, before the answer; an unknown one gets a
        // 404 with an empty body.
        server.server.Get("/q", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            const std::string symbol = req.get_param_value("s");
            requested.push_back(symbol);
            const auto it = pages.find(symbol);
            if (it == pages.end()) {
                res.status = 404;
                return;
            }
            res.set_content(it->second, "text/html");
        });
        server.server.Get("/advertise.swf",
                          [this](const httplib::Request&, httplib::Response& res) {
                              std::lock_guard lock(mutex);
                              res.status = advertStatus;
                              // Only a 200 carries the advert's bytes; any other status, such as
                              // 304 or 404, answers with no body.
                              if (advertStatus == 200)
                                  res.set_content(advert, "application/octet-stream");
                          });
        server.start();
    }
    void page(const std::string& symbol, const std::string& html) {
        std::lock_guard lock(mutex);
        pages[symbol] = html;
    }
    // Only the pages go; the log of requested symbols and the advert settings stay.
    void clear() {
        std::lock_guard lock(mutex);
        pages.clear();
    }
    void serveAdvert(int status, const std::string& body = {}) {
        std::lock_guard lock(mutex);
        advertStatus = status;
        advert = body;
    }
    size_t quoteRequests() {
        std::lock_guard lock(mutex);
        return requested.size();
    }
};

// Points a site configuration at `portal`, with the labels its quote pages use.
inline void PointAtPortal(SiteConfig& c, const Portal& portal) {
    // The root page's body contains the SrchKeyWord set below, which is what the reachability page
    // must show.
    c.WebsiteName = QString::fromStdString(portal.server.url("/"));
    c.SrchKeyWord = "QUOTEPORTAL";
    c.LastTrade = "Last Trade:";
    c.TradeTime = "Trade Time:";
    c.Bid = "Bid:";
    c.Ask = "Ask:";
    c.Volume = "Volume:";
    c.PrevClose = "Prev Close:";
    // A symbol appended to this prefix becomes the "s" parameter of the "/q" route.
    c.QuotePagePrefix = QString::fromStdString(portal.server.url("/q?s="));
    c.ServiceAddress = QString::fromStdString(portal.server.url(""));
}

} // namespace brivana::test
