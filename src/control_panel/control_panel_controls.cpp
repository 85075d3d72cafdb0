// The control panel window's control kinds (control_panel_controls.h).
#include "control_panel/control_panel_controls.h"

#include "platform/qt/fitting_label.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>

namespace brivana::panel_controls {

namespace {

// A value shown under or beside its caption, cut with "…" where it is too
// long. Whatever it shows, it asks for the same room (a long name does not
// push the controls around it aside): `chars` average characters, and no
// less than half that.
class ValueText : public FittingLabel {
  public:
    ValueText(QWidget* parent, int chars)
        : FittingLabel(parent, FittingLabel::Lines::AsManyAsFit), chars_(chars) {}
    QSize sizeHint() const override {
        return {fontMetrics().averageCharWidth() * chars_, FittingLabel::sizeHint().height()};
    }
    QSize minimumSizeHint() const override {
        return {fontMetrics().averageCharWidth() * chars_ / 2,
                FittingLabel::minimumSizeHint().height()};
    }

  private:
    int chars_;
};

// The widest threshold a user types, in the desktop's way of writing numbers.
QString WidestThreshold(const QLocale& locale) {
    return locale.toString(-9999999.9999, 'f', 4);
}

} // namespace

QLabel* CaptionLabel(QWidget* parent, const char* name, const QString& caption) {
    auto* label = Named(new QLabel(caption, parent), name);
    label->setTextFormat(Qt::PlainText); // names and symbols are shown as they are stored
    return label;
}

QLabel* ValueLabel(QWidget* parent, const char* name, int lines, int chars) {
    auto* label = Named(new ValueText(parent, chars), name);
    label->setTextFormat(Qt::PlainText); // names and markets are shown as they are stored
    label->setFixedHeight(lines * label->fontMetrics().height() + 2);
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return label;
}

QComboBox* ListBox(QWidget* parent, const char* name) {
    auto* box = Named(new QComboBox(parent), name);
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return box;
}
void FitPopup(QComboBox* box) {
    QAbstractItemView* view = box->view();
    const int frame = 2 * view->frameWidth() + view->verticalScrollBar()->sizeHint().width();
    view->setMinimumWidth(view->sizeHintForColumn(0) + frame);
}

QPushButton* Button(QWidget* parent, const char* name, const QString& caption) {
    auto* button = Named(new QPushButton(caption, parent), name);
    // Enter presses the focused button (keyPressEvent); no button stands in
    // as the dialog's default for Enter typed elsewhere.
    button->setAutoDefault(false);
    return button;
}

QLineEdit* ThresholdBox(QWidget* parent, const char* name, const char* colour) {
    auto* box = Named(new QLineEdit(QStringLiteral("00000"), parent), name);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A widget's own style sheet wins over the skin's.
    box->setStyleSheet(QStringLiteral("QLineEdit { background-color: %1; color: #000000; }")
                           .arg(QLatin1String(colour)));
    // Wide enough for the widest threshold, with room for the cursor.
    const QFontMetrics fm = box->fontMetrics();
    QStyleOptionFrame option;
    option.initFrom(box);
    option.lineWidth = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box);
    const QSize text(fm.horizontalAdvance(WidestThreshold(box->locale())) +
                         2 * fm.averageCharWidth(),
                     fm.height());
    box->setMinimumWidth(
        box->style()->sizeFromContents(QStyle::CT_LineEdit, &option, text, box).width());
    box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return box;
}

QSize WatchList::sizeHint() const {
    int columns = nameRoom;
    for (int i = 0; i < header()->count(); ++i)
        if (i != nameColumn_)
            columns += header()->sectionSize(i);
    const int frame = 2 * frameWidth();
    const int rows = 7 * std::max(fontMetrics().height() + 4, sizeHintForRow(0));
    return {columns + verticalScrollBar()->sizeHint().width() + frame,
            header()->sizeHint().height() + rows + frame};
}

void SizeColumn(QTreeWidget* list, int column, const QString& sample) {
    const QStyle* style = list->style();
    const int margin = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
    list->header()->resizeSection(
        column, std::max(list->header()->sectionSizeHint(column),
                         list->fontMetrics().horizontalAdvance(sample) + 2 * margin));
}

} // namespace brivana::panel_controls
