// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A private desktop session for a program that drives it from C++ (the
// start-up benchmark): started by serve_session.sh, the way the end-to-end
// tests start theirs, and stopped when the object goes.

#include "support/child_process.h"

#include <map>
#include <string>
#include <vector>

namespace tavimo::test {

class DisplaySession {
public:
    // Starts `parts` ("bus", "x", "wayland") in that order in the existing
    // folder `dir`, which holds the session's runtime folder and the servers'
    // logs. Throws std::runtime_error, with the script's reason, when a part
    // does not start.
    DisplaySession(const std::string& dir, const std::vector<std::string>& parts);

    // A variable of the session's environment (XDG_RUNTIME_DIR, and
    // DBUS_SESSION_BUS_ADDRESS, DISPLAY or WAYLAND_DISPLAY for each part
    // started); empty when the session has none of that name.
    std::string Get(const std::string& name) const;

private:
    ChildProcess script_;
    std::map<std::string, std::string> env_;
};

} // namespace tavimo::test
