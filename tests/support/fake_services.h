#pragma once
// Recording stand-ins for the desktop services: keyring, web, message
// boxes, sound and the browser.
#include "platform/http_client.h"
#include "platform/keyring.h"
#include "platform/message_box.h"
#include "platform/sound_player.h"
#include "platform/url_opener.h"

#include <QMap>
#include <QStringList>
#include <functional>
#include <vector>

namespace brivana::test {

// Answers at once, or, with `hold`, when the test calls answer() (as a
// keyring does that waits for the user to unlock it).
struct FakeKeyring : Keyring {
    Status failure = Status::Ok; // anything else: every call fails with it
    bool hold = false;
    QMap<QString, QString> entries;
    int calls = 0;
    std::vector<std::function<void()>> held;

    void setAvailable(bool available) { failure = available ? Status::Ok : Status::Unavailable; }

    void write(const QString& key, const QString& secret, Done done) override {
        ++calls;
        later([=, this] {
            if (failure == Status::Ok)
                entries[key] = secret;
            if (done)
                done(failure);
        });
    }
    void read(const QString& key, ReadDone done) override {
        ++calls;
        later([=, this] {
            if (failure != Status::Ok)
                done(failure, QString());
            else if (!entries.contains(key))
                done(Status::NotFound, QString());
            else
                done(Status::Ok, entries[key]);
        });
    }
    void remove(const QString& key, Done done) override {
        ++calls;
        later([=, this] {
            const Status status = failure != Status::Ok ? failure
                                  : entries.remove(key) ? Status::Ok
                                                        : Status::NotFound;
            if (done)
                done(status);
        });
    }
    // Answers the calls held so far, oldest first.
    void answer() {
        auto pending = std::move(held);
        held.clear();
        for (auto& f : pending)
            f();
    }

  private:
    void later(std::function<void()> f) {
        if (hold)
            held.push_back(std::move(f));
        else
            f();
    }
};

// Records every message and question; each question gets `answer`.
struct FakeMessages : MessageBox {
    QStringList shown, titles;
    QStringList asked; // the questions, in order (their titles in `titles` too)
    bool answer = false;
    void show(const QString& text, const QString& title) override {
        shown << text;
        titles << title;
    }
    bool ask(const QString& text, const QString& title) override {
        asked << text;
        titles << title;
        return answer;
    }
};

struct FakeUrls : UrlOpener {
    QStringList opened;
    void open(const QString& url) override { opened << url; }
};

struct FakeHttp : HttpClient {
    std::string body;
    QStringList requested;
    std::function<void()> during; // runs while the request is under way
    // A GET is recorded as its address, a POST as "POST <address> <body>".
    HttpResponse get(const std::string& url, const HttpLimits& limits) override {
        if (!limits.postBody)
            return get(url);
        requested << QStringLiteral("POST %1 %2")
                         .arg(QString::fromStdString(url),
                              QString::fromStdString(*limits.postBody));
        return answer();
    }
    HttpResponse get(const std::string& url) override {
        requested << QString::fromStdString(url);
        return answer();
    }
    HttpResponse answer() {
        if (during)
            during();
        HttpResponse response;
        response.connected = response.complete = true;
        response.status = 200;
        response.contentType = "text/html";
        response.body = body;
        return response;
    }
};

struct SilentSound : SoundPlayer {
    void play(const QString&) override {}
};

} // namespace brivana::test
