#include "banner/banner_layout.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace brivana {

QRect TwipsToPixels(const ControlBox& b, double dpiX, double dpiY) {
    const auto px = [](double twips, double dpi) { return int(RoundHalfEven(twips * dpi / 1440)); };
    const int left = px(b.left, dpiX), top = px(b.top, dpiY);
    return QRect(left, top, px(b.left + b.width, dpiX) - left, px(b.top + b.height, dpiY) - top);
}

BannerPixels FitBanner(const BannerGeometry& laidOut, int width, int height, double dpiX,
                       double dpiY, QSize brandText) {
    using C = Control;
    BannerPixels p;
    for (C c : AllControls()) {
        p[c] = TwipsToPixels(laidOut[c], dpiX, dpiY);
        p.room(c) = -1;
    }
    constexpr int kGap = 2; // pixels between a text's end and its neighbour
    const auto roomTo = [&p](C label, int rightEdge) {
        p.room(label) = std::max(0, rightEdge - kGap - p[label].left());
    };
    const auto leftOf = [&p](C c) { return p[c].left(); };
    const auto endOf = [&p](C c) { return p[c].left() + p[c].width(); };

    // The close image stays clear of the button beside it.
    QRect& button = p[C::controlPanelButton];
    if (button.left() + button.width() > leftOf(C::closeButton) - kGap)
        button.setWidth(std::max(0, leftOf(C::closeButton) - kGap - button.left()));

    // The symbol list stands above the trade time.
    QRect& symbols = p[C::symbolBox];
    if (symbols.bottom() >= p[C::tradeTime].top())
        symbols.setBottom(std::max(symbols.top(), p[C::tradeTime].top() - 1));

    // The brand's line inside the banner, below the button, beside the logo.
    QRect& brand = p[C::brandName];
    brand.setBottom(std::min(brand.bottom(), height - 1));
    const auto brandLine = [&brand, brandText] {
        const int w = std::min(brandText.width(), brand.width());
        return QRect(brand.left() + (brand.width() - w) / 2,
                     brand.top() + (brand.height() - brandText.height()) / 2, w,
                     brandText.height());
    };
    if (brandLine().intersects(button))
        brand.setTop(std::min(button.bottom() + 1, height - brandText.height()));
    if (brand.height() < brandText.height())
        brand.setTop(std::max(0, height - brandText.height()));
    const QRect& logo = p[C::logo];
    if (brandLine().intersects(logo) && logo.right() < brand.right())
        brand.setLeft(logo.right() + 1 + kGap);

    // A left-aligned text ends where the next control in its row begins; a
    // value also where its caption's box ends; the message line before the
    // notice, and the notice before the logo and brand (no room: hidden).
    const C obstacles[] = {
        C::symbolBox,    C::tradeTime,      C::liveQuoteCaption,   C::bidAskCaption,
        C::alertCaption, C::volumeCaption,  C::lastTrade,          C::bid,
        C::ask,          C::volume,         C::lowIndicator,       C::highIndicator,
        C::arrow,        C::soundIndicator, C::controlPanelButton, C::logo,
        C::closeButton,  C::copyright};
    const auto nextInRow = [&](C text, int limit) {
        const QRect& t = p[text];
        for (C o : obstacles) {
            const QRect& r = p[o];
            if (o != text && !r.isEmpty() && r.left() > t.left() && r.top() <= t.bottom() &&
                t.top() <= r.bottom())
                limit = std::min(limit, r.left());
        }
        const QRect line = brandLine();
        if (line.top() <= t.bottom() && t.top() <= line.bottom())
            limit = std::min(limit, std::max(t.left(), line.left()));
        if (logo.top() <= t.bottom() && t.top() <= logo.bottom() && logo.right() >= t.left())
            limit = std::min(limit, std::max(t.left(), logo.left()));
        return limit;
    };
    const std::pair<C, C> valueIn[] = {{C::lastTrade, C::liveQuoteCaption},
                                       {C::bid, C::bidAskCaption},
                                       {C::ask, C::bidAskCaption},
                                       {C::volume, C::volumeCaption}};
    for (auto [value, caption] : valueIn)
        roomTo(value, nextInRow(value, endOf(caption)));
    for (C caption : {C::liveQuoteCaption, C::bidAskCaption, C::alertCaption, C::volumeCaption})
        roomTo(caption, nextInRow(caption, width));
    roomTo(C::copyright, nextInRow(C::copyright, width));
    if (p.room(C::copyright) == 0)
        p[C::copyright].setWidth(0);
    roomTo(C::messageLine, nextInRow(C::messageLine, width));
    return p;
}

