#pragma once
// Pictures kept by the display server, each shown in a window with one small
// request instead of a repaint: for a look that comes back again and again
// (a blinking indicator's two colours).
#include "platform/window_system.h"

#include <QPoint>
#include <cstdint>

namespace brivana {

class WindowPictures {
  public:
    using PictureId = uint32_t;
    // A picture's pixels: rows of 32-bit premultiplied 0xAARRGGBB values in
    // the machine's byte order, each row `width` pixels long, one after the
    // other (as a QImage in Format_ARGB32_Premultiplied keeps them).
    struct Pixels {
        int width = 0, height = 0;
        const uint32_t* data = nullptr;
    };
    virtual ~WindowPictures() = default;
    // Keeps a picture in the display server, for showing in `window` (a
    // top-level window's native id); 0 when it cannot (a format the server
    // does not take as it stands, a window that is gone).
    virtual PictureId keep(WindowId window, const Pixels& pixels) = 0;
    // Copies a kept picture into `window` with its top-left corner at `at`
    // (the window's pixels); false when it could not be sent.
    virtual bool show(WindowId window, PictureId picture, QPoint at) = 0;
    // Lets the server forget a kept picture.
    virtual void drop(PictureId picture) = 0;
};

} // namespace brivana
