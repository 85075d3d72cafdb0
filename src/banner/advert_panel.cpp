// The advertisement panel: an animated picture decoded frame by frame within
// limits, each frame shown for its own delay while the panel is on show, or
// the day's chart in its place.
#include "banner/banner_widgets.h"

#include "banner/day_chart_picture.h"
#include "banner/paint_now.h"
#include "platform/regular_file.h"

#include <algorithm>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

namespace brivana {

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
bool AdvertWithinLimits(const QByteArray& data, const QByteArray& format) {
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
    }
    return true;
}

} // namespace

AdvertPanel::AdvertPanel(Clock& clock, QWidget* parent)
    : QLabel(parent), clock_(clock),
      // A frame's delay is kept to the millisecond: the timer never fires early.
      frameTimer_(clock.timer(
          [this] {
              advance();
              scheduleNextFrame();
          },
          Qt::PreciseTimer)) {
    setAlignment(Qt::AlignCenter);
}

void AdvertPanel::scheduleNextFrame() {
    const bool still = frames_.empty() || (allDecoded_ && frames_.size() < 2);
    if (still || !isVisible()) {
        frameTimer_->stop();
        return;
    }
    const auto due = shownAt_ + frames_[current_].delay;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(due - clock_.now());
    frameTimer_->startOnce(std::max(left, std::chrono::milliseconds(0)));
}

void AdvertPanel::showEvent(QShowEvent* event) {
    QLabel::showEvent(event);
    scheduleNextFrame();
}

void AdvertPanel::hideEvent(QHideEvent* event) {
    QLabel::hideEvent(event);
    frameTimer_->stop();
}

AdvertPanel::~AdvertPanel() = default;

void AdvertPanel::stopMovie() {
    frameTimer_->stop();
    reader_.reset();
    buffer_.reset();
    frames_.clear();
    data_.clear();
    format_.clear();
    clear();
}

void AdvertPanel::setDayChart(const DayChart& chart) {
    if (chart_ == chart)
        return;
    stopMovie();
    chart_ = chart;
    chartPicture_ = QPixmap();
    setAccessibleName(QStringLiteral("Today's prices"));
    setAccessibleDescription(chart.summary);
    update();
}

void AdvertPanel::setChartArea(const QRect& area) {
    if (area == chartArea_)
        return;
    chartArea_ = area;
    if (chart_)
        update();
}

void AdvertPanel::setMovie(const QString& path) {
    stopMovie();
    if (chart_) {
        chart_.reset();
        chartPicture_ = QPixmap();
        setAccessibleName(QString());
        setAccessibleDescription(QString());
    }
    // Only a full path names a file; anything else (such as "aa") shows nothing.
    if (!QFileInfo(path).isAbsolute())
        return;
    QByteArray data;
    if (ReadRegularFile(path, kMaxFileBytes, data) != FileRead::Ok)
        return;
    const QByteArray format = AdvertFormat(data);
    if (format.isEmpty() || !AdvertWithinLimits(data, format))
        return;
    data_ = data;
    format_ = format;
    restart();
}

void AdvertPanel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    // Frames are kept at the panel's size: a new size decodes them again.
    if (!data_.isEmpty() && size() != decodedFor_)
        restart();
}

// Reads the picture again from its first frame at the panel's present size.
void AdvertPanel::restart() {
    decodedFor_ = size();
    frames_.clear();
    allDecoded_ = false;
    buffer_ = std::make_unique<QBuffer>();
    buffer_->setData(data_);
    buffer_->open(QIODevice::ReadOnly);
    reader_ = std::make_unique<QImageReader>(buffer_.get(), format_);
    reader_->setAutoDetectImageFormat(false);
    const bool animation = reader_->supportsAnimation();
    if (!decodeNext()) {
        clear();
        return;
    }
    if (!animation) {
        // A still picture: nothing more to read, no frame timer.
        allDecoded_ = true;
        reader_.reset();
        buffer_.reset();
    }
    // The label's own picture is the first frame (all of a still picture);
    // the panel paints the frame on show itself.
    setPixmap(QPixmap::fromImage(frames_[0].picture));
    showFrame(0, clock_.now(), Paint::Later);
    scheduleNextFrame();
}

