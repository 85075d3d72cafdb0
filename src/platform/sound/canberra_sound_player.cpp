#include "platform/sound/canberra_sound_player.h"

#include "platform/app_title.h"

#include <QByteArray>
#include <canberra.h>

namespace brivana {

namespace {
// Every alert plays under the same id, so a new one can cancel the last.
constexpr uint32_t kAlertId = 1;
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
    // Only the file itself: no event id, so no theme sound can stand in for it.
    const int result = ca_context_play(context_, kAlertId, CA_PROP_MEDIA_FILENAME, file.constData(),
                                       CA_PROP_MEDIA_ROLE, "event", CA_PROP_CANBERRA_CACHE_CONTROL,
                                       "never", CA_PROP_CANBERRA_ENABLE, "1", nullptr);
    if (result == CA_ERROR_DISCONNECTED || result == CA_ERROR_STATE)
        reset();
}

} // namespace brivana
