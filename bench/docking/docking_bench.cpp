// Cost of one ArrangeDesktop on a real X server with a window manager, with
// 20 and with 150 client windows: idle (nothing happened since the last
// tick), after a change (a title changed: a full scan, nothing to move), and
// after a window was moved into the banner's band (a scan and a move). Each
// case also reports the X round trips one tick makes.
//
//   scripts/bench-docking        (or: scripts/with-desktop build-bench/bench/docking/bench_docking)
#include "../../tests/docking/x11_test_client.h"
#include "docking/desktop_tracker.h"
#include "platform/x11/x11_window_system.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

namespace brivana {
namespace {

using testing::waitUntil;
using testing::XTestClient;

// A desktop with a docked banner and `count` plain client windows clear of its band.
struct Desktop {
    int count = -1;
    std::unique_ptr<XTestClient> client;
    std::unique_ptr<X11WindowSystem> x11;
    AppState state;
    std::unique_ptr<DesktopTracker> tracker;
    std::vector<xcb_window_t> windows;
    xcb_window_t mover = 0; // the window the "moved" case moves into the band

    void ensure(int n) {
        if (n == count)
            return;
        if (tracker)
            tracker->RestoreWindows();
        tracker.reset();
        x11.reset();
        client = std::make_unique<XTestClient>();
        x11 = X11WindowSystem::open();
        tracker = std::make_unique<DesktopTracker>(*x11, state);
        windows.clear();
        for (int i = 0; i < n; ++i) {
            const int x = (i * 37) % 800;
            const int y = (i * 23) % 400;
            windows.push_back(client->create("Window " + std::to_string(i), x, y, 160, 120));
        }
        mover = client->create("Mover", 300, 200, 300, 200);
        for (xcb_window_t w : windows)
            waitUntil([&] { return client->viewable(w); });
        waitUntil([&] { return client->viewable(mover); });

        const xcb_window_t banner = client->create("frmBanner", 0, 0, 200, 20, false);
        tracker->ReadScreenMetrics();
        tracker->PlaceBanner(banner);
        tracker->ClearKnownWindows();
        client->map(banner);
        waitUntil([&] { return client->viewable(banner); });
        settle();
        count = n;
    }

    // Ticks until a tick neither scans nor moves anything.
    void settle() {
        waitUntil([&] {
            x11->sync();
            const auto scans = x11->counters().scans;
            tracker->ArrangeDesktop();
            return x11->counters().scans == scans;
        });
    }

    void retitle(xcb_window_t w, const std::string& title) {
        xcb_connection_t* c = client->connection();
        xcb_icccm_set_wm_name(c, w, XCB_ATOM_STRING, 8, static_cast<uint32_t>(title.size()),
                              title.data());
        // Handled by the server before the tracker's own sync, so its event is in by then.
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }
};

Desktop& desktop() {
    static Desktop d;
    return d;
}

void report(benchmark::State& state, const X11WindowSystem::Counters& before,
            const X11WindowSystem::Counters& after, uint64_t syncs) {
    const double n = static_cast<double>(state.iterations());
    state.counters["round_trips"] =
        static_cast<double>(after.roundTrips - before.roundTrips - syncs) / n;
    state.counters["scans"] = static_cast<double>(after.scans - before.scans) / n;
}

// One timed tracking tick inside a paused benchmark loop, with the round
// trips and scans it made added to the totals.
void timedTick(benchmark::State& state, Desktop& d, uint64_t& trips, uint64_t& scans) {
    const auto before = d.x11->counters();
    state.ResumeTiming();
    benchmark::DoNotOptimize(d.tracker->ArrangeDesktop());
    state.PauseTiming();
    trips += d.x11->counters().roundTrips - before.roundTrips;
    scans += d.x11->counters().scans - before.scans;
}

void perTick(benchmark::State& state, uint64_t trips, uint64_t scans) {
    state.counters["round_trips"] = static_cast<double>(trips) / state.iterations();
    state.counters["scans"] = static_cast<double>(scans) / state.iterations();
}

void IdleTick(benchmark::State& state) {
    Desktop& d = desktop();
    d.ensure(static_cast<int>(state.range(0)));
    const auto before = d.x11->counters();
    for (auto _ : state)
        benchmark::DoNotOptimize(d.tracker->ArrangeDesktop());
    report(state, before, d.x11->counters(), 0);
}

void TickAfterChange(benchmark::State& state) {
    Desktop& d = desktop();
    d.ensure(static_cast<int>(state.range(0)));
    uint64_t trips = 0, scans = 0;
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        d.retitle(d.windows[0], "Window 0 " + std::to_string(++i % 2));
        d.x11->sync(); // the title's event is in before the tick starts
        timedTick(state, d, trips, scans);
        state.ResumeTiming();
    }
    perTick(state, trips, scans);
}

void TickAfterMove(benchmark::State& state) {
    Desktop& d = desktop();
    d.ensure(static_cast<int>(state.range(0)));
    uint64_t trips = 0, scans = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The user drags the window down into the band; the window manager
        // has handled that before the tick starts.
        const int settled = d.client->box(d.mover).y;
        d.client->move(d.mover, 300, 650);
        waitUntil([&] { return d.client->box(d.mover).y != settled; });
        const int dragged = d.client->box(d.mover).y;
        d.x11->sync();
        timedTick(state, d, trips, scans);
        if (!waitUntil([&] { return d.client->box(d.mover).y < dragged; }))
            state.SkipWithError("the tick did not move the window out of the band");
        d.settle();
        state.ResumeTiming();
    }
    perTick(state, trips, scans);
}

void Scan(benchmark::State& state) {
    Desktop& d = desktop();
    d.ensure(static_cast<int>(state.range(0)));
    const auto before = d.x11->counters();
    for (auto _ : state)
        benchmark::DoNotOptimize(d.x11->scan());
    report(state, before, d.x11->counters(), 0);
}

BENCHMARK(IdleTick)->Arg(20)->Arg(150)->Unit(benchmark::kMicrosecond);
BENCHMARK(TickAfterChange)->Arg(20)->Arg(150)->Unit(benchmark::kMicrosecond);
BENCHMARK(TickAfterMove)->Arg(20)->Arg(150)->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(Scan)->Arg(20)->Arg(150)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace brivana

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("DISPLAY")) {
        std::fprintf(stderr,
                     "bench_docking: needs an X display; run it under scripts/with-desktop\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
