#include "banner/tick_scheduler.h"

#include <QDebug>
#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcTick, "brivana.tick")
}

namespace brivana {

void TickScheduler::Tick() {
    steps_.SwitchTimer(false);
    TickCount = int16_t(TickCount + 1);
    steps_.ArrangeDesktop();
    if (TickCount % RefreshTicks == 0) {
        if (steps_.RefreshInFlight()) {
            ++SkippedRefreshes;
            qCDebug(lcTick) << "refresh skipped: the previous one is still in flight;"
                            << SkippedRefreshes << "skipped so far";
        } else {
            steps_.RefreshSelectedQuote();
            steps_.ReloadAdvert();
        }
        TickCount = 0;
    }
    if (TickCount % AlertTicks == 0)
        steps_.CheckAlerts(TickCount);
    steps_.SwitchTimer(true);
}

} // namespace brivana
