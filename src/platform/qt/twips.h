#pragma once
// Window layouts are given in twips (1/1440 inch) and placed at the screen's
// logical resolution, rounded to the nearest pixel.
#include <QRect>
#include <cmath>

namespace brivana {

class Twips {
  public:
    Twips(double dpiX, double dpiY) : dpiX_(dpiX), dpiY_(dpiY) {}
    int x(double twips) const { return int(std::nearbyint(twips * dpiX_ / 1440.0)); }
    int y(double twips) const { return int(std::nearbyint(twips * dpiY_ / 1440.0)); }
    QRect rect(double left, double top, double width, double height) const {
        return {x(left), y(top), x(width), y(height)};
    }

  private:
    double dpiX_, dpiY_;
};

} // namespace brivana
