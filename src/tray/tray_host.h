#pragma once
// What the tray's hidden window asks of the application.
#include <QStringList>

namespace brivana {

class TrayHost {
  public:
    virtual ~TrayHost() = default;
    // Shows the banner, loading it again when it was closed.
    virtual void ShowBanner() = 0;
    // Closes the banner if it is open (its windows are put back).
    virtual void CloseBanner() = 0;
    // Ends the event loop: called once the last window is gone.
    virtual void EndApplication() = 0;
    // Opens the control panel (or brings it to the front when it is open).
    virtual void OpenControlPanel() = 0;
    // The watch list's symbols, and showing one of them on the banner.
    virtual QStringList WatchList() const = 0;
    virtual void ShowSymbol(const QString& symbol) = 0;
};

} // namespace brivana
