/*
 * Paints the label's text in one of two ways chosen by lines_: on one line, cut with an ellipsis
 * at the right when it does not fit within the room set by setTextRoom, or wrapped over as many
 * lines as the contents rect holds, with the last line cut instead. WrappedLines does the wrapping
 * for both painting and the tool tip, so the tip shows exactly when the painted text was cut.
 */
#include "platform/qt/fitting_label.h"

#include <QEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <QToolTip>
#include <algorithm>

namespace brivana {

void FittingLabel::setTextRoom(int pixels) {
    // An unchanged room needs no repaint.
    if (room_ == pixels)
        return;
    room_ = pixels;
    update();
}

void FittingLabel::paintEvent(QPaintEvent* event) {
    if (lines_ == Lines::One)
        PaintOneLine(event);
    else
        PaintWrapped();
}

bool FittingLabel::event(QEvent* e) {
    if (lines_ == Lines::AsManyAsFit && e->type() == QEvent::ToolTip) {
        const QStringList lines = WrappedLines();
        // Trimmed lines joined by blanks equal the simplified text unless the last line was
        // elided.
        const bool cut = !lines.isEmpty() && lines.join(QLatin1Char(' ')) != text().simplified();
        if (cut)
            QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), text(), this);
        else
            QToolTip::hideText();
        // Handled here, so QLabel shows no tool tip of its own.
        return true;
    }
    return QLabel::event(e);
}

void FittingLabel::PaintOneLine(QPaintEvent* event) {
    QRect area = contentsRect();
    if (room_ >= 0)
        area.setRight(std::min(area.right(), room_ - contentsMargins().right() - 1));
    const QFontMetrics fm(font());
    QString whole = text();
    if (area.width() <= 0)
        return;
    if (!pixmap().isNull() || fm.horizontalAdvance(whole) <= area.width()) {
        QLabel::paintEvent(event);
        return;
    }
    // The leading caption is dropped only when the text must be cut anyway.
    if (!leadingCaption_.isEmpty() && whole.startsWith(leadingCaption_))
        whole = whole.mid(leadingCaption_.size()).trimmed();
    QPainter p(this);
    style()->drawItemText(&p, area, int(alignment()) | Qt::TextSingleLine, palette(), isEnabled(),
                          fm.elidedText(whole, Qt::ElideRight, area.width()), foregroundRole());
}

void FittingLabel::PaintWrapped() {
    const QStringList lines = WrappedLines();
    const QFontMetrics fm(font());
    const QRect area = contentsRect();
    const int height = int(lines.size()) * fm.height();
    // Lines are centred vertically; when they overflow they start at the top.
    int y = area.top() + std::max(0, (area.height() - height) / 2);
    QPainter p(this);
    p.setPen(palette().color(foregroundRole()));
    for (const QString& line : lines) {
        p.drawText(QRect(area.left(), y, area.width(), fm.height()),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
        y += fm.height();
    }
}

QStringList FittingLabel::WrappedLines() const {
    const QString whole = text().simplified();
    const QFontMetrics fm(font());
    const QRect area = contentsRect();
    // Lines that fit, at least one: a height of 50 with 16-pixel lines gives 3.
    const int room = std::max(1, area.height() / std::max(1, fm.height()));
    QStringList lines;
    QTextLayout layout(whole, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(area.width());
        // The last line that fits takes all the remaining text, elided.
        if (int(lines.size()) == room - 1) {
            lines << fm.elidedText(whole.mid(line.textStart()), Qt::ElideRight, area.width());
            break;
        }
        lines << whole.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

} // namespace brivana
