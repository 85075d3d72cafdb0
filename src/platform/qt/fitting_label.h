#pragma once
// A label whose text never runs past its box: a text that does not fit ends
// with "…", and text() stays whole.
#include <QLabel>
#include <QStringList>

namespace brivana {

class FittingLabel : public QLabel {
  public:
    enum class Lines {
        // One line, drawn as a plain label draws it while it fits; it may
        // also be kept short of the box's right edge (setTextRoom).
        One,
        // Wrapped onto as many lines as the box's height holds, left aligned
        // and centred vertically; when text is cut, the whole text shows as
        // the tip.
        AsManyAsFit,
    };

    explicit FittingLabel(QWidget* parent, Lines lines = Lines::One)
        : QLabel(parent), lines_(lines) {}
    // Pixels from the box's left edge the text may use; -1: the whole box.
    virtual void setTextRoom(int pixels);
    int textRoom() const { return room_; }
    // One line: a caption at the start of the text ("Trade Time:") that is
    // left out when the whole text does not fit, so that what follows it
    // shows whole.
    void setLeadingCaption(const QString& caption) { leadingCaption_ = caption; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* e) override;

  private:
    void PaintOneLine(QPaintEvent* event);
    void PaintWrapped();
    QStringList WrappedLines() const;

    Lines lines_;
    int room_ = -1;
    QString leadingCaption_;
};

} // namespace brivana
