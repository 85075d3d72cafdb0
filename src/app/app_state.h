#pragma once
// The program-wide state: one object, owned by the application and handed to
// whatever needs it.
#include "app/app_paths.h"
#include "app/site_config.h"
#include <QString>
#include <cstdint>

namespace brivana {

class Store;

struct ScreenMetrics {
    int16_t ScreenHeight = 0;
    int16_t ScreenWidth = 0;
    int16_t TaskbarHeight = 0;
    int16_t BannerDivisor = 0;
    int16_t BannerHeight = 0;
};

struct AppState {
    AppPaths paths;                 // where every file of the program is
    Store* StockDatabase = nullptr; // open for the whole run; owned by the application
    SiteConfig siteConfig;
    ScreenMetrics screenMetrics;
    QString PageText;       // last page fetched by the sign-in or the quote refresh
    QString LookupPageText; // last symbol look-up page
};

} // namespace brivana
