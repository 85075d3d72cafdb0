#pragma once
// The banner's proportional layout, in twips (1/1440 inch). A pure function
// over the controls' current boxes: each rule reads what earlier rules left.
// The window converts to pixels once, when it applies the result.
#include "banner/banner_controls.h"
#include "platform/round_half_even.h"

#include <QRect>
#include <QSize>
#include <array>

namespace brivana {

struct ControlBox {
    double left = 0, top = 0, width = 0, height = 0;
};

// The current box of every placed control. What the layout does not set
// keeps the value it had: the design value, or for a label that sizes
// itself to its text, the size it has taken.
class BannerGeometry {
  public:
    ControlBox& operator[](Control c) { return boxes_[size_t(c)]; }
    const ControlBox& operator[](Control c) const { return boxes_[size_t(c)]; }

  private:
    std::array<ControlBox, kControlCount> boxes_{};
};

// Design positions and sizes of the window's controls. Labels that size
// themselves and have no design size (the value labels, copyright) are 0 x 0
// here: the window puts in the size they have taken.
BannerGeometry DesignGeometry();

// The values the rules work out once and share.
struct LayoutMeasures {
    double M = 0;  // left margin of the columns and of the message line
    double RH = 0; // height of the caption labels
    double Y1 = 0; // top of the first row
    double Y2 = 0; // top of the second row
    double CW = 0; // column width
    double G = 0;  // gap between columns
};

// Lays the controls out for a banner window of FW x FH twips (outer size).
LayoutMeasures LayoutBanner(BannerGeometry& g, double FW, double FH);

// A box in twips as pixels at dpiX x dpiY: each edge is rounded to the
// nearest pixel (half to even), so boxes that meet in twips meet in pixels.
QRect TwipsToPixels(const ControlBox& box, double dpiX, double dpiY);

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

// Converts laid-out boxes (twips) to pixels for a banner client area of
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
BannerPixels FitBanner(const BannerGeometry& laidOut, int width, int height, double dpiX,
                       double dpiY, QSize brandText);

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
