#pragma once
// Painting in the wake-up that changed something.
#include <QRect>
#include <QWidget>

namespace brivana {

// Paints the area there and then while the widget is on show. A blink step
// and an advert frame call this in the wake-up of their own timer: a posted
// update would wake the event loop once more to paint it.
inline void PaintNow(QWidget* widget, const QRect& area) {
    if (widget->isVisible())
        widget->repaint(area);
    else
        widget->update(area);
}

} // namespace brivana
