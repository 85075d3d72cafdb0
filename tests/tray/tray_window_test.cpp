// The tray's hidden window on Qt's offscreen platform, which has no tray:
// its loading, tips, menu and exit.
#include "app/app_state.h"
#include "app/services.h"
#include "docking/banner_docking.h"
#include "support/fake_service_set.h"
#include "tray/tray_host.h"
#include "tray/tray_menu.h"
#include "tray/tray_window.h"
#include "web/testing/inline_web_worker.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <gtest/gtest.h>

using namespace brivana;
using namespace brivana::test;

namespace {

struct RecordingHost : TrayHost {
    QStringList calls;
    void ShowBanner() override { calls << QStringLiteral("ShowBanner"); }
    void CloseBanner() override { calls << QStringLiteral("CloseBanner"); }
    void EndApplication() override { calls << QStringLiteral("EndApplication"); }
    void OpenControlPanel() override { calls << QStringLiteral("OpenControlPanel"); }
    QStringList WatchList() const override { return watchList; }
    void ShowSymbol(const QString& symbol) override { calls << "ShowSymbol " + symbol; }
    QStringList watchList;
};

struct CountingDocking : BannerDocking {
    int measured = 0;
    void ReadScreenMetrics() override { ++measured; }
    void PlaceBanner(quintptr) override {}
    QRect BannerGeometry() const override { return {}; }
    bool ArrangeDesktop() override { return false; }
    void ClearKnownWindows() override {}
    void RestoreWindows() override {}
};

class TrayWindowTest : public ::testing::Test, protected FakeServiceSet {
  protected:
    TrayWindowTest() {
        state.siteConfig.ServiceAddress = QStringLiteral("https://home.example");
        services.docking = &docking;
    }

    QSystemTrayIcon* icon() { return tray.findChild<QSystemTrayIcon*>(); }
    QAction* entry(const char* name) { return tray.findChild<QAction*>(QLatin1String(name)); }

    AppState state;
    FakeHttp http;
    InlineWebWorker web{http};
    CountingDocking docking;
    Services services = servicesWith(web);
    RecordingHost host;
    TrayWindow tray{state, services, host};
};

TEST_F(TrayWindowTest, LoadsOnceWhenShownMeasuringTheScreenThenAddingTheIcon) {
    EXPECT_EQ(docking.measured, 0);
    EXPECT_FALSE(icon()->isVisible());

    tray.show();
    tray.hide();
    tray.show();
    tray.hide();

    EXPECT_EQ(docking.measured, 1);
    EXPECT_TRUE(icon()->isVisible());
    EXPECT_EQ(icon()->toolTip(), QStringLiteral("Brivana--Connected"));
    // There is no tray here: the icon still waits for one, and the user is
    // told once, when asked to (after the banner is shown), not while loading.
    EXPECT_TRUE(messages.shown.isEmpty());
    tray.TellTrayMissing();
    tray.TellTrayMissing();
    EXPECT_EQ(messages.shown, QStringList{QStringLiteral("can't add the tray")});
    EXPECT_EQ(messages.titles, QStringList{QStringLiteral("Brivanet")});
}

TEST_F(TrayWindowTest, TrayStateSetsTheTipAndLoadsTheWindowFirst) {
    const qint64 picture = [&] {
        tray.SetTrayState(true);
        return icon()->icon().cacheKey();
    }();
    EXPECT_EQ(docking.measured, 1);
    EXPECT_EQ(icon()->toolTip(), QStringLiteral("Brivana--Connected"));

    EXPECT_FALSE(tray.SetTrayState(false)) << "no tray took the change";
    EXPECT_EQ(icon()->toolTip(), QStringLiteral("Brivana--Disconnected"));
    EXPECT_NE(icon()->icon().cacheKey(), picture) << "disconnected looks different";

    tray.SetTrayState(true);
    EXPECT_EQ(icon()->toolTip(), QStringLiteral("Brivana--Connected"));
    EXPECT_TRUE(messages.shown.isEmpty()) << "no message box inside a refresh";
}

TEST_F(TrayWindowTest, MenuOffersTheBannerTheControlPanelAndTheWatchListsSymbols) {
    QMenu* menu = tray.findChild<QMenu*>(QStringLiteral("trayMenu"));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title(), QStringLiteral("Vexa"));
    EXPECT_TRUE(entry("homePageAction")->font().bold());
    const auto captions = [menu] {
        QStringList shown;
        for (const QAction* a : menu->actions())
            shown << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return shown;
    };

