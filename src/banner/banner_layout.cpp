#include "banner/banner_layout.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace brivana {

// ---- Layout ------------------------------------------------------------------

namespace {

// The caption that places the values and pictures inside it, at the size
// they were drawn at: what stands inside a caption keeps its place and size
// in proportion to the caption's.
constexpr double kCaptionWidth = 183, kCaptionHeight = 19;

} // namespace

BannerMeasures MeasureBanner(QSizeF window) {
    const double w = window.width(), h = window.height();
    BannerMeasures m;
    // The band starts at 35/3456 of the width (10.4 pixels on a banner 1024
    // pixels wide), is 25/32 of the width long and fills the bottom quarter.
    const double bandTop = h * 3 / 4;
    m.band = QRectF(w * 35 / 3456, bandTop, w * 25 / 32, h - bandTop);
    // Two rows of captions.
    m.captionHeight = h * 29 / 96;
    m.firstRow = h * 3 / 32;
    m.secondRow = h * 79 / 192;
    // Three columns, each a little under a quarter of the band: the band
    // holds four captions and 20 pixels for every 183 of caption. The gap
    // is 9/183 of a quarter of the band with 7 pixels for every 183 over.
    m.columnWidth = m.band.width() / (4 + 20 / kCaptionWidth);
    m.columnGap = m.band.width() / (4 + 7 / kCaptionWidth) * (9 / kCaptionWidth);
    return m;
}

BannerGeometry LayoutBanner(const LayoutInput& in) {
    using C = Control;
    const double w = in.window.width(), h = in.window.height();
    const double sx = in.dpiX / 96, sy = in.dpiY / 96; // scale of the fixed sizes
    const BannerMeasures m = MeasureBanner(in.window);
    const double cw = m.columnWidth, ch = m.captionHeight;
    // A place or size inside a caption, from its place or size in the
    // caption it was drawn in.
    const auto across = [cw](double px) { return cw * px / kCaptionWidth; };
    const auto down = [ch](double px) { return ch * px / kCaptionHeight; };
    BannerGeometry g;

    // The backdrop: the whole window, and past its bottom edge.
    g[C::backdrop] = QRectF(0, 0, w, h * (1 + 15.0 / 100));
    g[C::messageLine] = m.band;
    // The copyright notice in the band, after the message line.
    g[C::copyright] = QRectF(585 * sx, m.band.top(), in.copyright.width(), in.copyright.height());

    // Column one: symbol list and trade time; two: live quote and bid/ask;
    // three: alert and volume. The second gap is narrower than the first.
    const double first = m.band.left();
    const double second = first + cw + m.columnGap * (1 + 80.0 / 100);
    const double third = second + cw + m.columnGap;
    g[C::symbolBox] = QRectF(first, m.firstRow, cw, 21 * sy);
    g[C::tradeTime] = QRectF(first, m.secondRow, cw, ch);
    g[C::liveQuoteCaption] = QRectF(second, m.firstRow, cw, ch);
    g[C::bidAskCaption] = QRectF(second, m.secondRow, cw, ch);
    g[C::alertCaption] = QRectF(third, m.firstRow, cw, ch);
    g[C::volumeCaption] = QRectF(third, m.secondRow, cw, ch);

    // The threshold indicators inside the alert caption, the sound indicator
    // after them (200/183 of an indicator's width after the high one's left
    // edge), the volume under them.
    const QRectF low(third + across(48), m.firstRow + down(1.0 / 3), across(40), down(40.0 / 3));
    g[C::lowIndicator] = low;
    const QRectF high(third + across(320.0 / 3), low.top(), low.width(), low.height());
    g[C::highIndicator] = high;
    g[C::soundIndicator] =
        QRectF(high.left() + high.width() * 200 / 183, high.top(), 18 * sx, 17 * sy);
    g[C::volume] =
        QRectF(low.left(), m.secondRow + down(4.0 / 3), high.right() - low.left(), down(12));

    // The values inside their captions, their tops a 29th lower than their
    // row's; the arrow 16 times the last trade's width after it.
    const QRectF last(second + across(104), m.firstRow * (1 + 1.0 / 29), in.lastTrade.width(),
                      in.lastTrade.height());
    g[C::lastTrade] = last;
    g[C::arrow] = QRectF(last.left() + 16 * last.width(), last.top(), 7 * sx, last.height());
    const double valueRow = m.secondRow * (1 + 1.0 / 29);
    g[C::bid] = QRectF(second + across(200.0 / 3), valueRow, in.bid.width(), in.bid.height());
    g[C::ask] = QRectF(second + across(128), valueRow, in.ask.width(), in.ask.height());

    // The advertisement, ending a little beyond the message band. Its left
    // edge is placed from the narrower width, then the picture widens by
    // 3 1/3 pixels to the right, towards the control-panel button.
    const double advertLeft = m.band.right() - cw * (1 + 2.0 / 100) + (15 + 1.0 / 3) * sx;
    const double advertWidth = cw * (1 + 2.0 / 100) + (3 + 1.0 / 3) * sx;
    const double advertEnd = advertLeft + advertWidth;
    g[C::advert] = QRectF(advertLeft, m.firstRow - (3 + 2.0 / 3) * sy, advertWidth,
                          (m.band.top() - m.firstRow) * (1 - 20.0 / 100) + (6 + 2.0 / 3) * sy);

    // The right-hand group. The close image 17 pixels in from the right
    // edge; the control-panel button a little right of the middle between
    // the advertisement and the close image; the logo just under the button
    // (2/15 of a pixel); the brand from 834 to 1024 pixels of a banner 1024
    // pixels wide.
    const QRectF close(w - 17 * sx, m.firstRow, 16 * sx, 14 * sy);
    g[C::closeButton] = close;
    const double buttonWidth = 134 * sx;
    const QRectF button(advertEnd + (close.left() - advertEnd - buttonWidth) / 2 +
                            (6 + 2.0 / 3) * sx,
                        m.firstRow * (1 + 80.0 / 100), buttonWidth, ch);
    g[C::controlPanelButton] = button;
    g[C::logo] = QRectF(advertEnd + 8 * sx, button.bottom() + 2.0 / 15 * sy, 35 * sx, 36 * sy);
    g[C::brandName] = QRectF(w * 834 / 1024, 45 * sy, w * 190 / 1024, 34 * sy);
    return g;
}

// ---- Pixels ----------------------------------------------------------------------

QRect PixelBox(const QRectF& b) {
    const auto px = [](double edge) { return int(RoundHalfEven(edge)); };
    const int left = px(b.left()), top = px(b.top());
    return QRect(left, top, px(b.right()) - left, px(b.bottom()) - top);
}

BannerPixels FitBanner(const BannerGeometry& laidOut, int width, int height, QSize brandText) {
    using C = Control;
    BannerPixels p;
    for (C c : AllControls()) {
        p[c] = PixelBox(laidOut[c]);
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

} // namespace brivana
