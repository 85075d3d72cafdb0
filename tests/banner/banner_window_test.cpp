// BannerWindow on the offscreen platform: controls found by objectName, a real
// database file and a quote portal on the loopback.
#include "app/app_state.h"
#include "app/services.h"
#include "banner/banner_layout.h"
#include "banner/banner_pictures.h"
#include "banner/banner_widgets.h"
#include "banner/banner_window.h"
#include "docking/banner_docking.h"
#include "platform/http/curl_http_client.h"
#include "platform/keyring.h"
#include "platform/message_box.h"
#include "platform/url_opener.h"
#include "quote_portal.h"
#include "support/fake_banner.h"
#include "support/manual_clock.h"
#include "support/test_database.h"
#include "support/wait_until.h"
#include "web/qstring_print.h"
#include "web/testing/inline_web_worker.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <thread>

namespace brivana {
namespace {

using namespace std::chrono_literals;
using test::WaitUntil;

using test::QuotePage;

// Creates the one QApplication on the first call and returns it on every later call; each test
// calls it before making any widget. argc and argv are static because Qt requires them to stay
// valid for the application's whole lifetime.
QApplication& App() {
    static int argc = 1;
    static char name[] = "banner_window_test";
    static char* argv[] = {name, nullptr};
    // Never destroyed: its end would come after the statics it relies on.
    static auto* app = new QApplication(argc, argv);
    return *app;
}

// Docking as the banner sees it, for a 1024 x 768 screen with a 30-pixel
// taskbar; records the calls.
struct FakeDocking : BannerDocking {
    // Keeps a reference to the AppState. In the fixture, state is declared before docking, so it
    // is built first and destroyed last.
    explicit FakeDocking(AppState& s) : state(s) {}
    AppState& state;
    QStringList calls;
    quintptr placed = 0;
    int arranges = 0;
    int screenChangeOnArrange = 0;      // this ArrangeDesktop call reports a new screen size
    std::function<void(int)> onArrange; // runs at the start of each ArrangeDesktop
    std::function<void()> changed;      // the banner's call for a pass

    // The fields in order are screen height, width, taskbar height, divisor and banner height, as
    // the screen-size test fills them. 768 / 12 gives the banner height of 64.
    ScreenMetrics metrics{768, 1024, 30, 12, 64};
    // The top edge 674 is 768 − 30 − 64. The load test expects the banner's geometry to equal this
    // rect, so a change here changes that expectation.
    QRect docked{0, 674, 1024, 67};

