#pragma once

namespace tavimo::testing {

// Shows the activated window at the scale factor of the environment
// (QT_SCALE_FACTOR) and writes into `folder`: window.png, the grab in device
// pixels, and geometry.txt, one line per named widget:
//   <name> <x> <y> <width> <height> <text fits 1/0>
// in the window's own (logical) pixels, then "dpr <device pixel ratio>".
// Returns 0 when all was written.
int RunScaleChild(const char* folder);

} // namespace tavimo::testing
