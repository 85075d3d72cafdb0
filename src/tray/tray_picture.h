#pragma once
// The program's picture: a white up arrow on a blue disc. The tray shows it,
// and the desktop's menus show it as the program's icon.
#include <QString>

class QPainter;

namespace brivana {

// Paints the picture into a square of `size` pixels at the painter's origin.
// Disconnected, the disc is grey and a red bar crosses it.
void PaintTrayPicture(QPainter& p, int size, bool connected = true);

// The same picture as an SVG document.
QString TrayPictureSvg();

} // namespace brivana
