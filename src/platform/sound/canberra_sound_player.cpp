#include "platform/sound/canberra_sound_player.h"

#include "platform/app_title.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QFileInfo>
#include <canberra.h>

namespace brivana {

namespace {
// Every alert plays under the same id, so a new one can cancel the last.
constexpr uint32_t kAlertId = 1;
// The name the file's sound is kept under in the sound server: its path,
// size and modification time, so a changed or replaced file is a new sound.
QByteArray CacheName(const QString& path) {
    const QFileInfo info(path);
    const QByteArray key = path.toUtf8() + '\0' + QByteArray::number(info.size()) + '\0' +
                           QByteArray::number(info.lastModified().toMSecsSinceEpoch());
    return "brivana-alert-" +
           QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(16);
}

} // namespace

CanberraSoundPlayer::CanberraSoundPlayer() = default;

CanberraSoundPlayer::~CanberraSoundPlayer() {
    reset();
}

void CanberraSoundPlayer::reset() {
    if (context_)
        ca_context_destroy(context_);
    context_ = nullptr;
}

void CanberraSoundPlayer::play(const QString& path) {
    if (!context_) {
        // Connecting happens at the first play (and again after the server
        // went away), so a sound server that starts later is still found.
        const auto now = RetryBackoff::Clock::now();
        if (!connect_.mayTry(now))
            return;
        if (ca_context_create(&context_) != CA_SUCCESS) {
            context_ = nullptr;
            connect_.failed(now);
            return;
        }
        ca_context_set_driver(context_, "pulse");
        ca_context_change_props(context_, CA_PROP_APPLICATION_NAME, kAppTitle.toUtf8().constData(),
                                CA_PROP_APPLICATION_ID, "com.brivana.banner", nullptr);
        if (ca_context_open(context_) != CA_SUCCESS) {
            reset();
            connect_.failed(now);
            return;
        }
        connect_.succeeded();
    }
    ca_context_cancel(context_, kAlertId);
    const QByteArray file = path.toLocal8Bit();
    // The file itself is the sound: a file name goes before any theme's
    // sound of the same id. The first play uploads the file to the sound
    // server's sample cache (where it stays until the server ends; a few
    // kilobytes per alert file); every later one only asks the server to
    // play it, with no file read and no stream of our own.
    const QByteArray cached = CacheName(path);
    const int result = ca_context_play(context_, kAlertId, CA_PROP_EVENT_ID, cached.constData(),
                                       CA_PROP_MEDIA_FILENAME, file.constData(),
                                       CA_PROP_MEDIA_ROLE, "event", CA_PROP_CANBERRA_CACHE_CONTROL,
                                       "permanent", CA_PROP_CANBERRA_ENABLE, "1", nullptr);
    if (result == CA_ERROR_DISCONNECTED || result == CA_ERROR_STATE)
        reset();
}

} // namespace brivana
