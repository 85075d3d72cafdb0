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
    QRect& button = p[C::cmdAddStock];
    if (button.left() + button.width() > leftOf(C::cmd_close) - kGap)
        button.setWidth(std::max(0, leftOf(C::cmd_close) - kGap - button.left()));

    // The symbol list stands above the trade time.
    QRect& symbols = p[C::cboStockID];
    if (symbols.bottom() >= p[C::lblStockTime].top())
        symbols.setBottom(std::max(symbols.top(), p[C::lblStockTime].top() - 1));

    // The brand's line inside the banner, below the button, beside the logo.
    QRect& brand = p[C::Image_vexasymbol];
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
    const QRect& logo = p[C::picLogo];
    if (brandLine().intersects(logo) && logo.right() < brand.right())
        brand.setLeft(logo.right() + 1 + kGap);

    // A left-aligned text ends where the next control in its row begins; a
    // value also where its caption's box ends; the message line before the
    // notice, and the notice before the logo and brand (no room: hidden).
    const C obstacles[] = {C::cboStockID,  C::lblStockTime,   C::lblLiveQuote,      C::lblBidAsk,
                           C::lblAlert,    C::lblChart,       C::lblLiveQuoteValue, C::lblBidValue,
                           C::lblAskValue, C::lblVolumeValue, C::lblWarnBottom,     C::lblWarnTop,
                           C::imgArrow,    C::imgSound,       C::cmdAddStock,       C::picLogo,
                           C::cmd_close,   C::lblCopyRight};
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
    const std::pair<C, C> valueIn[] = {{C::lblLiveQuoteValue, C::lblLiveQuote},
                                       {C::lblBidValue, C::lblBidAsk},
                                       {C::lblAskValue, C::lblBidAsk},
                                       {C::lblVolumeValue, C::lblChart}};
    for (auto [value, caption] : valueIn)
        roomTo(value, nextInRow(value, endOf(caption)));
    for (C caption : {C::lblLiveQuote, C::lblBidAsk, C::lblAlert, C::lblChart})
        roomTo(caption, nextInRow(caption, width));
    roomTo(C::lblCopyRight, nextInRow(C::lblCopyRight, width));
    if (p.room(C::lblCopyRight) == 0)
        p[C::lblCopyRight].setWidth(0);
    roomTo(C::lblDataDisplay, nextInRow(C::lblDataDisplay, width));
    return p;
}

