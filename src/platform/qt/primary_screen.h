#pragma once
// The primary screen as Qt sees it, for docking without a window manager to
// ask.
#include <QPoint>
#include <optional>

namespace brivana {

// Sizes in device pixels (Qt's sizes times the device pixel ratio, kept
// within 0..32767). The strip along the bottom edge that Qt keeps from
// windows stands for the taskbar.
struct PrimaryScreen {
    QPoint origin; // the screen's top-left corner, in device pixels
    int width = 0, height = 0, taskbarHeight = 0;
    double pixelRatio = 1.0;
};

// No value when Qt knows no screen.
std::optional<PrimaryScreen> ReadPrimaryScreen();

} // namespace brivana
