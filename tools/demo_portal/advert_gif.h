#pragma once
// The advertisement the demo service publishes: a small looping animated GIF
// drawn and encoded here, so the portal needs no picture files.
#include <string>

namespace brivana::demo_portal {

// 256 x 32 pixels, 12 frames, loops forever.
std::string MakeAdvertGif();

} // namespace brivana::demo_portal