namespace {

constexpr int kValueGap = 2;       // pixels between neighbours in a row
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
        {C::lblLiveQuote,
         {{C::lblLiveQuoteValue, label(widths.last)}, {C::imgArrow, p[C::imgArrow].width()}}},
        {C::lblBidAsk,
         {{C::lblBidValue, label(widths.bid)}, {C::lblAskValue, label(widths.ask)}}},
    };
    const ValueRow third[] = {
        {C::lblAlert,
         {{C::lblWarnBottom, indicator(C::lblWarnBottom, widths.low)},
          {C::lblWarnTop, indicator(C::lblWarnTop, widths.high)},
          {C::imgSound, p[C::imgSound].width()}}},
        {C::lblChart, {{C::lblVolumeValue, label(widths.volume)}}},
    };
    const int secondLeft = p[C::lblLiveQuote].left();
    const auto need = [](const auto& rows, int room) {
        int most = 0;
        for (const ValueRow& r : rows)
            most = std::max(most, TightWidth(r) - room);
        return most;
    };
    ValuesFit result;
    int secondRight = p[C::lblAlert].left() - kValueGap;
    int thirdRight = p[C::picAdv].left() - kValueGap;
    if (advertGivesWay) {
        const int advert = p[C::picAdv].width();
        const int shift = std::min(advert, std::max(0, need(second, secondRight - secondLeft)));
        const int widen = std::min(advert - shift,
                                   std::max(0, need(third, thirdRight - p[C::lblAlert].left())));
        const int taken = shift + widen;
        if (taken > 0) {
            for (C c : {C::lblAlert, C::lblChart, C::lblWarnBottom, C::lblWarnTop, C::imgSound,
                        C::lblVolumeValue})
                p[c].translate(shift, 0);
            for (C c : {C::lblLiveQuote, C::lblBidAsk})
                p[c].setWidth(p[c].width() + shift);
            for (C c : {C::lblAlert, C::lblChart})
                p[c].setWidth(p[c].width() + widen);
            p[C::picAdv].setLeft(p[C::picAdv].left() + taken);
            if (p[C::picAdv].width() < 16)
                p[C::picAdv].setWidth(0);
            secondRight += shift;
            thirdRight += taken;
            result.secondWider = shift;
            result.thirdWider = widen;
        }
    }
    for (const ValueRow& r : second)
        result.fits = PlaceRow(p, r, secondLeft, secondRight) && result.fits;
    for (const ValueRow& r : third)
        result.fits = PlaceRow(p, r, p[C::lblAlert].left(), thirdRight) && result.fits;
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
    set(C::cboStockID, 180, 90, 2955, 315);
    set(C::lblLiveQuoteValue, 4200, 240, 0, 0);
    set(C::lblStockTime, 0, 480, 2745, 285);
    set(C::lblBidValue, 3720, 840, 0, 0);
    set(C::lblAskValue, 5040, 600, 0, 0);
    set(C::lblVolumeValue, 7425, 720, 0, 0);
    set(C::lblDataDisplay, 480, 960, 4905, 195);
    set(C::lblWarnBottom, 6720, 120, 255, 255);
    set(C::lblWarnTop, 7560, 120, 255, 255);
    set(C::imgArrow, 4920, 120, 105, 180);
    set(C::imgSound, 8280, 90, 270, 255);
    set(C::lblLiveQuote, 2880, 240, 2745, 285);
    set(C::lblBidAsk, 2880, 720, 2745, 285);
    set(C::lblAlert, 5280, 120, 2385, 285);
    set(C::lblChart, 6120, 600, 1785, 285);
    set(C::cmdAddStock, 12600, 120, 2010, 285);
    set(C::Image_vexasymbol, 13410, 675, 1620, 510);
    set(C::lblCopyRight, 8775, 765, 0, 0);
    set(C::picLogo, 12645, 585, 525, 540);
    set(C::cmd_close, 15000, 120, 240, 210);
    set(C::imgBackGround, 0, 0, 15660, 1305);
    set(C::picAdv, 9585, 90, 3855, 450);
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
    g[C::imgBackGround].left = 0;
    g[C::imgBackGround].top = 0;
    g[C::imgBackGround].width = FW;
    g[C::imgBackGround].height = FH * (1 + 15.0 / 100);
    m.M = FW * 175 / 17280;

    // Right edge: the close image 255 twips in from the window's edge.
    g[C::cmd_close].left = FW - 255;
    g[C::Image_vexasymbol].width = FW * 2850 / 15360;
    g[C::Image_vexasymbol].left = FW * 12510 / 15360;

    // The message band along the bottom quarter: the message line fills it.
    const double bandLeft = m.M, bandWidth = FW * 12000 / 15360, bandTop = FH * 720 / 960;
    g[C::lblDataDisplay].left = bandLeft;
    g[C::lblDataDisplay].top = bandTop;
    g[C::lblDataDisplay].height = FH - bandTop;
    g[C::lblDataDisplay].width = bandWidth;

    // Two rows of captions.
    m.RH = FH * (290.0 / 960);
    m.Y1 = FH * (90.0 / 960);
    m.Y2 = FH * (395.0 / 960);
    for (C c : {C::lblAlert, C::lblBidAsk, C::lblStockTime, C::lblLiveQuote, C::lblChart})
        g[c].height = m.RH;
    for (C c : {C::lblAlert, C::lblLiveQuote, C::cboStockID})
        g[c].top = m.Y1;
    for (C c : {C::lblBidAsk, C::lblStockTime, C::lblChart})
        g[c].top = m.Y2;

    // Three columns of captions, each about a quarter of the message band's
    // width; the advertisement takes the last quarter.
    m.CW = bandWidth / (4 + 300.0 / 2745);
    m.G = bandWidth / (4 + 105.0 / 2745) * (135.0 / 2745);
    for (C c :
         {C::lblAlert, C::lblBidAsk, C::lblStockTime, C::lblLiveQuote, C::lblChart, C::cboStockID})
        g[c].width = m.CW;

    // The advertisement, ending a little beyond the message band. Its left
    // edge is placed from the narrower width, then the picture widens by 50
    // twips to the right, towards the control-panel button.
    g[C::picAdv].width = m.CW * (1 + 2.0 / 100);
    g[C::picAdv].left = bandLeft + bandWidth - W(C::picAdv) + 230;
    g[C::picAdv].width = m.CW * (1 + 2.0 / 100) + 50;
    g[C::picAdv].top = T(C::lblAlert) - 55;
    g[C::picAdv].height = (bandTop - T(C::lblAlert)) * (1 - 20.0 / 100) + 100;

    // Column one: symbol list and trade time; two: live quote and bid/ask;
    // three: alert and chart. The second gap is narrower than the first.
    g[C::cboStockID].left = bandLeft;
    g[C::lblStockTime].left = bandLeft;
    g[C::lblLiveQuote].left = bandLeft + W(C::lblStockTime) + m.G * (1 + 80.0 / 100);
    g[C::lblBidAsk].left = L(C::lblLiveQuote);
    g[C::lblAlert].left = L(C::lblBidAsk) + W(C::lblStockTime) + m.G;
    g[C::lblChart].left = L(C::lblAlert);

    // Threshold indicators and the sound picture inside the "Alert" row.
    g[C::lblWarnBottom].top = T(C::lblAlert) + H(C::lblAlert) * 5 / 285;
    g[C::lblWarnBottom].left = L(C::lblAlert) + W(C::lblAlert) * 720 / 2745;
    g[C::lblWarnBottom].width = W(C::lblAlert) * 600 / 2745;
    g[C::lblWarnBottom].height = H(C::lblAlert) * 200 / 285;
    g[C::lblWarnTop].top = T(C::lblWarnBottom);
    g[C::lblWarnTop].width = W(C::lblWarnBottom);
    g[C::lblWarnTop].height = H(C::lblWarnBottom);
    g[C::lblWarnTop].left = L(C::lblAlert) + W(C::lblAlert) * 1600 / 2745;
    g[C::imgSound].top = T(C::lblWarnTop);
    g[C::imgSound].left = L(C::lblWarnTop) + W(C::lblWarnTop) * 3000 / 2745;

    // Values inside their captions.
    g[C::lblLiveQuoteValue].top = T(C::lblLiveQuote) * (1 + 10.0 / 290);
    g[C::lblLiveQuoteValue].left = L(C::lblLiveQuote) + W(C::lblLiveQuote) * 1560 / 2745;
    g[C::lblBidValue].top = T(C::lblBidAsk) * (1 + 10.0 / 290);
    g[C::lblBidValue].left = L(C::lblBidAsk) + W(C::lblBidAsk) * 1000 / 2745;
    g[C::imgArrow].top = T(C::lblLiveQuoteValue);
    g[C::imgArrow].left = L(C::lblLiveQuoteValue) + 16 * W(C::lblLiveQuoteValue);
    g[C::imgArrow].height = H(C::lblLiveQuoteValue);
    g[C::lblVolumeValue].top = T(C::lblChart) + H(C::lblChart) * 20 / 285;
    g[C::lblVolumeValue].height = H(C::lblChart) * 180 / 285;
    g[C::lblVolumeValue].left = L(C::lblWarnBottom);
    g[C::lblVolumeValue].width = L(C::lblWarnTop) - L(C::lblWarnBottom) + W(C::lblWarnTop);
    g[C::lblAskValue].top = T(C::lblBidValue);
    g[C::lblAskValue].left = L(C::lblBidAsk) + W(C::lblBidAsk) * 1920 / 2745;

    // Right-hand group: close, control-panel button, logo.
    g[C::cmd_close].top = T(C::cboStockID);
    g[C::cmdAddStock].top = T(C::cboStockID) * (1 + 80.0 / 100);
    g[C::cmdAddStock].height = H(C::lblAlert);
    g[C::cmdAddStock].left =
        L(C::picAdv) + W(C::picAdv) +
        (L(C::cmd_close) - L(C::picAdv) - W(C::picAdv) - W(C::cmdAddStock)) / 2 + 100;
    g[C::picLogo].left = L(C::picAdv) + W(C::picAdv) + 120;
    g[C::picLogo].top = T(C::cmdAddStock) + H(C::cmdAddStock) + 2;
    g[C::lblCopyRight].top = T(C::lblDataDisplay);
    return m;
}

} // namespace brivana