    // Overwrites the shared screen metrics with the fake ones but puts back the PixelRatio already
    // in the state, so the platform's scale survives each read.
    void ReadScreenMetrics() override {
        calls << "metrics";
        const double ratio = state.screenMetrics.PixelRatio;
        state.screenMetrics = metrics;
        state.screenMetrics.PixelRatio = ratio;
    }
    // Keeps the native window id so the load test can compare it with winId().
    void PlaceBanner(quintptr window) override {
        calls << "place";
        placed = window;
    }
    QRect BannerGeometry() const override { return docked; }
    void setDesktopChanged(std::function<void()> c) override { changed = std::move(c); }
    // Counts passes and hands the hook the 1-based pass number. It reports a screen-size change
    // only on the pass equal to screenChangeOnArrange. With the default 0 it never does, because
    // the count is at least 1 after the increment.
    bool ArrangeDesktop() override {
        ++arranges;
        calls << "arrange";
        if (onArrange)
            onArrange(arranges);
        return arranges == screenChangeOnArrange;
    }
    void ClearKnownWindows() override { calls << "clear"; }
    void RestoreWindows() override { calls << "restore"; }
    bool refused = false; // the desktop keeps the banner from docking
    bool DockRefused() const override { return refused; }
};

// Records each address instead of opening it.
struct RecordingUrls : UrlOpener {
    QStringList opened;
    void open(const QString& url) override { opened << url; }
};
// Keeps only the text of each message; the title is dropped.
struct NoMessages : MessageBox {
    QStringList shown;
    void show(const QString& text, const QString&) override { shown << text; }
};
// Answers every request at once, inside the call, with Unavailable, so nothing waits on a
// callback.
struct NoKeyring : Keyring {
    void write(const QString&, const QString&, Done done) override { done(Status::Unavailable); }
    void read(const QString&, ReadDone done) override { done(Status::Unavailable, QString()); }
    void remove(const QString&, Done done) override { done(Status::Unavailable); }
};

// Encodes a 40 x 10 picture of one colour as PNG in memory. The advert test serves these bytes and
// compares the saved copy with them byte for byte.
QByteArray PngBytes(QColor colour) {
    QImage image(40, 10, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A format with no writer in this Qt build fails the expectation here, instead of passing quietly
// as an empty file that "shows nothing".
QByteArray ImageBytes(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format)) << format;
    return bytes;
}

// A GIF of `frames` frames of 1 x 1 pixel, black and white in turn, on a
// `side` x `side` screen; each frame on show for `centiseconds` when given.
QByteArray GifBytes(int frames, int side = 1, int centiseconds = 0) {
    // Builds the file byte by byte so that frame count, screen size and delay can be set exactly,
    // beyond what QImage can write.
    QByteArray gif("GIF89a");
    // The screen's width and height are each written as two bytes, low byte first. For example,
    // side 300 writes 0x2C then 0x01.
    gif += char(side & 0xff);
    gif += char(side >> 8);
    gif += char(side & 0xff);
    gif += char(side >> 8);
    gif += QByteArray("\x80\x00\x00"
                      "\x00\x00\x00\xff\xff\xff",
                      9); // two colours
    // When a delay is given, each frame is preceded by the block that carries it. The frame's own
    // bytes follow.
    for (int i = 0; i < frames; ++i) {
        if (centiseconds > 0) {
            gif += QByteArray("\x21\xf9\x04\x00", 4);
            // The delay takes two bytes, low first. 20 centiseconds writes 20 then 0, which is the
            // 200 ms the animation test counts on.
            gif += char(centiseconds & 0xff);
            gif += char(centiseconds >> 8);
            gif += QByteArray("\x00\x00", 2);
        }
        gif += QByteArray("\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02", 12);
        // Even frames take one data string and odd frames the other, which gives the black and
        // white alternation.
        gif += QByteArray(i % 2 ? "\x4c\x01\x00" : "\x44\x01\x00", 3);
    }
    // The ';' closes the stream after the last frame.
    gif += ';';
    return gif;
}

// Only GIF, PNG and JPEG reach a decoder, and only within the limits on frame
// size and frame count; every other format Qt could read shows nothing.
TEST(AdvertPanelTest, DecodesOnlyGifPngAndJpegWithinTheLimits) {
    App();
    QTemporaryDir dir;
    // Every case is stored under a .swf name. PNG and JPEG bytes under this name are still shown,
    // so the panel decides by content, not by the extension.
    const QString path = dir.filePath("Adv.swf");
    test::ManualClock clock;
    // The panel's timing comes from the manual clock, which the test moves by hand.
    AdvertPanel panel(clock, nullptr);
    panel.resize(200, 30);
    const QImage picture = [] {
        QImage image(40, 10, QImage::Format_RGB32);
        image.fill(Qt::blue);
        return image;
    }();
    const QImage tooWide = [] {
        QImage image(AdvertPanel::kMaxFrameSide + 1, 1, QImage::Format_RGB32);
        image.fill(Qt::blue);
        return image;
    }();
    struct Case {
        const char* what;
        QByteArray bytes;
        bool shown;
    };
    // Each limit is tried on both sides. kMaxFrames frames are shown and one more is refused. A
    // screen or frame side of kMaxFrameSide + 1 is refused.
    const std::vector<Case> cases = {
        {"PNG", ImageBytes(picture, "PNG"), true},
        {"JPEG", ImageBytes(picture, "JPEG"), true},
        {"GIF of one frame", GifBytes(1), true},
        {"GIF at the frame limit", GifBytes(AdvertPanel::kMaxFrames), true},
        {"GIF with one frame too many", GifBytes(AdvertPanel::kMaxFrames + 1), false},
        {"GIF on a screen too large", GifBytes(1, AdvertPanel::kMaxFrameSide + 1), false},
        {"PNG too wide", ImageBytes(tooWide, "PNG"), false},
        {"TIFF", ImageBytes(picture, "TIFF"), false},
        {"WebP", ImageBytes(picture, "WEBP"), false},
        {"BMP", ImageBytes(picture, "BMP"), false},
        {"SVG",
         "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='10'>"
         "<rect width='40' height='10' fill='blue'/></svg>",
         false},
    };
    // One file is truncated and rewritten for each case, and setMovie runs again. A refused case
    // that follows a shown one must therefore also clear the earlier picture.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        file.close();
        panel.setMovie(path);
        // A non-null pixmap is this test's measure of "shown".
        EXPECT_EQ(!panel.pixmap().isNull(), c.shown);
    }
}

// An animation runs on its own frame timer while the panel is on show: each
// frame stays its delay, the first follows the last, the frames are decoded
// once; a hidden panel or a still picture sets no timer.
TEST(AdvertPanelTest, AnimationShowsEachFrameForItsDelayWhileOnShowOnly) {
    App();
    QTemporaryDir dir;
    const QString path = dir.filePath("Adv.swf");
    // The QFile closes when the lambda ends, so the bytes are on disk before setMovie reads them.
    // An ASSERT inside the lambda leaves only the lambda, not the test.
    auto write = [&](const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    };
    test::ManualClock clock;
    AdvertPanel panel(clock, nullptr);
    panel.resize(20, 20);
    // Renders the panel and samples its centre pixel.
    auto shown = [&] { return panel.grab().toImage().pixelColor(10, 10); };

    // Two frames of 1 x 1 pixel, each with a delay of 20 centiseconds.
    write(GifBytes(2, 1, 20)); // 200 ms a frame
    panel.setMovie(path);
    EXPECT_FALSE(panel.animating()); // not on show
    panel.show();
    EXPECT_TRUE(panel.animating());
    EXPECT_EQ(shown(), QColor(Qt::black));
    // Traced with 200 ms frames: at 199 ms the first frame is still shown, at 200 ms the second,
    // at 400 ms the first again, and at 600 ms the second. The manual clock fires the panel's
    // timer with no real waiting.
    clock.advance(199ms);
    EXPECT_EQ(shown(), QColor(Qt::black)) << "the first frame stays its delay";
    clock.advance(1ms);
    EXPECT_EQ(shown(), QColor(Qt::white));
    clock.advance(200ms);
    EXPECT_EQ(shown(), QColor(Qt::black)) << "the first frame follows the last";
    clock.advance(200ms);
    EXPECT_EQ(shown(), QColor(Qt::white));
    // Three frame changes have happened but only two decodes, so frames are kept after the first
    // loop.
    EXPECT_EQ(panel.decodedFrames(), 2); // the second loop decodes nothing

    // Hiding stops the frame timer, and showing again restarts it.
    panel.hide();
    EXPECT_FALSE(panel.animating());
    panel.show();
    EXPECT_TRUE(panel.animating());

    // A still picture sets no timer.
    write(PngBytes(Qt::blue));
    // A still PNG replaces the running animation and stops its timer.
    panel.setMovie(path);
    EXPECT_FALSE(panel.animating());
    EXPECT_EQ(shown(), QColor(Qt::blue));
}

class BannerWindowTest : public ::testing::Test {
  protected:
    // Every test starts with a fresh database file, two symbols, an alert sound and a loopback
    // portal.
    void SetUp() override {
        App(); // the desktop's locale as LANG sets it: the quote must not depend on it
        store = db.open();
        ASSERT_TRUE(store);
        // Thresholds 30 / 40: the last trade of 23.50 lies below the low one.
        for (const char* symbol : {"ZZZ", "AAA"}) {
            ASSERT_TRUE(store->ReplaceStock(symbol, "Name", "NYSE").ok());
            ASSERT_TRUE(store->SaveThresholds("30", "40", symbol).ok());
        }
        // The paths are rooted in the temporary database folder, so the alert sound and the advert
        // copy go there and vanish with it.
        state.paths = AppPaths::Portable(db.dir.path());
        state.StockDatabase = store.get();
        ASSERT_TRUE(QDir(db.dir.path()).mkpath("Alert"));
        // A real alert file is copied in, because the refresh's alert check plays this path, as
        // the screen-size test expects.
        ASSERT_TRUE(
            QFile::copy(BRIVANA_SOURCE_DIR "/data/Alert/1.WAV", state.paths.alert("1.WAV")));
        // The site configuration is pointed at the loopback portal, so every quote and advert
        // request goes to it.
        PointAtPortal(state.siteConfig, portal);
        // The first value is the last trade the banner shows, 23.50 for AAA.
        portal.page("AAA", QuotePage("23.50", "22.00"));
        portal.page("ZZZ", QuotePage("99.00", "100.00"));
    }
    // Destroys the window while every service it was given still exists.
    void TearDown() override { banner.reset(); }

