#pragma once
// What the banner does with its display fields: the quote refresh, the
// threshold alerts and their sound, the advertisement reload and the symbol
// list. No widgets here: everything goes through BannerDisplay.
#include "banner/banner_display.h"
#include "banner/numeric_text.h"

#include <QString>
#include <cstdint>

namespace brivana {

struct AppState;
class HttpClient;
class SoundPlayer;
class TrayIndicator;

class BannerLogic {
  public:
    // `tray` may be null (no tray window yet).
    BannerLogic(AppState& state, HttpClient& http, SoundPlayer& sound, BannerDisplay& display,
                TrayIndicator* tray);

    void setTray(TrayIndicator* tray) { tray_ = tray; }

    // Empties the quote fields and the arrow; imgSound shows the sound-on picture.
    void ClearQuoteDisplay();
    // Rebuilds cboStockID from the watch list when the row count differs
    // from its entry count; leaves nothing selected.
    void LoadSymbolList();

    // Connection test, the symbol's stored row, the quote page, the arrow and
    // the tray state. `symbol` is the list entry as stored: its row is read
    // with it as it is, and the quote page asked for with its blanks at the
    // ends removed.
    void RefreshQuote(const QString& symbol);

    // Blinks the indicators whose threshold the last trade is beyond; plays
    // the alert sound when `count` is a multiple of 50 (the refresh tick).
    void CheckAlerts(int16_t count);
    // True when the alert sound is on; shows the matching sound picture.
    bool LoadSoundSetting();
    // The chosen sound's file name, or empty text when the sound is off.
    QString AlertSoundFile();
    // Plays `path` when a plain file of that name (letter case ignored) is
    // in its directory; true when it was started.
    bool PlayWAVSound(const QString& path);

    // Empties picAdv, downloads the advertisement and shows the local copy.
    void ReloadAdvert();
    // Where the advertisement is kept: Adv.swf in the cache folder of AppPaths.
    QString AdvertPath() const;

    // Blink phase of both indicators: 0 or -1.
    int16_t BlinkPhase = 0;

  private:
    void AlertSoundStep(int16_t count);
    // How the portal writes its numbers (the configuration's NumberFormat).
    const PortalNumberFormat& portalNumbers();

    AppState& state_;
    HttpClient& http_;
    SoundPlayer& sound_;
    BannerDisplay& display_;
    TrayIndicator* tray_;
    PortalNumberFormat numbers_;
};

// The file in `directory` whose name equals `name` ignoring letter case: a
// plain, visible file, not a directory. The exact spelling wins when several
// match. Empty text when there is none.
QString FindFileIgnoringCase(const QString& directory, const QString& name);

} // namespace brivana
