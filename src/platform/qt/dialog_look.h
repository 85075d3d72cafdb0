#pragma once
// The look the program's dialogs share.
class QString;
class QWidget;

namespace brivana {

// The narrow 8-point font the dialogs' twips layouts are sized for.
void UseDialogFont(QWidget& dialog);
// The skin is a style sheet; without a readable file the dialog keeps the
// default look.
void ApplySkin(QWidget& dialog, const QString& skinPath);

} // namespace brivana
