#include "banner/banner_widgets.h"

#include "platform/regular_file.h"

#include <QBuffer>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMouseEvent>
#include <QMovie>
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
    if (event->type() == QEvent::FontChange)
        FitToText();
}

ImageControl::ImageControl(QWidget* parent, bool stretch) : QLabel(parent) {
    setScaledContents(stretch);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFrameStyle(QFrame::NoFrame);
}

void ImageControl::setPicture(const QPixmap& picture) {
    setPixmap(picture);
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
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        onClick)
        onClick();
}

SymbolComboBox::SymbolComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
}

void SymbolComboBox::showPopup() {
    if (onDropDown)
        onDropDown();
    QComboBox::showPopup();
}

namespace {

// The picture formats an advert comes in, told by their first bytes; the
// decoder of that format alone reads it, never any other that Qt has.
QByteArray AdvertFormat(const QByteArray& data) {
    if (data.startsWith("GIF87a") || data.startsWith("GIF89a"))
        return "gif";
    if (data.startsWith("\x89PNG\r\n\x1a\n"))
        return "png";
    if (data.startsWith("\xff\xd8\xff"))
        return "jpeg";
    return {};
}

// The format's decoder accepts the data and every frame stays within the
// limits (read from the headers: nothing is decoded here).
bool AdvertWithinLimits(const QByteArray& data, const QByteArray& format, QSize& firstFrame) {
    // A GIF's frames are drawn on its logical screen, which the decoder
    // allocates whatever size the frames themselves have.
    if (format == "gif") {
        if (data.size() < 10)
            return false;
        auto word = [&](int at) { return uchar(data[at]) | uchar(data[at + 1]) << 8; };
        if (word(6) > AdvertPanel::kMaxFrameSide || word(8) > AdvertPanel::kMaxFrameSide)
            return false;
    }
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    if (!reader.canRead())
        return false;
    const int frames = qMax(1, reader.imageCount());
    if (frames > AdvertPanel::kMaxFrames)
        return false;
    for (int i = 0; i < frames; ++i) {
        if (i > 0 && !reader.jumpToImage(i))
            break;
        const QSize size = reader.size();
        if (!size.isValid() || size.width() > AdvertPanel::kMaxFrameSide ||
            size.height() > AdvertPanel::kMaxFrameSide)
            return false;
        if (i == 0)
            firstFrame = size;
    }
    return true;
}

} // namespace

AdvertPanel::AdvertPanel(QWidget* parent) : QLabel(parent) {
    setAlignment(Qt::AlignCenter);
}

AdvertPanel::~AdvertPanel() = default;

void AdvertPanel::setMovie(const QString& path) {
    if (movie_) {
        movie_->stop();
        movie_->deleteLater();
        movie_ = nullptr;
    }
    clear();
    // Only a full path names a file; anything else (such as "aa") shows nothing.
    if (!QFileInfo(path).isAbsolute())
        return;
    QByteArray data;
    if (ReadRegularFile(path, kMaxFileBytes, data) != FileRead::Ok)
        return;
    const QByteArray format = AdvertFormat(data);
    if (format.isEmpty() || !AdvertWithinLimits(data, format, nativeSize_))
        return;
    auto* movie = new QMovie(this);
    auto* buffer = new QBuffer(movie);
    buffer->setData(data);
    buffer->open(QIODevice::ReadOnly);
    movie->setFormat(format);
    movie->setDevice(buffer);
    if (!movie->isValid()) {
        delete movie;
        return;
    }
    // Frames are decoded at the panel's size once; later loops come from the cache.
    movie->setCacheMode(QMovie::CacheAll);
    movie_ = movie;
    fitMovie();
    QObject::connect(movie_, &QMovie::frameChanged, this, [this](int frame) {
        animated_ = animated_ || frame > 0;
        showFrame();
    });
    // The advert loops for as long as it is shown; a still picture stays.
    animated_ = false;
    QObject::connect(
        movie_, &QMovie::finished, this,
        [this, movie] {
            if (movie_ == movie && animated_)
                movie_->start();
        },
        Qt::QueuedConnection);
    movie_->start();
}

bool AdvertPanel::isPlaying() const {
    return movie_ != nullptr;
}

void AdvertPanel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    if (movie_) {
        fitMovie();
        showFrame();
    }
}

void AdvertPanel::fitMovie() {
    if (nativeSize_.isValid() && !size().isEmpty())
        movie_->setScaledSize(nativeSize_.scaled(size(), Qt::KeepAspectRatio));
}

void AdvertPanel::showFrame() {
    const QPixmap frame = movie_->currentPixmap();
    if (frame.isNull() || size().isEmpty())
        return;
    const QSize fitted = frame.size().scaled(size(), Qt::KeepAspectRatio);
    // Frames decoded before a resize are scaled here; the rest arrive fitted.
    setPixmap(frame.size() == fitted
                  ? frame
                  : frame.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

} // namespace brivana
