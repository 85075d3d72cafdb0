#pragma once
// Recording stand-ins for the desktop services the sign-in uses.
#include "platform/http_client.h"
#include "platform/keyring.h"
#include "platform/message_box.h"
#include "platform/sound_player.h"
#include "platform/url_opener.h"

#include <QMap>
#include <QStringList>
#include <functional>

namespace brivana::test {

struct FakeKeyring : Keyring {
    bool available = true;
    QMap<QString, QString> entries;
    // Counts every read, write and remove, including those turned away while the keyring is
    // unavailable.
    int calls = 0;

    Status write(const QString& key, const QString& secret) override {
        ++calls;
        if (!available)
            return Status::Unavailable;
        entries[key] = secret;
        return Status::Ok;
    }
    // On any status but Ok, secret is left as the caller passed it in.
    Status read(const QString& key, QString& secret) override {
        ++calls;
        if (!available)
            return Status::Unavailable;
        if (!entries.contains(key))
            return Status::NotFound;
        secret = entries[key];
        return Status::Ok;
    }
    Status remove(const QString& key) override {
        ++calls;
        if (!available)
            return Status::Unavailable;
        // Removing a key that was never written gives NotFound, not Ok.
        return entries.remove(key) ? Status::Ok : Status::NotFound;
    }
};

struct FakeMessages : MessageBox {
    QStringList shown, titles;
    void show(const QString& text, const QString& title) override {
        shown << text;
        titles << title;
    }
};

struct FakeUrls : UrlOpener {
    QStringList opened;
    void open(const QString& url) override { opened << url; }
};

struct FakeHttp : HttpClient {
    std::string body;
    QStringList requested;
    // Lets a test change state, such as a form or the server's side, between the request being
    // noted and its answer.
    std::function<void()> during; // runs while the request is under way
    HttpResponse get(const std::string& url) override {
        requested << QString::fromStdString(url);
        if (during)
            during();
        // Every request gets the same 200 HTML answer with the current body, whatever the address.
        return {true, true, 200, "text/html", body};
    }
};

struct SilentSound : SoundPlayer {
    void play(const QString&) override {}
};

} // namespace brivana::test
