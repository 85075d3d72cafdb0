#pragma once
// What the tray's hidden window asks of the application.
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
};

} // namespace brivana
