#include "platform/qt/dialog_look.h"

#include <QFile>
#include <QFontMetrics>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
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
    scroll->setObjectName(QStringLiteral("scrContent"));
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

} // namespace

void FitOnScreen(QWidget& window) {
    QScreen* screen = window.screen();
    if (!screen)
        return;
    const QRect room = screen->availableGeometry();
    const QMargins frame = FrameAround(window);
    const QSize most = room.size().shrunkBy(frame);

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
    const QSize size = want.boundedTo(most).expandedTo(QSize(1, 1));
    window.setFixedSize(size);

    QRect outer(QPoint(), size.grownBy(frame));
    outer.moveCenter(room.center());
    outer.moveLeft(std::max(outer.left(), room.left()));
    outer.moveTop(std::max(outer.top(), room.top()));
    window.move(outer.topLeft());
}

} // namespace brivana
