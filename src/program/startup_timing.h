// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Timing points of the program's start-up, for finding where its time goes.
// Silent unless the logging category "tavimo.startup" is enabled, e.g.
//   QT_LOGGING_RULES=tavimo.startup.debug=true tavimo
// Each point goes to stderr with the CLOCK_MONOTONIC time in milliseconds (to
// set beside an outside observer's clock), the time since main() began and the
// processor time of the process so far (the loading before main() included).

class QWidget;

namespace tavimo {

// Records the moment `step` was reached.
void StartupPoint(const char* step);

// Records the first show, activation and paint of `window`, and the first
// turn of the event loop.
void WatchFirstFrame(QWidget& window);

} // namespace tavimo