namespace {

// The smallest rectangle holding every pixel that differs between two
// 32-bit frames; all of `after` when their sizes differ.
QRect ChangedArea(const QImage& before, const QImage& after) {
    if (before.size() != after.size() || before.format() != after.format())
        return after.rect();
    const int width = after.width();
    int top = -1, bottom = -1, left = width, right = -1;
    for (int y = 0; y < after.height(); ++y) {
        const auto* a = reinterpret_cast<const quint32*>(before.constScanLine(y));
        const auto* b = reinterpret_cast<const quint32*>(after.constScanLine(y));
        if (std::equal(a, a + width, b))
            continue;
        if (top < 0)
            top = y;
        bottom = y;
        int x = 0;
        while (a[x] == b[x])
            ++x;
        left = std::min(left, x);
        x = width - 1;
        while (a[x] == b[x])
            --x;
        right = std::max(right, x);
    }
    return top < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace

bool AdvertPanel::decodeNext() {
    if (allDecoded_ || !reader_)
        return false;
    QImage image;
    if (frames_.size() >= std::size_t(kMaxFrames) || !reader_->read(&image) || image.isNull()) {
        // The end of the animation (or a frame that cannot be read, which
        // ends it there): the frames read so far loop from now on.
        allDecoded_ = true;
        reader_.reset();
        buffer_.reset();
        if (frames_.size() > 1)
            frames_.front().changed = ChangedArea(frames_.back().picture, frames_.front().picture);
        return false;
    }
    std::chrono::milliseconds delay{std::max(0, reader_->nextImageDelay())};
    if (delay < kShortestDelay)
        delay = kDelayForTooShort;
    const QSize fitted =
        image.size().scaled(size().isEmpty() ? image.size() : size(), Qt::KeepAspectRatio);
    if (image.size() != fitted)
        image = image.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    image.convertTo(QImage::Format_ARGB32_Premultiplied);
    const QRect changed =
        frames_.empty() ? image.rect() : ChangedArea(frames_.back().picture, image);
    frames_.push_back({std::move(image), delay, changed});
    ++decodedFrames_;
    return true;
}

QRect AdvertPanel::frameArea() const {
    return QStyle::alignedRect(layoutDirection(), alignment(), frames_[current_].picture.size(),
                               contentsRect());
}

// Only the part that differs from the frame before is painted again, and so
// sent to the display; in the frame timer's wake-up, there and then.
void AdvertPanel::showFrame(std::size_t index, std::chrono::steady_clock::time_point since,
                            Paint paint) {
    current_ = index;
    shownAt_ = since;
    const QRect changed = frames_[index].changed.translated(frameArea().topLeft());
    if (changed.isEmpty())
        return;
    if (paint == Paint::Now)
        PaintNow(this, changed);
    else
        update(changed);
}

void AdvertPanel::paintEvent(QPaintEvent* event) {
    if (chart_) {
        // Drawn again only when the area's size or the scale is not the picture's.
        const QRect area = chartArea_.isEmpty() ? rect() : chartArea_.intersected(rect());
        const qreal ratio = devicePixelRatioF();
        if (chartPicture_.isNull() || chartPicture_.devicePixelRatio() != ratio ||
            chartSize_ != area.size()) {
            chartSize_ = area.size();
            chartPicture_ = DayChartPicture(*chart_, chartSize_, ratio);
        }
        QPainter painter(this);
        painter.drawPixmap(area.topLeft(), chartPicture_);
        return;
    }
    if (frames_.empty()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.drawImage(frameArea().topLeft(), frames_[current_].picture);
}

void AdvertPanel::advance() {
    if (frames_.empty())
        return;
    const auto now = clock_.now();
    const auto due = shownAt_ + frames_[current_].delay;
    if (now < due)
        return;
    std::size_t next = current_ + 1;
    if (next >= frames_.size() && !decodeNext())
        next = 0;
    if (next == current_)
        return; // a still picture
    // The next frame's time counts from when it was due, so wake-ups that
    // come late keep the animation's own pace on average;
    // when it is more than a frame behind, it counts from now.
    showFrame(next, now - due < frames_[next].delay ? due : now, Paint::Now);
}

} // namespace brivana
