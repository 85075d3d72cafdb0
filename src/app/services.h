#pragma once
// The platform services the windows use, created once by the application and
// passed down. Tests hand in fakes.
namespace brivana {

class WebWorker;
class MessageBox;
class UrlOpener;
class SoundPlayer;
class Keyring;
class Clock;
class BannerDocking;
class WindowPictures;

struct Services {
    WebWorker& web; // every page fetch and download, off the user-interface thread
    MessageBox& messages;
    UrlOpener& urls;
    SoundPlayer& sound;
    Keyring& keyring;
    Clock& clock;                     // the time, and the timers that wake the program
    BannerDocking* docking = nullptr; // null without an X11 desktop: Qt places the banner
    // Pictures the display server keeps for the banner's blink; null where it cannot.
    WindowPictures* pictures = nullptr;
};

} // namespace brivana
