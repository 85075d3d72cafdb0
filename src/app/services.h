#pragma once
// The platform services the windows use, created once by the application and
// passed down. Tests hand in fakes.
namespace brivana {

class HttpClient;
class MessageBox;
class UrlOpener;
class SoundPlayer;
class Keyring;
class BannerDocking;

struct Services {
    HttpClient& http;
    MessageBox& messages;
    UrlOpener& urls;
    SoundPlayer& sound;
    Keyring& keyring;
    BannerDocking* docking = nullptr; // null without an X11 desktop: Qt places the banner
};

} // namespace brivana