    // Each call builds a new window and replaces any earlier one. Without docking,
    // services.docking is null and the banner places itself. The callback records the parent the
    // banner passes when the control panel is asked for.
    BannerWindow& make(bool withDocking = true) {
        services.docking = withDocking ? &docking : nullptr;
        banner = std::make_unique<BannerWindow>(
            state, services, &tray, [this](QWidget* parent) { panelParents << parent; });
        return *banner;
    }
    // Controls are found by their objectName, the names ControlName gives.
    template <class T> T* find(const char* name) {
        return banner->findChild<T*>(QString::fromLatin1(name));
    }
    QString text(const char* name) { return find<QLabel>(name)->text(); }

    TestDatabase db;
    std::unique_ptr<Store> store;
    test::Portal portal;
    AppState state;
    CurlHttpClient http;
    // The worker takes the HTTP client by reference, so http must be declared first.
    test::InlineWebWorker web{http};
    NoMessages messages;
    RecordingUrls urls;
    test::RecordingSound sound;
    NoKeyring keyring;
    test::RecordingTray tray;
    FakeDocking docking{state};
    // The scheduler runs on this clock; tests advance it instead of waiting.
    test::ManualClock clock;
    // Services binds the members above by reference. Declaration order is construction order, so
    // they must all come before it. banner is declared last, so it is destroyed first.
    Services services{web, messages, urls, sound, keyring, clock, nullptr};
    QList<QWidget*> panelParents;
    std::unique_ptr<BannerWindow> banner;
};

TEST_F(BannerWindowTest, WindowAndControlsAsDesigned) {
    BannerWindow& b = make();
    EXPECT_EQ(b.windowTitle(), "frmBanner");
    EXPECT_TRUE(b.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(b.windowType(), Qt::Window); // a normal top-level: the docking makes it a dock
    EXPECT_FALSE(b.windowFlags() & Qt::X11BypassWindowManagerHint);
    // Every control in AllControls must exist under its designed name.
    for (Control c : AllControls())
        EXPECT_NE(b.findChild<QWidget*>(ControlName(c)), nullptr) << ControlName(c).toStdString();

    // These are the design-time texts each label shows before any quote is loaded.
    const std::pair<const char*, const char*> captions[] = {
        {"liveQuoteCaption", "Live Quote"},
        {"bidAskCaption", "Bid & ASK"},
        {"alertCaption", "Alert"},
        {"volumeCaption", "Volume"},
        {"tradeTime", "day,hour,minute,seconds"},
        {"lastTrade", "20"},
        {"messageLine", "  Message about the Stock Symbol............"},
        {"lowIndicator", "0"},
        {"highIndicator", "0"},
        {"brandName", "Brivanet"}};
    for (auto [name, caption] : captions)
        EXPECT_EQ(text(name), caption) << name;
    EXPECT_EQ(find<QPushButton>("controlPanelButton")->text(), "Control Panel");
    EXPECT_EQ(find<QWidget>("closeButton")->toolTip(), "close the banner");
    EXPECT_EQ(find<IndicatorLabel>("lowIndicator")->backColour(), QColor("#FF0000"));
    EXPECT_EQ(find<IndicatorLabel>("highIndicator")->backColour(), QColor("#00C000"));
    // The top-left pixel is compared with backColour, which proves the colour is painted and not
    // only stored.
    for (const char* name : {"lowIndicator", "highIndicator"}) { // and shows it
        auto* indicator = find<IndicatorLabel>(name);
        EXPECT_EQ(indicator->grab().toImage().pixelColor(0, 0), indicator->backColour()) << name;
    }
    EXPECT_FALSE(find<QComboBox>("symbolBox")->isEditable());
    EXPECT_FALSE(b.Schedule().Running()); // nothing runs before the load
}

TEST_F(BannerWindowTest, LoadDocksLaysOutAndShowsTheFirstSymbolsQuote) {
    BannerWindow& b = make();
    b.Show();
    ASSERT_TRUE(b.IsLoaded());
    // The load reads the screen, docks the window and clears the known windows. No arrange pass
    // appears yet, because the pass comes in a later event-loop turn.
    EXPECT_EQ(docking.calls, (QStringList{"metrics", "place", "clear"}));
    EXPECT_EQ(docking.placed, b.winId());
    // The banner takes the rect BannerGeometry reports, not its own calculation.
    EXPECT_EQ(b.geometry(), QRect(0, 674, 1024, 67));

    // The first symbol in StockID order is selected and its quote shown.
    EXPECT_EQ(find<QComboBox>("symbolBox")->currentText(), "AAA");
    EXPECT_EQ(text("lastTrade"), "23.50");
    EXPECT_EQ(text("tradeTime"), "Trade Time:10:42AM");
    EXPECT_EQ(text("lowIndicator"), "30");
    EXPECT_EQ(find<QLabel>("arrow")->pixmap().toImage(), ArrowUpPicture().toImage());
    EXPECT_EQ(find<QLabel>("soundIndicator")->pixmap().toImage(), SoundOnPicture().toImage());
    // The tray is told once, with true.
    EXPECT_EQ(tray.states, std::vector<bool>{true});
    // Only the selected symbol's quote is requested at load.
    EXPECT_EQ(portal.requested, std::vector<std::string>{"AAA"});
    EXPECT_TRUE(b.Schedule().refreshTimer().isActive());

    // Layout of a 1024 x 67 banner at 96 dpi; edges rounded to whole pixels.
    ASSERT_EQ(b.logicalDpiX(), 96);
    EXPECT_EQ(find<QWidget>("closeButton")->x(), 1007);
    EXPECT_EQ(find<QWidget>("advert")->x(), 627);                               // 627.13
    // Each edge is rounded separately: 829.04 becomes 829 and 627.13 becomes 627, which gives a
    // width of 202.
    EXPECT_EQ(find<QWidget>("advert")->width(), 202);                           // to 829.04
    EXPECT_EQ(find<QWidget>("liveQuoteCaption")->x(), 223);                     // 222.59
    EXPECT_EQ(find<QWidget>("alertCaption")->x(), 427);                         // 427.01
    EXPECT_EQ(find<QWidget>("symbolBox")->geometry().topLeft(), QPoint(10, 6)); // 10.37, 6.28
    EXPECT_EQ(find<QWidget>("tradeTime")->geometry(), QRect(10, 28, 195, 20));
    EXPECT_EQ(find<QWidget>("backdrop")->geometry(), QRect(0, 0, 1024, 77));

    // Fonts for a screen height of 768; the volume value keeps its design font.
    EXPECT_EQ(find<QWidget>("tradeTime")->font().family(), "Tahoma");
    EXPECT_EQ(find<QWidget>("tradeTime")->font().pointSizeF(), 8);
    EXPECT_EQ(find<QWidget>("volume")->font().family(), "MS Sans Serif");
    EXPECT_TRUE(find<QWidget>("volume")->font().bold());

    // The next refresh 10 s after the load.
    clock.advance(10s - 1ms);
    EXPECT_EQ(portal.quoteRequests(), 1u);
    clock.advance(1ms);
    EXPECT_EQ(portal.quoteRequests(), 2u);
}

// Markup in stored names and page values must appear literally.
TEST_F(BannerWindowTest, StoredAndPageTextIsShownAsPlainText) {
    ASSERT_TRUE(store->ReplaceStock("AAA", "<b>Acme</b> &amp; Co", "<i>NYSE").ok());
    portal.page("AAA", QuotePage("<u>23.50</u>", "22.00"));
    BannerWindow& b = make();
    b.Show();
    EXPECT_EQ(text("messageLine"), " Stock Name :  <b>Acme</b> &amp; Co    Stock Market:  <i>NYSE");
    // Plain text format is required on every label that shows stored or downloaded text, so no
    // such text is ever rendered as rich text.
    for (const char* name : {"messageLine", "lastTrade", "tradeTime", "bid", "ask", "volume",
                             "lowIndicator", "highIndicator"})
        EXPECT_EQ(find<QLabel>(name)->textFormat(), Qt::PlainText) << name;
}

TEST_F(BannerWindowTest, LongValuesStayInTheirOwnRoomAndTheCloseImageStaysFree) {
    const std::string wide = "1234567890.123456789";
    // A 20-character value is placed in several fields at once to push each label against its
    // neighbour.
    portal.page("AAA", QuotePage(wide, "22.00", wide, wide, wide));
    BannerWindow& b = make();
    b.Show();
    ASSERT_TRUE(b.IsLoaded());
    // left + width is one past the last pixel (QRect::right() would be one less), so ≤ lets two
    // controls touch but not overlap.
    const auto right = [this](const char* name) {
        const QRect r = find<QWidget>(name)->geometry();
        return r.left() + r.width();
    };
    const auto left = [this](const char* name) { return find<QWidget>(name)->geometry().left(); };
    EXPECT_LE(right("lastTrade"), left("arrow"));
    EXPECT_LE(right("bid"), left("ask"));
    EXPECT_LE(right("ask"), left("alertCaption"));
    EXPECT_LE(right("volume"), left("advert"));
    EXPECT_EQ(text("bid"), QString::fromStdString(wide));
    EXPECT_LE(right("controlPanelButton"), left("closeButton"));
    // childAt at the close image's centre must return the close image itself, so nothing lies over
    // it to swallow the click.
    EXPECT_EQ(b.childAt(find<QWidget>("closeButton")->geometry().center()),
              find<QWidget>("closeButton"));
}

TEST_F(BannerWindowTest, EveryValueShowsWholeAtEveryScreenSize) {
    // The longest values: a price in the millions with four decimals, a
    // twelve-digit volume, thresholds as long.
    ASSERT_TRUE(store->SaveThresholds("9999999.9999", "9999999.9999", "AAA").ok());
    portal.page("AAA", QuotePage("9,999,999.9999", "9,999,998.0000", "999,999,999,999",
                                 "9,999,999.9998", "9,999,999.9999"));
    struct Screen {
        int width, height, divisor;
    };
    // Five screen sizes, each with the divisor the banner height is derived from.
    for (Screen s : {Screen{640, 480, 9}, Screen{800, 600, 9}, Screen{1024, 768, 12},
                     Screen{1920, 1080, 13}, Screen{3840, 2160, 18}}) {
        SCOPED_TRACE(testing::Message() << s.width << "x" << s.height);
        // At a device pixel ratio above 1, the screens narrower than 1920 are skipped.
        if (qApp->devicePixelRatio() > 1 && s.width < 1920)
            continue; // at scale 2 the screens with room for a banner
        // Banner height is the screen height over the divisor, rounded. For example, 1080 / 13 =
        // 83.08 gives 83, and 480 / 9 = 53.33 gives 53.
        const int band = int(std::lround(double(s.height) / s.divisor));
        docking.metrics = {s.height, s.width, 30, s.divisor, band};
        // The banner sits just above the 30-pixel taskbar. For 1920 x 1080 its top is 1080 − 30 −
        // 83 = 967.
        docking.docked = QRect(0, s.height - 30 - band, s.width, band);
        BannerWindow& b = make();
        b.Show();
        ASSERT_TRUE(b.IsLoaded());
        EXPECT_EQ(text("lastTrade"), "9,999,999.9999");
        EXPECT_EQ(text("volume"), "999,999,999,999");
        QList<QRect> boxes;
        for (Control c : kValueControls) {
            auto* value = find<FittingLabel>(ControlName(c).toLatin1().constData());
            SCOPED_TRACE(ControlName(c).toStdString());
            // A negative textRoom means no limit was set, so the contents width applies. Otherwise
            // the room is textRoom less 2 pixels.
            const int room =
                value->textRoom() < 0 ? value->contentsRect().width() : value->textRoom() - 2;
            // The text must fit both the room and the label's contents width.
            EXPECT_LE(QFontMetrics(value->font()).horizontalAdvance(value->text()),
                      std::min(room, value->contentsRect().width()));
            EXPECT_TRUE(b.rect().contains(value->geometry()));
            EXPECT_TRUE(value->isVisibleTo(&b));
            // Each value's box is checked against every box found before it, so no two values
            // overlap.
            for (const QRect& other : boxes)
                EXPECT_FALSE(other.intersects(value->geometry()));
            boxes << value->geometry();
        }
        // The trade time shows whole, with its caption where there is room.
        auto* time = find<QLabel>("tradeTime");
        EXPECT_LE(QFontMetrics(time->font()).horizontalAdvance("10:42AM"), time->width());
        // Dropping the window makes each screen size start from a fresh load.
        banner.reset();
    }
}

TEST_F(BannerWindowTest, WithoutDockingTheBannerPlacesItselfAcrossTheScreenBottom) {
    BannerWindow& b = make(false);
    b.Show();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Without docking, the banner reads the primary screen itself and fills the metrics.
    const ScreenMetrics& m = state.screenMetrics;
    EXPECT_EQ(m.ScreenHeight, screen.height());
    EXPECT_EQ(m.ScreenWidth, screen.width());
    EXPECT_EQ(m.BannerHeight, int(RoundHalfEven(double(m.ScreenHeight) / m.BannerDivisor)));
    // The banner spans the full width, its bottom on the taskbar's top edge.
    EXPECT_EQ(b.geometry(), QRect(0, m.ScreenHeight - m.BannerHeight - m.TaskbarHeight,
                                  m.ScreenWidth, m.BannerHeight));
    EXPECT_EQ(text("lastTrade"), "23.50");
}

TEST_F(BannerWindowTest, DropDownRebuildsTheListWhenTheWatchListChanged) {
    BannerWindow& b = make();
    b.Show();
    auto* combo = find<QComboBox>("symbolBox");

    ASSERT_TRUE(store->ReplaceStock("MMM", "M", "NYSE").ok());
    // Opening the list is what makes the banner compare it with the database.
    combo->showPopup();
    combo->hidePopup();
    EXPECT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemText(1), "MMM");
    // The rebuild leaves nothing selected and starts no refresh: the request count stays at 1.
    EXPECT_EQ(combo->currentIndex(), -1); // nothing selected, no Click
    EXPECT_EQ(portal.quoteRequests(), 1u);

    // The same count after a delete and an add: the list offers the new one.
    ASSERT_TRUE(store->DeleteStock("MMM").ok());
    ASSERT_TRUE(store->ReplaceStock("NNN", "N", "NYSE").ok());
    combo->showPopup();
    combo->hidePopup();
    EXPECT_EQ(combo->itemText(1), "NNN");

    // The user's choice refreshes at once.
    portal.page("ZZZ", QuotePage("101.00", "100.00"));
    // setCurrentIndex does not emit activated, so the test emits it the way a user's pick would.
    combo->setCurrentIndex(2);
    emit combo->activated(2);
    EXPECT_EQ(text("lastTrade"), "101.00");
}

TEST_F(BannerWindowTest, CloseImagePressesUnloadsAndTheBannerCanComeBack) {
    BannerWindow& b = make();
    b.Show();
    auto* close = find<QLabel>("closeButton");
    // While pressed, the close image shows as a sunken panel; the release flattens it and unloads.
    QTest::mousePress(close, Qt::LeftButton);
    EXPECT_EQ(close->frameShape(), QFrame::Panel);
    EXPECT_EQ(close->frameShadow(), QFrame::Sunken);
    QTest::mouseRelease(close, Qt::LeftButton);
    EXPECT_EQ(close->frameShape(), QFrame::NoFrame);

    EXPECT_FALSE(b.IsLoaded());
    EXPECT_FALSE(b.isVisible());
    EXPECT_FALSE(b.Schedule().Running());
    // Unloading gives the windows back to the desktop, as the last docking call shows.
    EXPECT_EQ(docking.calls.last(), "restore");

    // Showing again runs a full load. The metrics are read a second time and the list holds two
    // symbols, not four, so it is rebuilt rather than added to.
    b.Show(); // from the tray: loaded anew
    EXPECT_TRUE(b.IsLoaded());
    EXPECT_TRUE(b.isVisible());
    EXPECT_EQ(docking.calls.count("metrics"), 2);
    EXPECT_EQ(find<QComboBox>("symbolBox")->currentText(), "AAA");
    EXPECT_EQ(find<QComboBox>("symbolBox")->count(), 2);
}

TEST_F(BannerWindowTest, ScheduleRunsOnlyInTheNormalWindowState) {
    BannerWindow& b = make();
    b.Show();
    // Minimising stops the schedule and its refresh timer. Returning to the normal state restarts
    // the timer, and maximising stops it again.
    b.setWindowState(Qt::WindowMinimized);
    EXPECT_FALSE(b.Schedule().Running());
    EXPECT_FALSE(b.Schedule().refreshTimer().isActive());
    b.setWindowState(Qt::WindowNoState);
    EXPECT_TRUE(b.Schedule().refreshTimer().isActive());
    b.setWindowState(Qt::WindowMaximized);
    EXPECT_FALSE(b.Schedule().refreshTimer().isActive());
}

TEST_F(BannerWindowTest, DesktopChangesArrangeTheDesktopAndTheLowIndicatorBlinks) {
    BannerWindow& b = make();
    auto low = [&] { return find<IndicatorLabel>("lowIndicator")->backColour(); };
    // The blink's off phase is the application's Base palette colour.
    const QColor background = QApplication::palette().color(QPalette::Base);
    b.Show();
    // One pass and the first blink step (from BlinkPhase 0: the background)
    // in the event-loop turn after the load.
    QCoreApplication::processEvents();
    EXPECT_EQ(docking.arranges, 1);
    EXPECT_EQ(low(), background);
    EXPECT_TRUE(b.Schedule().blinkTimer().isActive());
    // Each default blink interval flips the low indicator between red and the background.
    const auto blink = BannerScheduler::Intervals{}.blink;
    clock.advance(blink);
    EXPECT_EQ(low(), QColor("#FF0000"));
    clock.advance(blink);
    EXPECT_EQ(low(), background);
    // Nothing changed on the desktop: no more passes. Changes in one turn: one pass.
    EXPECT_EQ(docking.arranges, 1);
    ASSERT_TRUE(docking.changed);
    // Two changes signalled in the same turn lead to one pass once the event loop runs.
    docking.changed();
    docking.changed();
    QCoreApplication::processEvents();
    EXPECT_EQ(docking.arranges, 2);
    // No refresh has run yet, so no alert has been played.
    EXPECT_TRUE(sound.played.isEmpty()); // no refresh yet

    // Inside the thresholds again: the blink stops, the indicator is red.
    ASSERT_TRUE(store->SaveThresholds("20", "40", "AAA").ok());
    b.ShowSymbol("AAA");
    QCoreApplication::processEvents();
    EXPECT_FALSE(b.Schedule().blinkTimer().isActive());
    EXPECT_EQ(low(), QColor("#FF0000"));
}

// A desktop that keeps the banner from docking: said once, after the pass
// that found it, however many passes follow.
TEST_F(BannerWindowTest, ADesktopThatWillNotDockTheBannerIsToldOnce) {
    BannerWindow& b = make();
    b.Show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(docking.changed);
    // The refusal starts after the first pass, so only the passes that follow can find it.
    docking.refused = true;
    for (int pass = 0; pass < 3; ++pass) {
        docking.changed();
        // The second turn lets anything posted by the pass run before the next change.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // The load's pass plus three more make four, with the message shown only once across them.
    EXPECT_EQ(docking.arranges, 4);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.shown[0].startsWith("This desktop does not let the banner dock"));
}

TEST_F(BannerWindowTest, ScreenSizeChangeReloadsInPlaceAndRefreshes) {
    BannerWindow& b = make();
    // The first arrange pass reports a new screen size.
    docking.screenChangeOnArrange = 1;
    b.Show();
    // The reload runs through the event loop, so the test waits up to 20 s for the second pass.
    ASSERT_TRUE(WaitUntil([&] { return docking.arranges >= 2; }, 20000));
    // The first pass leads to restore and then a full load: metrics, place, clear and a new pass.
    EXPECT_EQ(docking.calls.mid(0, 9),
              (QStringList{"metrics", "place", "clear", "arrange", "restore", "metrics", "place",
                           "clear", "arrange"}));
    // Load, the reload's load, and the refresh that follows a reload.
    EXPECT_EQ(portal.quoteRequests(), 3u);
    EXPECT_TRUE(b.isVisible());
    // The refresh after the reload plays the alert once, since 23.50 lies below the low threshold
    // of 30.
    EXPECT_EQ(sound.played, QStringList{state.paths.alert("1.WAV")}); // the refresh's alert check
}

TEST_F(BannerWindowTest, LogoOpensTheHomePageAndTheButtonTheControlPanel) {
    BannerWindow& b = make();
    b.Show();
    QTest::mouseClick(find<QWidget>("logo"), Qt::LeftButton);
    // The logo opens the site's service address.
    EXPECT_EQ(urls.opened, QStringList{state.siteConfig.ServiceAddress});
    QTest::mouseClick(find<QPushButton>("controlPanelButton"), Qt::LeftButton);
    // The control panel is asked for once, with the banner as its parent.
    EXPECT_EQ(panelParents, QList<QWidget*>{&b});
}

TEST_F(BannerWindowTest, AdvertShowsTheDownloadAndKeepsThePreviousCopyWhenADownloadFails) {
    const QByteArray red = PngBytes(Qt::red);
    // The portal answers the advert request with status 200 and the red PNG.
    portal.serveAdvert(200, red.toStdString());
    BannerWindow& b = make();
    b.Show();
    const QString copy = state.paths.advert();
    auto readCopy = [&] {
        QFile f(copy);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    auto* panel = find<QLabel>("advert");
    EXPECT_EQ(readCopy(), red);
    EXPECT_TRUE(WaitUntil([&] { return !panel->pixmap().isNull(); }));

    // A download that fails with 500 leaves the earlier copy in place, and the picture is shown
    // again from it.
    portal.serveAdvert(500);
    b.Unload();
    b.Show(); // the load downloads again
    EXPECT_EQ(readCopy(), red);
    EXPECT_TRUE(WaitUntil([&] { return !panel->pixmap().isNull(); }));

    // A file that is no picture shows nothing and is never run.
    portal.serveAdvert(200, "MZ this is not a picture");
    b.Unload();
    b.Show();
    EXPECT_EQ(readCopy(), "MZ this is not a picture");
    EXPECT_TRUE(panel->pixmap().isNull());
    EXPECT_FALSE(QFile(copy).permissions() & QFile::ExeOwner);
}

} // namespace
} // namespace brivana
