// Fifty refreshes of the banner's schedule against the demo portal while it
// plays one fault after another, and while another process locks the
// database: the refreshes go on, the display shows the disconnected or empty
// state where it should, and no row is lost.
#include "app/app_state.h"
#include "banner/banner_logic.h"
#include "banner/banner_scheduler.h"
#include "platform/http/curl_http_client.h"
#include "platform/sqlite/sqlite_database.h"
#include "support/test_database.h"
#include "web/page_fetch.h"
#include "web/scanners.h"
#include "web/testing/inline_web_worker.h"

#include "demo_portal_process.h"
#include "support/fake_banner.h"
#include "support/manual_clock.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace brivana;
using namespace std::chrono_literals;

namespace {

// The banner's scheduled steps, as the window runs them, on the logic alone.
struct Steps : ScheduledSteps {
    BannerLogic& logic;
    QString symbol;
    int refreshes = 0;
    explicit Steps(BannerLogic& l, QString s) : logic(l), symbol(std::move(s)) {}
    void ArrangeDesktop() override {}
    void RefreshQuoteAndAdvert() override {
        logic.RefreshQuoteAndAdvert(symbol);
        ++refreshes;
    }
    bool RefreshInFlight() const override { return logic.WebBusy(); }
    bool CheckAlerts(bool soundStep) override { return logic.CheckAlerts(soundStep); }
    bool AlertsCrossed() override { return logic.AlertsCrossed(); }
};

bool IsPrice(const QString& text) {
    bool ok = false;
    text.toDouble(&ok);
    return ok;
}

std::vector<QStringList> Rows(Store& store) {
    std::vector<QStringList> out;
    for (const StockRow& r : store.Stocks().value)
        out.push_back({r.StockID, ValueText(r.StockName), ValueText(r.StockMarket),
                       ValueText(r.LQAlrtBottom), ValueText(r.LQAlrtTop)});
    return out;
}

TEST(FaultPortal, BannerKeepsTickingThroughFaultsAndLosesNoRow) {
    test::DemoPortal portal;
    ASSERT_FALSE(portal.address.isEmpty());
    TestDatabase db;
    auto store = db.open();
    for (const char* s : {"ACW", "GLOBX", "CYBD.TO"})
        ASSERT_TRUE(store->ReplaceStock(s, QString(s) + " Inc", "NYSE").ok());
    ASSERT_TRUE(store->SaveThresholds("1", "100000", "ACW").ok());
    const auto rowsBefore = Rows(*store);

    QFile xml(BRIVANA_SOURCE_DIR "/data/KeyData.xml");
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
    AppState state;
    state.paths = AppPaths::Portable(db.dir.path());
    state.StockDatabase = store.get();
    state.siteConfig =
        ParseSiteConfig(xml.readAll().replace("http://127.0.0.1:8765", portal.address.toUtf8()));

    // Short limits so a hanging page costs seconds, not a minute.
    CurlHttpClient http(2000ms, 3000ms);
    test::InlineWebWorker web(http);
    test::FakeDisplay display;
    test::RecordingSound sound;
    test::RecordingTray tray;
    test::ManualClock clock;
    BannerLogic logic(state, web, sound, display, &tray, clock);
    Steps steps(logic, "ACW");
    BannerScheduler scheduler(steps, clock);

    const std::vector<QString> faults = {"none",         "nolabels", "binary", "cutoff", "huge",
                                         "redirectloop", "offline",  "locked", "none",   "binary"};
    int hangs = 0;
    for (int cycle = 0; cycle < 50; ++cycle) {
        // Each held request keeps a server thread: hang only twice.
        QString fault = faults[size_t(cycle) % faults.size()];
        if ((cycle == 12 || cycle == 33) && hangs++ < 2)
            fault = "hang";
        SCOPED_TRACE(("cycle " + QString::number(cycle) + " fault " + fault).toStdString());
        FetchPage(http, portal.address + "/control/fault?mode=" +
                            (fault == "locked" ? QStringLiteral("none") : fault));

        std::unique_ptr<SqliteDatabase> locker;
        if (fault == "locked") {
            QString error;
            locker = SqliteDatabase::Open(db.path, error);
            ASSERT_TRUE(locker);
            ASSERT_EQ(locker->Execute("BEGIN EXCLUSIVE"), "");
        }
        const QString shownBefore = display.caption(Field::lastTrade);
        const int refreshesBefore = steps.refreshes;
        // The refresh timer falling due (the worker answers inline).
        scheduler.Start();
        scheduler.RefreshDue();
        scheduler.Stop();
        ASSERT_EQ(steps.refreshes, refreshesBefore + 1);
        ASSERT_FALSE(tray.states.empty());

        const QString last = display.caption(Field::lastTrade);
        if (fault == "offline") {
            EXPECT_FALSE(tray.states.back());
            EXPECT_EQ(last, "");
            EXPECT_EQ(display.caption(Field::messageLine), "");
            EXPECT_EQ(display.caption(Field::highIndicator), "");
            EXPECT_EQ(display.caption(Field::tradeTime), "Trade Time:");
            continue;
        }
        EXPECT_TRUE(tray.states.back());
        if (fault == "locked") {
            EXPECT_EQ(last, shownBefore); // no row readable: the display is left alone
        } else if (fault == "none" || fault == "huge") {
            EXPECT_TRUE(IsPrice(last)) << last.toStdString();
            EXPECT_TRUE(display.caption(Field::messageLine).contains("ACW Inc"));
            // A price equal to the previous close (early in the portal's day)
            // keeps the arrow as it was, which may be none.
            if (logic.quoteOnShow().previousClose != last) {
                EXPECT_NE(display.arrow, Arrow::None) << last.toStdString();
            }
        } else if (fault != "cutoff") {
            EXPECT_EQ(last, "");
            EXPECT_EQ(display.caption(Field::tradeTime), "Trade Time:");
            EXPECT_EQ(display.arrow, Arrow::None);
            EXPECT_TRUE(display.caption(Field::messageLine).contains("ACW Inc"));
        }
        if (locker)
            locker->Execute("ROLLBACK");
    }
    EXPECT_EQ(hangs, 2);
    EXPECT_EQ(Rows(*store), rowsBefore);
    EXPECT_TRUE(store->SoundSetting().value.has_value());
    EXPECT_TRUE(store->LoginSetting().value.has_value());
    // The price stayed between the thresholds: no alert sound ever played.
    EXPECT_TRUE(sound.played.isEmpty());
}

} // namespace
