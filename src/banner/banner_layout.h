#pragma once
// The banner's proportional layout, in pixels. LayoutBanner works out every
// control's box from the window's size and resolution; FitBanner rounds the
// boxes to whole pixels and keeps the text the user reads clear of its
// neighbours; FitValues makes room for the values as they change.
#include "banner/banner_controls.h"
#include "platform/round_half_even.h"

#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <array>

namespace brivana {

// Every control's box, in pixels not yet rounded.
class BannerGeometry {
  public:
    QRectF& operator[](Control c) { return boxes_[size_t(c)]; }
    const QRectF& operator[](Control c) const { return boxes_[size_t(c)]; }

  private:
    std::array<QRectF, kControlCount> boxes_{};
};

// The measures the layout works out first and places the rest by. They
// follow the window's size alone.
struct BannerMeasures {
    // The message band along the bottom quarter: the message line fills it,
    // and the columns start at its left edge.
    QRectF band;
    double captionHeight = 0; // of the captions in both rows
    double firstRow = 0;      // top of the first row
    double secondRow = 0;     // top of the second row
    double columnWidth = 0;   // of each column of captions
    double columnGap = 0;     // between the second and third column; the first is 1.8 times as wide
};
BannerMeasures MeasureBanner(QSizeF window);

// What the layout works from. Sizes that do not follow the window's size
// (the pictures, the buttons, a few offsets) are pixels at 96 dpi, scaled to
// the screen's logical resolution.
struct LayoutInput {
    QSizeF window;               // the window's outer size
    double dpiX = 96, dpiY = 96; // the screen's logical resolution
    // The sizes the self-sizing labels have taken for their captions and
    // fonts; the layout keeps them. (The volume and the message line take
    // the sizes the layout gives them.)
    QSizeF lastTrade, bid, ask, copyright;
};
BannerGeometry LayoutBanner(const LayoutInput& in);

// A box in whole pixels: each edge is rounded to the nearest pixel (half to
// even), so boxes that meet still meet.
QRect PixelBox(const QRectF& box);

// The banner's controls in pixels, ready to apply.
struct BannerPixels {
    std::array<QRect, kControlCount> box{};
    // Pixels from a label's left edge that its text may fill before it meets
    // what stands to its right; -1: its whole box. 0 hides the text.
    std::array<int, kControlCount> textRoom{};
    QRect& operator[](Control c) { return box[size_t(c)]; }
    const QRect& operator[](Control c) const { return box[size_t(c)]; }
    int& room(Control c) { return textRoom[size_t(c)]; }
    int room(Control c) const { return textRoom[size_t(c)]; }
};

// Rounds the laid-out boxes to whole pixels for a banner client area of
// width x height pixels, keeping every place and size except where the text
// the user reads would be covered, cut or pushed out of the banner:
// - each caption's and value's text ends where the next control in its row
//   begins, the message line before the notice, the notice before the logo
//   and brand (no room: the notice is hidden);
// - the brand is clipped to the banner and, when its line would fall below
//   the banner, raised until it fits; when the logo would cover its
//   centred text, the brand's box starts after the logo (brandText: the
//   size of its text, pixels);
// - the control-panel button ends short of the close image;
// - the symbol list ends above the trade time.
BannerPixels FitBanner(const BannerGeometry& laidOut, int width, int height, QSize brandText);

// Pixels each value's whole text needs (0: nothing to show).
struct ValueWidths {
    int last = 0, bid = 0, ask = 0, volume = 0, low = 0, high = 0;
};

// Makes room for every value to show whole, starting from the fitted
// layout. A value stays where the layout put it while it fits there; else
// it and what stands beside it in its row move left, and the row's caption
// gives up the room (its text shortened, to nothing if need be). Where
// `advertGivesWay` and a column still cannot hold its row, the columns to
// its right move right and the advertisement narrows (hidden when nothing
// is left of it). The value labels' boxes take their widths; a threshold
// indicator widens to its text.
struct ValuesFit {
    bool fits = true;    // false: some row still cannot hold its values (placed as well as they go)
    int secondWider = 0; // pixels the second column widened by (the third moved right as much)
    int thirdWider = 0;  // pixels the third column widened by (the advert narrowed by both)
};
ValuesFit FitValues(BannerPixels& p, const ValueWidths& widths, bool advertGivesWay);

} // namespace brivana
