#include "banner/tick_scheduler.h"

namespace brivana {

void TickScheduler::Tick() {
    steps_.SwitchTimer(false);
    TickCount = int16_t(TickCount + 1);
    steps_.ArrangeDesktop();
    if (TickCount % RefreshTicks == 0) {
        steps_.RefreshSelectedQuote();
        steps_.ReloadAdvert();
        TickCount = 0;
    }
    if (TickCount % AlertTicks == 0)
        steps_.CheckAlerts(TickCount);
    steps_.SwitchTimer(true);
}

} // namespace brivana