namespace {

constexpr int kValueGap = 2;        // pixels between neighbours in a row
constexpr int kIndicatorMargin = 4; // pixels of colour either side of a threshold

struct ValueRow {
    Control caption;
    std::vector<std::pair<Control, int>> items; // left to right, with the width each needs
};

// The width a row needs with its items side by side and no caption text.
int TightWidth(const ValueRow& row) {
    int sum = 0;
    for (auto [c, w] : row.items)
        sum += w + kValueGap;
    return sum;
}

// Places a row's items inside [left, right): each where it stands as long as
// it fits, else pushed left by what follows it, else right by what precedes.
// The caption's text ends before the first item. False when they cannot fit.
bool PlaceRow(BannerPixels& p, const ValueRow& row, int left, int right) {
    const size_t n = row.items.size();
    std::vector<int> at(n);
    int x = right;
    for (size_t i = n; i-- > 0;) {
        auto [c, w] = row.items[i];
        at[i] = std::min(p[c].left(), x - w);
        x = at[i] - kValueGap;
    }
    int prevEnd = left;
    for (size_t i = 0; i < n; ++i) {
        at[i] = std::max(at[i], prevEnd);
        prevEnd = at[i] + row.items[i].second + kValueGap;
    }
    for (size_t i = 0; i < n; ++i) {
        auto [c, w] = row.items[i];
        p[c].moveLeft(at[i]);
        p[c].setWidth(w);
        if (p.room(c) >= 0)
            p.room(c) = -1; // the box is the value's own
    }
    if (n > 0) {
        const int room = std::max(0, at[0] - kValueGap - p[row.caption].left());
        const int had = p.room(row.caption) < 0 ? p[row.caption].width() : p.room(row.caption);
        p.room(row.caption) = std::min(had, room);
    }
    return prevEnd - kValueGap <= right;
}

} // namespace

ValuesFit FitValues(BannerPixels& p, const ValueWidths& widths, bool advertGivesWay) {
    using C = Control;
    const auto label = [](int text) { return text + 4; }; // a value label's margins
    const auto indicator = [&p](C c, int text) {
        return std::max(p[c].width(), text + 2 * kIndicatorMargin);
    };
    const ValueRow second[] = {
        {C::liveQuoteCaption,
         {{C::lastTrade, label(widths.last)}, {C::arrow, p[C::arrow].width()}}},
        {C::bidAskCaption, {{C::bid, label(widths.bid)}, {C::ask, label(widths.ask)}}},
    };
    const ValueRow third[] = {
        {C::alertCaption,
         {{C::lowIndicator, indicator(C::lowIndicator, widths.low)},
          {C::highIndicator, indicator(C::highIndicator, widths.high)},
          {C::soundIndicator, p[C::soundIndicator].width()}}},
        {C::volumeCaption, {{C::volume, label(widths.volume)}}},
    };
    const int secondLeft = p[C::liveQuoteCaption].left();
    const auto need = [](const auto& rows, int room) {
        int most = 0;
        for (const ValueRow& r : rows)
            most = std::max(most, TightWidth(r) - room);
        return most;
    };
    ValuesFit result;
    int secondRight = p[C::alertCaption].left() - kValueGap;
    int thirdRight = p[C::advert].left() - kValueGap;
    if (advertGivesWay) {
        const int advert = p[C::advert].width();
        const int shift = std::min(advert, std::max(0, need(second, secondRight - secondLeft)));
        const int widen = std::min(
            advert - shift, std::max(0, need(third, thirdRight - p[C::alertCaption].left())));
        const int taken = shift + widen;
        if (taken > 0) {
            for (C c : {C::alertCaption, C::volumeCaption, C::lowIndicator, C::highIndicator,
                        C::soundIndicator, C::volume})
                p[c].translate(shift, 0);
            for (C c : {C::liveQuoteCaption, C::bidAskCaption})
                p[c].setWidth(p[c].width() + shift);
            for (C c : {C::alertCaption, C::volumeCaption})
                p[c].setWidth(p[c].width() + widen);
            p[C::advert].setLeft(p[C::advert].left() + taken);
            if (p[C::advert].width() < 16)
                p[C::advert].setWidth(0);
            secondRight += shift;
            thirdRight += taken;
            result.secondWider = shift;
            result.thirdWider = widen;
        }
    }
    for (const ValueRow& r : second)
        result.fits = PlaceRow(p, r, secondLeft, secondRight) && result.fits;
    for (const ValueRow& r : third)
        result.fits = PlaceRow(p, r, p[C::alertCaption].left(), thirdRight) && result.fits;
    return result;
}

