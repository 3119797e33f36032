// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Finds the first frame of a top-level window in weston's protocol log (the
// "proto" debug stream: one line per request and event of every client).
//
// The moment measured on Wayland is the compositor's receipt of the first
// wl_surface.commit that carries a buffer on a surface with the xdg_toplevel
// role: from then on the compositor has the window's content and shows it.
// Every program is measured at this same request, whatever toolkit it uses.

#include <map>
#include <set>
#include <string>

namespace tavimo::test {

class WestonProtocolLog {
public:
    // Takes one line of the stream; true when it is the first buffer commit
    // on a top-level surface since the last Reset().
    bool Feed(const std::string& line);

    // Forgets every client (between two programs measured).
    void Reset() { clients_.clear(); }

private:
    struct Client {
        std::map<std::string, std::string> surfaceOfXdgSurface; // "xdg_surface@7" -> "wl_surface@3"
        std::set<std::string> toplevels;                        // wl_surface ids
        std::set<std::string> withBuffer;                       // attached, not yet committed
    };
    std::map<std::string, Client> clients_; // by the client's address in the log
};

} // namespace tavimo::test
