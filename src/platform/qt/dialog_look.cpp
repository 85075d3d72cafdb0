#include "platform/qt/dialog_look.h"

#include <QFile>
#include <QFontMetrics>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>

namespace brivana {

void ApplySkin(QWidget& dialog, const QString& skinPath) {
    QFile skin(skinPath);
    if (skin.open(QIODevice::ReadOnly | QIODevice::Text))
        dialog.setStyleSheet(QString::fromUtf8(skin.readAll()));
}

void PutInScrollArea(QWidget& window, QWidget* content) {
    auto* scroll = new QScrollArea(&window);
    scroll->setObjectName(QStringLiteral("scrollArea"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // Tab goes from control to control; the area scrolls to the one that
    // takes the focus.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidget(content);
    // The window's own background (and the skin's) shows through.
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
}

namespace {

// The window manager's frame: as drawn, once the window has one; before, a
// generous guess (a title bar of two lines of text, thin borders).
QMargins FrameAround(const QWidget& window) {
    const QRect frame = window.frameGeometry(), inner = window.geometry();
    if (window.isVisible() && frame != inner)
        return {inner.left() - frame.left(), inner.top() - frame.top(),
                frame.right() - inner.right(), frame.bottom() - inner.bottom()};
    const int line = window.fontMetrics().height();
    return {line / 2, 2 * line + 4, line / 2, line / 2};
}

// The size the window's content asks for, within `most`.
QSize FittingSize(const QWidget& window, const QSize& most) {
    QSize want = window.sizeHint();
    auto* scroll = window.findChild<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly);
    if (scroll && scroll->widget()) {
        const QWidget* content = scroll->widget();
        want = content->sizeHint().expandedTo(content->minimumSizeHint());
        // Where the content scrolls, its scroll bar takes room beside it.
        const int bar = window.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll);
        if (want.height() > most.height())
            want.rwidth() += bar;
        if (want.width() > most.width())
            want.rheight() += bar;
    }
    return want.boundedTo(most).expandedTo(QSize(1, 1));
}

void Fit(QWidget& window) {
    QScreen* screen = window.screen();
    if (!screen)
        return;
    const QRect room = screen->availableGeometry();
    const QMargins frame = FrameAround(window);
    const QSize size = FittingSize(window, room.size().shrunkBy(frame));
    window.setFixedSize(size);
    QRect outer(QPoint(), size.grownBy(frame));
    outer.moveCenter(room.center());
    outer.moveLeft(std::max(outer.left(), room.left()));
    outer.moveTop(std::max(outer.top(), room.top()));
    // The window's own area, inside the frame.
    window.setGeometry(outer.marginsRemoved(frame));
}

// Until the window manager has framed a window just shown, looks every
// tenth of a second (for two seconds at most); once the frame is there,
// fits the window again if the frame runs off the screen (a title bar taller
// than guessed, or a window manager that placed the window itself).
class FrameWatch : public QObject {
  public:
    explicit FrameWatch(QWidget& window) : QObject(&window), window_(window) {
        timer_.setInterval(100);
        connect(&timer_, &QTimer::timeout, this, [this] { Look(); });
    }
    void Start() {
        looks_ = 0;
        timer_.start();
    }

  private:
    void Look() {
        if (!window_.isVisible() || ++looks_ > 20) {
            timer_.stop();
            return;
        }
        if (window_.frameGeometry() == window_.geometry())
            return; // not framed yet
        timer_.stop();
        QScreen* screen = window_.screen();
        if (screen && !screen->availableGeometry().contains(window_.frameGeometry()))
            Fit(window_);
    }

    QWidget& window_;
    QTimer timer_;
    int looks_ = 0;
};

} // namespace

void FitOnScreen(QWidget& window) {
    Fit(window);
    FrameWatch* watch = nullptr;
    for (QObject* child : window.children())
        if ((watch = dynamic_cast<FrameWatch*>(child)))
            break;
    if (!watch)
        watch = new FrameWatch(window);
    watch->Start();
}

} // namespace brivana
