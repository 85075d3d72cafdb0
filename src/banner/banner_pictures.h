#pragma once
// The banner's pictures, drawn in code at their design sizes (pixels).
#include <QPixmap>

class QPainter;

namespace brivana {

// Dark grey-blue with bevelled panel outlines, painted at the size it is
// shown at (its design is 1044 x 87, also the size for an empty one; the
// panels keep their places in proportion, their outlines stay one pixel
// wide).
// `secondWider` and `thirdWider` widen the second and third columns' panels
// (pixels; the third moves right by the first), the advert's narrowing by both.
void PaintBackdrop(QPainter& p, QSize size, int secondWider = 0, int thirdWider = 0);
// The sunken outline behind the advertisement on a backdrop of `size`: the
// rectangle its one-pixel lines are drawn on (empty when nothing is left of it).
QRect AdvertOutline(QSize size, int taken = 0);
QPixmap LogoPicture();      // 35 x 36
QPixmap ClosePicture();     // 16 x 14: a cross on a small button face
QPixmap ArrowUpPicture();   // 8 x 12: green up arrow on grey
QPixmap ArrowDownPicture(); // 7 x 12: red down arrow on grey
QPixmap SoundOnPicture();   // 18 x 17: speaker with waves
QPixmap SoundOffPicture();  // 18 x 17: speaker struck through

} // namespace brivana
