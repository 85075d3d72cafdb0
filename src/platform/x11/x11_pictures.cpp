// Pictures kept by the X server: a pixmap per picture, put once, then copied
// into a window with one CopyArea request each time it is shown.
#include "platform/x11/x11_connection.h"

#include <xcb/xcb.h>

#include <QSysInfo>

#include <algorithm>

namespace brivana {

namespace {

// Whether the server's pixmaps of `depth` take the pixels as they stand: 32
// bits each, little-endian like this machine's (anything else is left to the
// toolkit's own painting).
bool TakesQImagePixels(const xcb_setup_t* setup, uint8_t depth) {
    // The buffer is handed to the server byte for byte, so the server's image byte order and this
    // machine's must both be little-endian.
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST ||
        QSysInfo::ByteOrder != QSysInfo::LittleEndian)
        return false;
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it)) {
        // The first format listed for this depth decides: with 32 bits per pixel and 32-bit row
        // padding, rows of width × 4 bytes need no repacking.
        if (it.data->depth == depth)
            return it.data->bits_per_pixel == 32 && it.data->scanline_pad == 32;
    }
    return false;
}

} // namespace

WindowPictures::PictureId X11WindowSystem::keep(WindowId window, const Pixels& pixels) {
    // Capping each side at 4096 keeps width × height × 4 inside 32 bits (at most 67,108,864) and
    // lets the later casts to 16 bits hold; 0 means no picture, which show and drop turn away.
    if (d->broken() || window == 0 || !pixels.data || pixels.width <= 0 || pixels.height <= 0 ||
        pixels.width > 4096 || pixels.height > 4096)
        return 0;
    const auto bytes =
        static_cast<uint32_t>(pixels.width) * static_cast<uint32_t>(pixels.height) * 4;
    // The maximum request length counts 4-byte units, hence × 4; the whole image goes in one
    // PutImage, with 64 bytes left for its header.
    if (bytes + 64 > xcb_get_maximum_request_length(d->c) * 4)
        return 0;
    const auto geometry = d->reply(xcb_get_geometry_reply, xcb_get_geometry(d->c, window));
    if (!geometry)
        return 0;
    const uint8_t depth = geometry->depth;
    // The pixmap must have the window's depth for CopyArea to accept it, and only depths 24 and 32
    // whose server format matches the buffer's 4-byte pixels are taken.
    if ((depth != 24 && depth != 32) || !TakesQImagePixels(xcb_get_setup(d->c), depth))
        return 0;
    // One context, made on the first keep and shared by every picture; with graphics exposures
    // off, CopyArea sends no exposure events back.
    if (d->pictureGc == 0) {
        d->pictureGc = xcb_generate_id(d->c);
        const uint32_t noExposures = 0;
        xcb_create_gc(d->c, d->pictureGc, window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    }
    const xcb_pixmap_t pixmap = xcb_generate_id(d->c);
    const auto width = static_cast<uint16_t>(pixels.width);
    const auto height = static_cast<uint16_t>(pixels.height);
    xcb_create_pixmap(d->c, depth, pixmap, window, width, height);
    xcb_put_image(d->c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, d->pictureGc, width, height, 0, 0, 0,
                  depth, bytes, reinterpret_cast<const uint8_t*>(pixels.data));
    // The size lets show copy the whole pixmap and lets drop tell known pictures from others.
    d->pictureSizes[pixmap] = {width, height};
    d->flush();
    return pixmap;
}

bool X11WindowSystem::show(WindowId window, PictureId picture, QPoint at) {
    if (d->broken() || window == 0 || picture == 0 || d->pictureGc == 0)
        return false;
    const auto size = d->pictureSizes.find(picture);
    if (size == d->pictureSizes.end())
        return false;
    // The protocol's coordinates are 16-bit, so the position is clamped; the picture is always
    // copied whole from its corner.
    xcb_copy_area(d->c, picture, window, d->pictureGc, 0, 0,
                  static_cast<int16_t>(std::clamp(at.x(), -32768, 32767)),
                  static_cast<int16_t>(std::clamp(at.y(), -32768, 32767)), size->second.first,
                  size->second.second);
    d->flush();
    return true;
}

void X11WindowSystem::drop(PictureId picture) {
    if (d->broken() || picture == 0)
        return;
    // An unknown or already dropped picture frees nothing, so each pixmap is freed once.
    if (d->pictureSizes.erase(picture) == 0)
        return;
    xcb_free_pixmap(d->c, picture);
    d->flush();
}

} // namespace brivana
