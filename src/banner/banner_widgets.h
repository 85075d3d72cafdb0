#pragma once
// The banner's control kinds that plain Qt widgets do not cover.
#include "banner/banner_logic.h"
#include "platform/clock.h"
#include "platform/qt/fitting_label.h"
#include "platform/window_pictures.h"

#include <QComboBox>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QBuffer;
class QImageReader;

namespace brivana {

// A label that takes the size of its text whenever its caption or font
// changes, keeping its position and never growing past its text room. A
// size set in between stays until then.
class SelfSizingLabel : public FittingLabel {
  public:
    explicit SelfSizingLabel(QWidget* parent);
    void setCaption(const QString& text);
    void setTextRoom(int pixels) override;

  protected:
    void changeEvent(QEvent* event) override;

  private:
    void FitToText();
};

// A threshold indicator: one line of text on a background colour of its
// own. A new colour is painted there and then (in the blink's own wake-up);
// the colour it already has changes nothing. The blink alternates between
// two looks, so each is drawn once and kept as a picture: a blink step only
// copies it, with no text laid out and nothing beneath it painted. Where the
// display server can keep the two looks, a blink step only asks it to copy
// one into the window: no repaint at all.
class IndicatorLabel : public FittingLabel {
  public:
    explicit IndicatorLabel(QWidget* parent) : FittingLabel(parent) {}
    ~IndicatorLabel() override;
    void setBackColour(const QColor& colour);
    QColor backColour() const { return back_; }
    // Where the display server keeps the looks of a blink (null: nowhere).
    void setWindowPictures(WindowPictures* pictures) { pictures_ = pictures; }
    // While it blinks, each new colour is a blink step. Once it stops, the
    // look on show is painted as usual.
    void setBlinking(bool blinking);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    // What a kept look depends on besides the colour.
    struct LookKey {
        QSize size;
        qreal ratio = 0;
        QString text;
        QFont font;
        QPalette palette;
        bool enabled = true;
        int room = -1;
        bool operator==(const LookKey&) const = default;
    };
    LookKey lookKey() const;
    struct Look {
        QRgb colour = 0;
        QPixmap picture;
        WindowPictures::PictureId inServer = 0; // 0: not kept by the display server
    };
    // The look kept for the colour and state on show, if any.
    Look* keptLook();
    // The look kept for the colour on show, its state already checked.
    Look* keptLookOfColour();
    const QPixmap* keptPicture();
    // Draws the look of the colour on show into a picture, once; the look
    // kept (none while the label has no size).
    Look* KeepLook();
    void ForgetLook(Look& look);
    // Shows a kept look through the display server; false when it cannot.
    bool ShowFromServer(Look& look);

    QColor back_;
    LookKey keptFor_;
    std::vector<Look> looks_; // by colour, at most two
    bool drawing_ = false;    // drawing a look into a picture
    WindowPictures* pictures_ = nullptr;
    bool blinking_ = false;
};

// The banner's backdrop, painted where it shows. Never kept as a picture:
// as large as the banner, it would be the biggest thing the program keeps,
// and it is only ever painted in the small areas a changed value uncovers.
class BackdropPanel : public QWidget {
  public:
    explicit BackdropPanel(QWidget* parent);
    // Widens the second and third columns' panels (see PaintBackdrop).
    void setWidened(int second, int third);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int second_ = 0, third_ = 0;
};

// An image: a picture shown at its own size from the top-left corner, or
// stretched over the control. Clickable, with an optional pressed look.
class ImageControl : public QLabel {
  public:
    ImageControl(QWidget* parent, bool stretch);
    void setPicture(const QPixmap& picture);
    void clearPicture();

    std::function<void()> onClick;
    // Mouse down gives a sunken single-line border, mouse up takes it away.
    bool pressedLook = false;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// A selection-only drop-down list that reports when the user opens it.
class SymbolComboBox : public QComboBox {
  public:
    explicit SymbolComboBox(QWidget* parent);
    std::function<void()> onDropDown;
    void showPopup() override;
};

// The advertisement panel: shows a GIF (animated or not), PNG or JPEG file
// scaled to fit with its proportions kept; the file is read into memory, so
// the copy on disk may be replaced while it plays. A path that is not
// absolute, a file that is not a regular file, another format, or a picture
// beyond the limits below leaves the panel empty.
//
// An animation wakes the program once per frame: a single-shot timer on the
// clock handed in, set to the delay of the frame on show, stopped while the
// panel is hidden, never running for a still picture. Frames are decoded as
// they are first shown, at the panel's size, and kept for the later loops:
// an animation is decoded once, and again only for another file or another
// size.
//
// Where there is no advertisement the panel may draw the day's prices
// instead (setDayChart), into a picture of its own kept at the panel's size
// and pixel ratio: drawn again only for another chart, size or scale, and
// only copied to the screen on any other paint.
class AdvertPanel : public QLabel {
  public:
    // Limits on what is decoded: the file, each frame's width and height, and
    // the number of frames of an animation.
    static constexpr qint64 kMaxFileBytes = BannerLogic::kMaxAdvertBytes;
    static constexpr int kMaxFrameSide = 2048;
    static constexpr int kMaxFrames = 500;
    // A frame that asks for less time on show than this gets this long, as
    // browsers do (such delays were meant as "as fast as you can").
    static constexpr std::chrono::milliseconds kShortestDelay{20};
    static constexpr std::chrono::milliseconds kDelayForTooShort{100};

    AdvertPanel(Clock& clock, QWidget* parent);
    ~AdvertPanel() override;
    // Shows the picture or animation at `path` (anything else: nothing); a
    // day's chart on show goes.
    void setMovie(const QString& path);
    // Draws `chart` in place of any picture; the chart on show again changes
    // nothing. Its words become the panel's accessible description.
    void setDayChart(const DayChart& chart);
    // Where in the panel the chart is drawn (empty: all of it).
    void setChartArea(const QRect& area);
    // The drawn chart as it stands (null before the first paint of a chart,
    // and without one).
    const QPixmap& dayChartPicture() const { return chartPicture_; }
    // Shows the next frame (the first after the last) once the frame on show
    // has been there for its delay; at most one frame per call, so a late
    // wake-up slows the animation rather than skipping frames. The frame
    // timer calls it.
    void advance();
    // True while the frame timer waits for the next frame.
    bool animating() const { return frameTimer_->isActive(); }
    // Frames decoded since the panel was made.
    int decodedFrames() const { return decodedFrames_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    struct Frame {
        QImage picture;
        std::chrono::milliseconds delay;
        // What differs from the frame shown before it (the last frame, for
        // the first), in the frame's own coordinates.
        QRect changed;
    };
    void restart();
    bool decodeNext();
    enum class Paint { Now, Later };
    void showFrame(std::size_t index, std::chrono::steady_clock::time_point since, Paint paint);
    QRect frameArea() const;
    void stopMovie();
    // Sets the frame timer to the time the frame on show ends.
    void scheduleNextFrame();

    QByteArray data_;
    QByteArray format_;
    std::unique_ptr<QBuffer> buffer_;
    std::unique_ptr<QImageReader> reader_;
    std::vector<Frame> frames_;
    bool allDecoded_ = false;
    std::size_t current_ = 0;
    std::chrono::steady_clock::time_point shownAt_;
    QSize decodedFor_;
    Clock& clock_;
    std::unique_ptr<Clock::Timer> frameTimer_;
    int decodedFrames_ = 0;
    std::optional<DayChart> chart_;
    QPixmap chartPicture_;
    QRect chartArea_;
    QSize chartSize_; // the size the picture was drawn for
};

} // namespace brivana