BannerGeometry DesignGeometry() {
    BannerGeometry g;
    auto set = [&g](Control c, double left, double top, double width, double height) {
        g[c].left = left;
        g[c].top = top;
        g[c].width = width;
        g[c].height = height;
    };
    using C = Control;
    set(C::symbolBox, 180, 90, 2955, 315);
    set(C::lastTrade, 4200, 240, 0, 0);
    set(C::tradeTime, 0, 480, 2745, 285);
    set(C::bid, 3720, 840, 0, 0);
    set(C::ask, 5040, 600, 0, 0);
    set(C::volume, 7425, 720, 0, 0);
    set(C::messageLine, 480, 960, 4905, 195);
    set(C::lowIndicator, 6720, 120, 255, 255);
    set(C::highIndicator, 7560, 120, 255, 255);
    set(C::arrow, 4920, 120, 105, 180);
    set(C::soundIndicator, 8280, 90, 270, 255);
    set(C::liveQuoteCaption, 2880, 240, 2745, 285);
    set(C::bidAskCaption, 2880, 720, 2745, 285);
    set(C::alertCaption, 5280, 120, 2385, 285);
    set(C::volumeCaption, 6120, 600, 1785, 285);
    set(C::controlPanelButton, 12600, 120, 2010, 285);
    set(C::brandName, 13410, 675, 1620, 510);
    set(C::copyright, 8775, 765, 0, 0);
    set(C::logo, 12645, 585, 525, 540);
    set(C::closeButton, 15000, 120, 240, 210);
    set(C::backdrop, 0, 0, 15660, 1305);
    set(C::advert, 9585, 90, 3855, 450);
    return g;
}

