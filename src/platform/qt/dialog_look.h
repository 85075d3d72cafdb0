#pragma once
// The look the program's dialogs share, and how they find room on the
// screen.
class QString;
class QWidget;

namespace brivana {

// The skin is a style sheet; without a readable file the dialog keeps the
// default look.
void ApplySkin(QWidget& dialog, const QString& skinPath);

// Makes `content`, with its layout already set, the window's only child, in
// a scroll area that fills the window: where the screen is too small for the
// whole window, the content scrolls.
void PutInScrollArea(QWidget& window, QWidget* content);

// Gives the window the size its content asks for, but no more than its
// screen's available area leaves once the window manager's frame is drawn
// around it, and centres it there with its title bar on the screen. The size
// is fixed from then on (the dialogs have a fixed border). Called as the
// window is shown, on the screen it is shown on.
void FitOnScreen(QWidget& window);

} // namespace brivana
