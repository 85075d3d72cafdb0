#pragma once
// The control panel window's control kinds and how each is made: captions,
// value labels, drop-down lists, buttons, threshold boxes, and the watch list
// with its columns. Private to this folder.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QTreeWidget>
#include <QtGlobal>

namespace brivana::panel_controls {

template <class W> W* Named(W* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QLabel* CaptionLabel(QWidget* parent, const char* name, const QString& caption);

// A value label `lines` lines high.
QLabel* ValueLabel(QWidget* parent, const char* name, int lines, int chars);

// A drop-down list opens wide enough for its longest entry, and the closed
// box shows the longest entry whole.
QComboBox* ListBox(QWidget* parent, const char* name);
void FitPopup(QComboBox* box);

// A screen reader announces an input box by the caption beside it.
template <class W> W* Captioned(W* box, QLabel* caption) {
    caption->setBuddy(box);
    QString name = caption->text();
    if (name.endsWith(QLatin1Char(':')))
        name.chop(1);
    box->setAccessibleName(name);
    return box;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& caption);

QLineEdit* ThresholdBox(QWidget* parent, const char* name, const char* colour);

// The watch list asks for room for its columns and a few entries; the
// stretching name column for `nameRoom` pixels.
class WatchList : public QTreeWidget {
  public:
    WatchList(QWidget* parent, int nameColumn) : QTreeWidget(parent), nameColumn_(nameColumn) {}
    int nameRoom = 0;
    QSize sizeHint() const override;

  private:
    int nameColumn_;
};

struct Column {
    const char* heading;
    bool right;
};
inline constexpr Column kColumns[] = {
    {QT_TRANSLATE_NOOP("ControlPanelWindow", "Stock Symbol"), false},
    {QT_TRANSLATE_NOOP("ControlPanelWindow", "Stock Name"), false},
    {QT_TRANSLATE_NOOP("ControlPanelWindow", "Market"), false},
    {QT_TRANSLATE_NOOP("ControlPanelWindow", "Bottom"), true},
    {QT_TRANSLATE_NOOP("ControlPanelWindow", "Top"), true}};
inline constexpr int kNameColumn = 1;

// A column starts as wide as its heading and `sample`, whichever is wider;
// the entries widen it further (setWatchList).
void SizeColumn(QTreeWidget* list, int column, const QString& sample = QString());

} // namespace brivana::panel_controls