LayoutMeasures LayoutBanner(BannerGeometry& g, double FW, double FH) {
    using C = Control;
    auto L = [&g](C c) { return g[c].left; };
    auto T = [&g](C c) { return g[c].top; };
    auto W = [&g](C c) { return g[c].width; };
    auto H = [&g](C c) { return g[c].height; };
    LayoutMeasures m;

    // Backdrop: the whole window, and past its bottom edge.
    g[C::backdrop].left = 0;
    g[C::backdrop].top = 0;
    g[C::backdrop].width = FW;
    g[C::backdrop].height = FH * (1 + 15.0 / 100);
    m.M = FW * 175 / 17280;

    // Right edge: the close image 255 twips in from the window's edge.
    g[C::closeButton].left = FW - 255;
    g[C::brandName].width = FW * 2850 / 15360;
    g[C::brandName].left = FW * 12510 / 15360;

    // The message band along the bottom quarter: the message line fills it.
    const double bandLeft = m.M, bandWidth = FW * 12000 / 15360, bandTop = FH * 720 / 960;
    g[C::messageLine].left = bandLeft;
    g[C::messageLine].top = bandTop;
    g[C::messageLine].height = FH - bandTop;
    g[C::messageLine].width = bandWidth;

    // Two rows of captions.
    m.RH = FH * (290.0 / 960);
    m.Y1 = FH * (90.0 / 960);
    m.Y2 = FH * (395.0 / 960);
    for (C c :
         {C::alertCaption, C::bidAskCaption, C::tradeTime, C::liveQuoteCaption, C::volumeCaption})
        g[c].height = m.RH;
    for (C c : {C::alertCaption, C::liveQuoteCaption, C::symbolBox})
        g[c].top = m.Y1;
    for (C c : {C::bidAskCaption, C::tradeTime, C::volumeCaption})
        g[c].top = m.Y2;

    // Three columns of captions, each about a quarter of the message band's
    // width; the advertisement takes the last quarter.
    m.CW = bandWidth / (4 + 300.0 / 2745);
    m.G = bandWidth / (4 + 105.0 / 2745) * (135.0 / 2745);
    for (C c : {C::alertCaption, C::bidAskCaption, C::tradeTime, C::liveQuoteCaption,
                C::volumeCaption, C::symbolBox})
        g[c].width = m.CW;

    // The advertisement, ending a little beyond the message band. Its left
    // edge is placed from the narrower width, then the picture widens by 50
    // twips to the right, towards the control-panel button.
    g[C::advert].width = m.CW * (1 + 2.0 / 100);
    g[C::advert].left = bandLeft + bandWidth - W(C::advert) + 230;
    g[C::advert].width = m.CW * (1 + 2.0 / 100) + 50;
    g[C::advert].top = T(C::alertCaption) - 55;
    g[C::advert].height = (bandTop - T(C::alertCaption)) * (1 - 20.0 / 100) + 100;

    // Column one: symbol list and trade time; two: live quote and bid/ask;
    // three: alert and chart. The second gap is narrower than the first.
    g[C::symbolBox].left = bandLeft;
    g[C::tradeTime].left = bandLeft;
    g[C::liveQuoteCaption].left = bandLeft + W(C::tradeTime) + m.G * (1 + 80.0 / 100);
    g[C::bidAskCaption].left = L(C::liveQuoteCaption);
    g[C::alertCaption].left = L(C::bidAskCaption) + W(C::tradeTime) + m.G;
    g[C::volumeCaption].left = L(C::alertCaption);

    // Threshold indicators and the sound picture inside the "Alert" row.
    g[C::lowIndicator].top = T(C::alertCaption) + H(C::alertCaption) * 5 / 285;
    g[C::lowIndicator].left = L(C::alertCaption) + W(C::alertCaption) * 720 / 2745;
    g[C::lowIndicator].width = W(C::alertCaption) * 600 / 2745;
    g[C::lowIndicator].height = H(C::alertCaption) * 200 / 285;
    g[C::highIndicator].top = T(C::lowIndicator);
    g[C::highIndicator].width = W(C::lowIndicator);
    g[C::highIndicator].height = H(C::lowIndicator);
    g[C::highIndicator].left = L(C::alertCaption) + W(C::alertCaption) * 1600 / 2745;
    g[C::soundIndicator].top = T(C::highIndicator);
    g[C::soundIndicator].left = L(C::highIndicator) + W(C::highIndicator) * 3000 / 2745;

    // Values inside their captions.
    g[C::lastTrade].top = T(C::liveQuoteCaption) * (1 + 10.0 / 290);
    g[C::lastTrade].left = L(C::liveQuoteCaption) + W(C::liveQuoteCaption) * 1560 / 2745;
    g[C::bid].top = T(C::bidAskCaption) * (1 + 10.0 / 290);
    g[C::bid].left = L(C::bidAskCaption) + W(C::bidAskCaption) * 1000 / 2745;
    g[C::arrow].top = T(C::lastTrade);
    g[C::arrow].left = L(C::lastTrade) + 16 * W(C::lastTrade);
    g[C::arrow].height = H(C::lastTrade);
    g[C::volume].top = T(C::volumeCaption) + H(C::volumeCaption) * 20 / 285;
    g[C::volume].height = H(C::volumeCaption) * 180 / 285;
    g[C::volume].left = L(C::lowIndicator);
    g[C::volume].width = L(C::highIndicator) - L(C::lowIndicator) + W(C::highIndicator);
    g[C::ask].top = T(C::bid);
    g[C::ask].left = L(C::bidAskCaption) + W(C::bidAskCaption) * 1920 / 2745;

    // Right-hand group: close, control-panel button, logo.
    g[C::closeButton].top = T(C::symbolBox);
    g[C::controlPanelButton].top = T(C::symbolBox) * (1 + 80.0 / 100);
    g[C::controlPanelButton].height = H(C::alertCaption);
    g[C::controlPanelButton].left =
        L(C::advert) + W(C::advert) +
        (L(C::closeButton) - L(C::advert) - W(C::advert) - W(C::controlPanelButton)) / 2 + 100;
    g[C::logo].left = L(C::advert) + W(C::advert) + 120;
    g[C::logo].top = T(C::controlPanelButton) + H(C::controlPanelButton) + 2;
    g[C::copyright].top = T(C::messageLine);
    return m;
}

} // namespace brivana
