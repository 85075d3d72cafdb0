#pragma once
// The banner's proportional layout, in twips (1/1440 inch). A pure function
// over the controls' current boxes: each rule reads what earlier rules left.
// The window converts to pixels once, when it applies the result.
#include "banner/banner_controls.h"

#include <array>

namespace brivana {

struct ControlBox {
    double left = 0, top = 0, width = 0, height = 0;
    double fontSize = 0; // points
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
// themselves and have no design size (the value labels, lblCopyRight) are 0 x 0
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

// Nearest integer, a half going to the even neighbour (2.5 -> 2, 3.5 -> 4).
double RoundHalfEven(double value);

} // namespace brivana
