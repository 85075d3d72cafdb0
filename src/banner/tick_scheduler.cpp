/*
 * Runs one tick in order: the timer goes off, then window tracking runs. Every RefreshTicks ticks
 * come the quote refresh and advert reload, unless one is still in flight. Every AlertTicks ticks
 * the alerts are checked, and finally the timer comes back on.
 */
#include "banner/tick_scheduler.h"

#include <QDebug>
#include <QLoggingCategory>
#include <QString>

#include <exception>

namespace {
Q_LOGGING_CATEGORY(lcTick, "brivana.tick")
}

namespace brivana {

// An exception from a step is caught, logged with the step's name and counted in Faults, so the
// later steps and the timer switch still run.
template <class Step> void TickScheduler::guarded(const char* what, Step&& step) {
    QString why;
    try {
        step();
        return;
    } catch (const std::exception& e) {
        why = QString::fromLocal8Bit(e.what());
    } catch (...) {
        why = QStringLiteral("unknown exception");
    }
    ++Faults;
    qCWarning(lcTick).nospace().noquote()
        << what << " failed in a tick: " << why << " (" << Faults << " so far)";
}

void TickScheduler::Tick() {
    steps_.SwitchTimer(false);
    // ArrangeDesktop may set TickCount back to 0 after this increment.
    TickCount = int16_t(TickCount + 1);
    guarded("window tracking", [this] { steps_.ArrangeDesktop(); });
    if (TickCount % RefreshTicks == 0) {
        if (steps_.RefreshInFlight()) {
            ++SkippedRefreshes;
            qCDebug(lcTick) << "refresh skipped: the previous one is still in flight;"
                            << SkippedRefreshes << "skipped so far";
        } else {
            guarded("quote refresh", [this] { steps_.RefreshSelectedQuote(); });
            guarded("advert reload", [this] { steps_.ReloadAdvert(); });
        }
        // The count is reset even when the refresh was skipped, so the next try waits another full
        // 100 ticks.
        TickCount = 0;
    }
    // This is checked after the reset, so a refresh tick (count 0) also checks alerts.
    if (TickCount % AlertTicks == 0)
        guarded("alert check", [this] { steps_.CheckAlerts(TickCount); });
    steps_.SwitchTimer(true);
}

} // namespace brivana
