#pragma once
// What a successful sign-in hands over to: the banner and the tray's hidden
// window. The application provides it.
namespace brivana {

class SignInHandover {
  public:
    virtual ~SignInHandover() = default;
    // Shows the banner (loading it when it is not loaded).
    virtual void ShowBanner() = 0;
    // Shows the tray's hidden window and hides it again at once, so that it
    // exists and owns the tray icon.
    virtual void ShowAndHideTray() = 0;
};

} // namespace brivana
