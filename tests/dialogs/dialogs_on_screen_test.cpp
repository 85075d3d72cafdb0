// The control panel and the sign-in window on small and large screens, in
// English and in German: once shown, the window's frame is on the screen,
// every control lies inside the window's scrolling content or on the screen,
// and the content is never squeezed below the size its layout needs.
#include "app/services.h"
#include "app/startup.h"
#include "control_panel/control_panel_window.h"
#include "panel_fixture.h"
#include "signin/sign_in_window.h"
#include "signin/signin_handover.h"
#include "support/fake_services.h"
#include "support/manual_clock.h"

#include <QApplication>
#include <QGroupBox>
#include <QLibraryInfo>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryFile>
#include <QTest>
#include <QTranslator>
#include <gtest/gtest.h>

using namespace brivana;
using namespace brivana::test;

namespace {

// Four screens of the offscreen platform side by side; the last is a
// 1024 x 768 screen at scale 2, that is 512 x 384 for the windows.
constexpr char kScreens[] = R"({"windowFrameMargins": true, "screens": [
  {"name": "640x480", "x": 0, "y": 0, "width": 640, "height": 480, "logicalDpi": 96},
  {"name": "800x600", "x": 640, "y": 0, "width": 800, "height": 600, "logicalDpi": 96},
  {"name": "1024x768", "x": 1440, "y": 0, "width": 1024, "height": 768, "logicalDpi": 96},
  {"name": "1024x768 at scale 2", "x": 2464, "y": 0, "width": 1024, "height": 768,
   "logicalDpi": 192}]})";

std::string Text(const QRect& r) {
    return QStringLiteral("%1x%2+%3+%4")
        .arg(r.width())
        .arg(r.height())
        .arg(r.x())
        .arg(r.y())
        .toStdString();
}

struct NoHandover : SignInHandover {
    void ShowBanner() override {}
    void ShowAndHideTray() override {}
};

// The program's German texts (and Qt's own) while it lives.
class German {
  public:
    German() { InstallTranslations(*QCoreApplication::instance(), QLocale(QLocale::German)); }
    ~German() {
        for (QTranslator* t : QCoreApplication::instance()->findChildren<QTranslator*>()) {
            QCoreApplication::removeTranslator(t);
            delete t;
        }
    }
};

class DialogsOnScreenTest : public ::testing::Test {
  protected:
    PanelWorld world;
    FakeUrls urls;
    SilentSound sound;
    FakeKeyring keyring;
    test::ManualClock clock;
    Services services{world.web, world.messages, urls, sound, keyring, clock};
    NoHandover handover;

    // Opens the window on `screen`, checks it there and closes it; returns
    // whether its content had to scroll.
    bool Check(QWidget* window, QScreen* screen) {
        window->setScreen(screen);
        window->move(screen->geometry().center()); // opened on it, anywhere
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        const bool scrolls = ExpectOnScreen(*window, screen->availableGeometry());
        window->close();
        return scrolls;
    }

    static bool ExpectOnScreen(QWidget& window, const QRect& room) {
        EXPECT_TRUE(room.contains(window.frameGeometry()))
            << "frame " << Text(window.frameGeometry()) << " on " << Text(room);
        EXPECT_GE(window.frameGeometry().top(), room.top()); // the title bar is reachable
        auto* scroll = window.findChild<QScrollArea*>();
        EXPECT_TRUE(scroll);
        if (!scroll)
            return false;
        QWidget* content = scroll->widget();
        // The layout has the room it needs; where the window is smaller, the
        // scroll bars reach the whole content.
        EXPECT_GE(content->width(), content->minimumSizeHint().width());
        EXPECT_GE(content->height(), content->minimumSizeHint().height());
        const QWidget* view = scroll->viewport();
        EXPECT_GE(scroll->horizontalScrollBar()->maximum(), content->width() - view->width());
        EXPECT_GE(scroll->verticalScrollBar()->maximum(), content->height() - view->height());
        EXPECT_TRUE(room.contains(QRect(view->mapToGlobal(QPoint()), view->size())));
        // Every control shown lies inside its parent, and so inside the
        // content the window scrolls.
        for (const QWidget* w : window.findChildren<QWidget*>()) {
            if (w == content || !w->isVisibleTo(&window) || w->isWindow())
                continue;
            EXPECT_TRUE(w->parentWidget()->rect().contains(w->geometry()))
                << w->metaObject()->className() << " " << w->objectName().toStdString() << " "
                << Text(w->geometry()) << " in " << w->parentWidget()->objectName().toStdString()
                << " " << Text(w->parentWidget()->rect());
        }
        // Even the narrowest screen takes the content's width: it scrolls up
        // and down only.
        EXPECT_LE(content->width(), view->width());
        return content->height() > view->height();
    }
};

TEST_F(DialogsOnScreenTest, EveryControlIsWithinReachOnEveryScreenInEnglishAndGerman) {
    QList<QScreen*> screens;
    for (const char* name : {"640x480", "800x600", "1024x768", "1024x768 at scale 2"})
        for (QScreen* screen : QGuiApplication::screens())
            if (screen->name() == QLatin1String(name))
                screens << screen;
    ASSERT_EQ(screens.size(), 4);
    EXPECT_EQ(screens[3]->geometry().size(), QSize(512, 384)); // scale 2
    EXPECT_EQ(screens[3]->devicePixelRatio(), 2.0);
    world.AddRow("BRK-B.TO", "9999999.9999", "-9999999.9999", "A long company name", "NASDAQ");

    for (const bool german : {false, true}) {
        std::optional<German> translated;
        if (german)
            translated.emplace();
        for (QScreen* screen : screens) {
            SCOPED_TRACE(screen->name().toStdString() + (german ? ", German" : ", English"));
            const bool large = screen->availableGeometry().height() >= 768;
            {
                SCOPED_TRACE("control panel");
                ControlPanelWindow panel(world.state, services);
                const bool scrolls = Check(&panel, screen);
                if (large) {
                    EXPECT_FALSE(scrolls) << "the whole control panel fits a large screen";
                }
            }
            {
                SCOPED_TRACE("sign-in window");
                QPointer<SignInWindow> signin = new SignInWindow(world.state, services, handover);
                const bool scrolls = Check(signin, screen);
                EXPECT_FALSE(scrolls) << "the sign-in window fits every screen";
                delete signin.data();
            }
        }
    }
}

TEST_F(DialogsOnScreenTest, GermanDesktopShowsGermanTexts) {
    German german;
    auto signin = std::make_unique<SignInWindow>(world.state, services, handover);
    EXPECT_EQ(signin->findChild<QPushButton*>("connectButton")->text(), "Verbinden");
    EXPECT_EQ(signin->windowTitle(), "Sign-in Brivana "); // scripts find the window by it
    ControlPanelWindow panel(world.state, services);
    EXPECT_EQ(panel.findChild<QGroupBox*>("findSymbolGroup")->title(), "Symbol suchen");
    EXPECT_EQ(panel.windowTitle(), "Brivana Control Panel   ");
    // Qt's own texts too (the buttons of a message box), where the system has them.
    if (QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_de.qm")) {
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Abbrechen");
    }
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryFile screens;
    if (!screens.open() || screens.write(kScreens) < 0 || !screens.flush())
        return 2;
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(screens.fileName()));
    // The English desktop's numbers, whatever the machine's locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
