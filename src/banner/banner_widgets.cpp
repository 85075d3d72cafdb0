/*
 * The banner's custom widgets. SelfSizingLabel sets its size from its size hint, capped by its
 * text room, whenever its caption or font changes. ImageControl ignores a picture it already
 * shows, draws a stretched picture of exactly its size without scaling, and turns a left press and
 * release inside itself into onClick. It also installs, once, an accessibility factory that
 * presents a clickable image as a button. IndicatorLabel keeps up to two rendered looks, matched
 * by colour and by a LookKey covering everything else that affects its drawing, and while blinking
 * may show them through WindowPictures. BackdropPanel paints PaintBackdrop into the exposed
 * region.
 */
#include "banner/banner_widgets.h"

#include "banner/banner_pictures.h"
#include "banner/paint_now.h"

#include <algorithm>

#include <QAccessibleWidget>
#include <QEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>

namespace brivana {

SelfSizingLabel::SelfSizingLabel(QWidget* parent) : FittingLabel(parent) {
    // A small margin keeps an empty label a few pixels wide, as a measure
    // for what is placed after it.
    setContentsMargins(2, 0, 2, 0);
    setTextFormat(Qt::PlainText); // page and database text, never markup
    setAttribute(Qt::WA_TranslucentBackground);
}

void SelfSizingLabel::setCaption(const QString& text) {
    setText(text);
    FitToText();
}

void SelfSizingLabel::setTextRoom(int pixels) {
    // A negative room means no limit. The label only shrinks here; it never grows to fill new
    // room.
    FittingLabel::setTextRoom(pixels);
    if (pixels >= 0 && width() > pixels)
        resize(pixels, height());
}

void SelfSizingLabel::FitToText() {
    QSize size = sizeHint();
    if (textRoom() >= 0)
        size.setWidth(std::min(size.width(), textRoom()));
    resize(size);
}

void SelfSizingLabel::changeEvent(QEvent* event) {
    FittingLabel::changeEvent(event);
    // A new font changes the size hint, so the label fits itself again.
    if (event->type() == QEvent::FontChange)
        FitToText();
}

namespace {

// A clickable image is a button to a screen reader: named, and pressed by
// its press action.
class ClickableImageAccessible : public QAccessibleWidget {
  public:
    explicit ClickableImageAccessible(ImageControl* image)
        : QAccessibleWidget(image, QAccessible::Button) {}
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override {
        auto* image = static_cast<ImageControl*>(widget());
        if (action == pressAction() && image->onClick)
            image->onClick();
    }
};

QAccessibleInterface* ClickableImageFactory(const QString&, QObject* object) {
    auto* image = dynamic_cast<ImageControl*>(object);
    // Returning null for other objects, or for an image without onClick, lets Qt give them their
    // usual accessible interface.
    return image && image->onClick ? new ClickableImageAccessible(image) : nullptr;
}

} // namespace

ImageControl::ImageControl(QWidget* parent, bool stretch) : QLabel(parent) {
    // A function-local static is initialised once per process, so the factory is installed when
    // the first ImageControl is made.
    static const bool factory = [] {
        QAccessible::installFactory(ClickableImageFactory);
        return true;
    }();
    (void)factory;
    setScaledContents(stretch);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFrameStyle(QFrame::NoFrame);
}

void ImageControl::setPicture(const QPixmap& picture) {
    // The same picture again (the arrow or sound picture at each refresh)
    // needs no new layout or repaint.
    if (!picture.isNull() && pixmap().cacheKey() == picture.cacheKey())
        return;
    setPixmap(picture);
}

// A stretched picture already drawn at the control's size is painted as it
// is, so no scaled copy of it is made or kept.
void ImageControl::paintEvent(QPaintEvent* event) {
    const QPixmap picture = pixmap();
    // Any case other than a stretched picture whose logical size equals the contents area falls
    // back to QLabel's own painting. Example: a 100 x 20 pixmap at pixel ratio 2 has a logical
    // size of 50 x 10.
    if (!hasScaledContents() || picture.isNull() ||
        picture.deviceIndependentSize().toSize() != contentsRect().size()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    // drawFrame keeps the sunken pressed-look border visible on this path.
    drawFrame(&painter);
    painter.drawPixmap(contentsRect().topLeft(), picture);
}

void ImageControl::clearPicture() {
    clear();
}

void ImageControl::mousePressEvent(QMouseEvent* event) {
    if (pressedLook && event->button() == Qt::LeftButton) {
        setFrameShape(QFrame::Panel);
        setFrameShadow(QFrame::Sunken);
        setLineWidth(1);
    }
    QLabel::mousePressEvent(event);
}

void ImageControl::mouseReleaseEvent(QMouseEvent* event) {
    if (pressedLook)
        setFrameStyle(QFrame::NoFrame);
    QLabel::mouseReleaseEvent(event);
    // The click fires only if the button is released inside the control, so dragging off cancels
    // it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        onClick)
        onClick();
}

SymbolComboBox::SymbolComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
}

void SymbolComboBox::showPopup() {
    // The callback runs before the popup opens, so it can refill the items the list will show.
    if (onDropDown)
        onDropDown();
    QComboBox::showPopup();
}

IndicatorLabel::~IndicatorLabel() {
    // Releases any look the display server still holds for this label.
    for (Look& look : looks_)
        ForgetLook(look);
}

void IndicatorLabel::setBackColour(const QColor& colour) {
    if (colour == back_)
        return;
    back_ = colour;
    // An opaque colour covers the whole box: what lies beneath is not painted.
    const bool opaque = back_.isValid() && back_.alpha() == 255;
    setAttribute(Qt::WA_OpaquePaintEvent, opaque);
    Look* look = opaque ? KeepLook() : nullptr;
    // While blinking, an opaque colour is first shown by a server copy. Otherwise, or if that
    // fails, the label is repainted at once.
    if (blinking_ && look && ShowFromServer(*look))
        return;
    PaintNow(this, rect());
}

void IndicatorLabel::setBlinking(bool blinking) {
    if (blinking == blinking_)
        return;
    blinking_ = blinking;
    // The toolkit's own copy of the window learns the look on show, so that
    // it never brings back an older one.
    if (!blinking_)
        PaintNow(this, rect());
}

IndicatorLabel::LookKey IndicatorLabel::lookKey() const {
    return {size(), devicePixelRatioF(), text(), font(), palette(), isEnabled(), textRoom()};
}

IndicatorLabel::Look* IndicatorLabel::keptLook() {
    return lookKey() == keptFor_ ? keptLookOfColour() : nullptr;
}

IndicatorLabel::Look* IndicatorLabel::keptLookOfColour() {
    for (Look& look : looks_) {
        // The full rgba value is compared, so the same colour at another alpha counts as a
        // different look.
        if (look.colour == back_.rgba())
            return &look;
    }
    return nullptr;
}

const QPixmap* IndicatorLabel::keptPicture() {
    const Look* look = keptLook();
    return look ? &look->picture : nullptr;
}

void IndicatorLabel::ForgetLook(Look& look) {
    if (look.inServer != 0 && pictures_)
        pictures_->drop(look.inServer);
    look.inServer = 0;
}

IndicatorLabel::Look* IndicatorLabel::KeepLook() {
    const LookKey key = lookKey();
    // Any change to size, ratio, text, font, palette, enabled state or room makes every kept look
    // stale. They are all dropped, along with their server copies.
    if (!(key == keptFor_)) {
        keptFor_ = key;
        for (Look& look : looks_)
            ForgetLook(look);
        looks_.clear();
    }
    if (Look* kept = keptLookOfColour())
        return kept;
    if (size().isEmpty())
        return nullptr;
    // The picture is sized in device pixels. Example: a 100 x 20 label at ratio 2 gives a 200 x 40
    // picture.
    QPixmap picture(size() * key.ratio);
    picture.setDevicePixelRatio(key.ratio);
    // drawing_ makes paintEvent draw the colour and the text rather than a kept picture while
    // render captures them.
    drawing_ = true;
    render(&picture);
    drawing_ = false;
    // At most two looks are kept: a third colour drops the oldest. Example: after blinking A and
    // B, a C look evicts A.
    if (looks_.size() >= 2) {
        ForgetLook(looks_.front());
        looks_.erase(looks_.begin());
    }
    looks_.push_back({back_.rgba(), std::move(picture), 0});
    return &looks_.back();
}

bool IndicatorLabel::ShowFromServer(Look& look) {
    // The server path is used only for a visible label at pixel ratio 1 with somewhere to keep
    // pictures.
    if (!pictures_ || !isVisible() || devicePixelRatioF() != 1.0)
        return false;
    const WId window = this->window()->internalWinId();
    if (window == 0)
        return false;
    if (look.inServer == 0) {
        const QImage pixels =
            look.picture.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        look.inServer =
            pictures_->keep(window, {pixels.width(), pixels.height(),
                                     reinterpret_cast<const uint32_t*>(pixels.constBits())});
        if (look.inServer == 0) {
            // One failed keep turns the server path off for this label for good.
            pictures_ = nullptr; // the server cannot: painted as usual from now on
            return false;
        }
    }
    // The server places the picture in the top-level window, so the label's origin is mapped into
    // that window's coordinates.
    return pictures_->show(window, look.inServer, mapTo(this->window(), QPoint(0, 0)));
}

void IndicatorLabel::paintEvent(QPaintEvent* event) {
    if (const QPixmap* look = drawing_ ? nullptr : keptPicture()) {
        QPainter painter(this);
        painter.drawPixmap(0, 0, *look);
        return;
    }
    // An invalid colour paints no background, leaving the label transparent.
    if (back_.isValid()) {
        QPainter painter(this);
        painter.fillRect(rect(), back_);
    }
    FittingLabel::paintEvent(event);
}

BackdropPanel::BackdropPanel(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent); // it covers its whole box
}

void BackdropPanel::setWidened(int second, int third) {
    // Unchanged widenings cause no repaint.
    if (second == second_ && third == third_)
        return;
    second_ = second;
    third_ = third;
    update();
}

void BackdropPanel::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // PaintBackdrop covers the whole size; the clip limits the drawing to the exposed area.
    painter.setClipRegion(event->region());
    PaintBackdrop(painter, size(), second_, third_);
}

} // namespace brivana
