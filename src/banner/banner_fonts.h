#pragma once
// One font for the banner's captions, values and messages, chosen by the
// screen height.
#include "banner/banner_controls.h"

#include <QString>

namespace brivana {

// Sets a control's font name or size (points); other attributes stay.
class BannerFontTarget {
  public:
    virtual ~BannerFontTarget() = default;
    virtual void setFontName(Control control, const QString& name) = 0;
    virtual void setFontSize(Control control, double points) = 0;
};

// The font name on the thirteen font-following controls, then the caption
// size, the message size and the indicator size on their groups.
void SetBannerFonts(BannerFontTarget& target, const QString& name, double captionSize,
                    double messageSize, double indicatorSize);

// "Terminal" below a screen height of 500 pixels, "Tahoma" otherwise; size 8.
void ApplyBannerFonts(BannerFontTarget& target, int screenHeight);

} // namespace brivana
