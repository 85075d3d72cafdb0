#pragma once
// The banner's control kinds that plain Qt widgets do not cover.
#include "banner/banner_logic.h"
#include "platform/qt/fitting_label.h"

#include <QComboBox>
#include <QLabel>
#include <functional>

class QMovie;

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
class AdvertPanel : public QLabel {
  public:
    // Limits on what is decoded: the file, each frame's width and height, and
    // the number of frames of an animation.
    static constexpr qint64 kMaxFileBytes = BannerLogic::kMaxAdvertBytes;
    static constexpr int kMaxFrameSide = 2048;
    static constexpr int kMaxFrames = 500;

    explicit AdvertPanel(QWidget* parent);
    ~AdvertPanel() override;
    void setMovie(const QString& path);
    // True while a picture is loaded.
    bool isPlaying() const;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void fitMovie();
    void showFrame();
    QMovie* movie_ = nullptr;
    QSize nativeSize_;
    bool animated_ = false;
};

} // namespace brivana
