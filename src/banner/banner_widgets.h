#pragma once
// The banner's control kinds that plain Qt widgets do not cover.
#include <QComboBox>
#include <QLabel>
#include <functional>

class QMovie;

namespace brivana {

// A label that takes the size of its text whenever its caption or font
// changes, keeping its position. A size set in between stays until then.
class SelfSizingLabel : public QLabel {
  public:
    explicit SelfSizingLabel(QWidget* parent);
    void setCaption(const QString& text);

  protected:
    void changeEvent(QEvent* event) override;
};

// An image: a picture shown at its own size from the top-left corner, or
// stretched over the control. Clickable, with an optional pressed look.
class ImageControl : public QLabel {
  public:
    ImageControl(QWidget* parent, bool stretch);
    void setPicture(const QPixmap& picture);
    void clearPicture();
    bool hasPicture() const;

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

// The advertisement panel: shows a picture or animation file (GIF, WebP,
// APNG, PNG...) scaled to fit with its proportions kept; the file is read
// into memory, so the copy on disk may be replaced while it plays. A path
// that is not absolute, or a file that is no picture, leaves the panel empty.
class AdvertPanel : public QLabel {
  public:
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