    // The symbols are listed as the menu opens, afresh each time.
    host.watchList = {QStringLiteral("AAA"), QStringLiteral("B&B")};
    tray.ShowTrayMenu();
    EXPECT_EQ(menu->defaultAction(), entry("homePageAction"));
    EXPECT_EQ(captions(), (QStringList{"Brivana Online", "-", "Visible Banner", "Control Panel",
                                       "-", "AAA", "B&&B", "-", "Exit Applications"}));
    menu->hide();
    host.watchList = {QStringLiteral("CCC")};
    tray.ShowTrayMenu();
    EXPECT_EQ(captions(), (QStringList{"Brivana Online", "-", "Visible Banner", "Control Panel",
                                       "-", "CCC", "-", "Exit Applications"}));
    menu->actions()[5]->trigger();
    tray.findChild<QAction*>(QStringLiteral("controlPanelAction"))->trigger();
    EXPECT_EQ(host.calls, (QStringList{"ShowSymbol CCC", "OpenControlPanel"}));
    menu->hide();
}

TEST_F(TrayWindowTest, EntriesOpenTheHomePageShowTheBannerAndExit) {
    tray.show();
    tray.hide();
    entry("homePageAction")->trigger();
    EXPECT_EQ(urls.opened, QStringList{QStringLiteral("https://home.example")});

    entry("showBannerAction")->trigger();
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("ShowBanner")});

    messages.shown.clear();
    host.calls.clear();
    entry("exitAction")->trigger();
    EXPECT_EQ(host.calls,
              (QStringList{QStringLiteral("CloseBanner"), QStringLiteral("EndApplication")}));
    EXPECT_FALSE(icon()->isVisible());
    // The icon never reached a tray, so there was none to delete.
    EXPECT_EQ(messages.shown, QStringList{QStringLiteral("can't delete the tray")});
}

TEST(TrayMenuPosition, HangsAboveTheTaskbarNearTheBottomRightCorner) {
    ScreenMetrics m;
    m.ScreenWidth = 1024;
    m.ScreenHeight = 768;
    m.TaskbarHeight = 25;
    // A menu that would leave the screen flips left and up from the point.
    EXPECT_EQ(TrayMenuPosition(m, QSize(150, 80)), QPoint(1019 - 150, 743 - 80));
    // With no taskbar the point is the bottom edge itself.
    m.TaskbarHeight = 0;
    EXPECT_EQ(TrayMenuPosition(m, QSize(150, 80)), QPoint(869, 688));
    // A menu of no size stays at the point.
    m.TaskbarHeight = 25;
    EXPECT_EQ(TrayMenuPosition(m, QSize(0, 0)), QPoint(1019, 743));
    // A primary monitor right of another one: the same point on it.
    EXPECT_EQ(TrayMenuPosition(m, QSize(150, 80), QPoint(1280, 0)), QPoint(1280 + 869, 663));
    // At a scale factor of 2 the screen (in device pixels) is half as large
    // to Qt: the same point, halved.
    m.ScreenWidth = 2048;
    m.ScreenHeight = 1536;
    m.TaskbarHeight = 50;
    m.PixelRatio = 2;
    EXPECT_EQ(TrayMenuPosition(m, QSize(150, 80)), QPoint(1019 - 150, 743 - 80));
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
