#pragma once
// The program-wide state: one object, owned by the application and handed to
// whatever needs it.
#include "app/app_paths.h"
#include "app/site_config.h"
#include <QString>
#include <functional>

namespace brivana {

class Store;

struct ScreenMetrics {
    int ScreenHeight = 0;
    int ScreenWidth = 0;
    int TaskbarHeight = 0;
    int BannerDivisor = 0;
    int BannerHeight = 0;
    // Device pixels per pixel of the window toolkit (2 at a scale factor of
    // 2). The sizes above are device pixels; the banner's proportions and
    // fonts follow the height the user sees, ScreenHeight / PixelRatio.
    double PixelRatio = 1.0;

    int LogicalScreenHeight() const {
        return PixelRatio > 0 ? int(ScreenHeight / PixelRatio) : ScreenHeight;
    }
};

struct AppState {
    AppPaths paths;                 // where every file of the program is
    Store* StockDatabase = nullptr; // open for the whole run; owned by the application
    SiteConfig siteConfig;
    ScreenMetrics screenMetrics;
    // The user's key for the quote source, from the desktop keyring; only
    // ever put into the source's addresses, never shown or logged.
    QString sourceKey;
    // Set by the application: the control panel calls it after the user chose
    // another quote source (siteConfig already holds the new one).
    std::function<void()> sourceChanged;
    // Set by the application: the banner calls it when the source refused
    // the key it was given.
    std::function<void()> sourceKeyRefused;
};

} // namespace brivana
