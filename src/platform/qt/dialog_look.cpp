#include "platform/qt/dialog_look.h"

#include <QFile>
#include <QFont>
#include <QWidget>

namespace brivana {

void UseDialogFont(QWidget& dialog) {
    QFont small = dialog.font();
    small.setPointSizeF(8);
    small.setStretch(QFont::SemiCondensed);
    dialog.setFont(small);
}

void ApplySkin(QWidget& dialog, const QString& skinPath) {
    QFile skin(skinPath);
    if (skin.open(QIODevice::ReadOnly | QIODevice::Text))
        dialog.setStyleSheet(QString::fromUtf8(skin.readAll()));
}

} // namespace brivana
