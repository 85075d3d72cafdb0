#pragma once
// The desktop services a window test hands to its window, all of them
// recording fakes, with a clock the test moves on itself. A fixture derives
// from it, so that its tests read the fakes by their own names (messages,
// urls, keyring...), and builds its Services over the web worker it chose.
#include "app/services.h"
#include "support/fake_services.h"
#include "support/manual_clock.h"

namespace brivana::test {

struct FakeServiceSet {
    FakeMessages messages;
    FakeUrls urls;
    SilentSound sound;
    FakeKeyring keyring;
    ManualClock clock;

    // The services of these fakes, with `web` for the page fetches.
    Services servicesWith(WebWorker& web) { return {web, messages, urls, sound, keyring, clock}; }
};

} // namespace brivana::test
