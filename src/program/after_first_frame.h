// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Work that need not delay the window's first appearance.

#include <functional>

class QWidget;

namespace tavimo {

// Runs `work` once, after the first paint of `window` has gone to the
// display (at the next turn of the event loop), or after `latestMs` when the
// window is not painted by then (shown minimised, say).
void AfterFirstFrame(QWidget& window, std::function<void()> work, int latestMs = 1000);

} // namespace tavimo
