#pragma once
#include <QString>

namespace brivana {

// The program's name as the user sees it: window titles, message boxes, the
// banner's brand and the name the desktop's sound server is told.
inline const QString kAppTitle = QStringLiteral("Brivanet");

} // namespace brivana
