#pragma once
#include <QString>

namespace brivana {

// The tray icon as the quote refresh sees it: connected or disconnected.
// The tray window implements it; the banner may run without one.
class TrayIndicator {
  public:
    virtual ~TrayIndicator() = default;
    // Switches the icon and its tip; the result tells whether the tray took it.
    virtual bool SetTrayState(bool connected) = 0;
    // A line the tip adds below the state (how old the quotes on show are);
    // empty text removes it.
    virtual void SetTrayNote(const QString& note) = 0;
};

} // namespace brivana
