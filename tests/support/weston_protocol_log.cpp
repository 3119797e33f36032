// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/weston_protocol_log.h"

#include <string_view>

namespace tavimo::test {
namespace {

// The object named `prefix...@N` in `text` (for instance "xdg_surface@7" in
// "new id xdg_surface@7, wl_surface@3" when looking for "surface@" after
// "xdg_"), or empty.
std::string ObjectAfter(std::string_view text, std::string_view marker) {
    const auto at = text.find(marker);
    if (at == std::string_view::npos) {
        return {};
    }
    auto begin = at;
    while (begin > 0 && text[begin - 1] != ' ' && text[begin - 1] != '(') {
        --begin;
    }
    auto end = text.find('@', at);
    if (end == std::string_view::npos) {
        return {};
    }
    ++end;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') {
        ++end;
    }
    return std::string(text.substr(begin, end - begin));
}

} // namespace

bool WestonProtocolLog::Feed(const std::string& line) {
    // "[time][proto] client 0x55d0c1 rq wl_surface@3.commit()"
    std::string_view text(line);
    const auto clientAt = text.find("] client ");
    if (clientAt == std::string_view::npos) {
        return false;
    }
    text.remove_prefix(clientAt + 9);
    const auto space = text.find(' ');
    if (space == std::string_view::npos) {
        return false;
    }
    const std::string clientId(text.substr(0, space));
    text.remove_prefix(space + 1);
    if (text.substr(0, 3) != "rq ") {
        return false; // events of the compositor
    }
    text.remove_prefix(3);
    const auto dot = text.find('.');
    const auto paren = text.find('(');
    if (dot == std::string_view::npos || paren == std::string_view::npos || paren < dot) {
        return false;
    }
    const std::string target(text.substr(0, dot));
    const std::string_view request = text.substr(dot + 1, paren - dot - 1);
    const std::string_view args = text.substr(paren);
    Client& client = clients_[clientId];

    if (request == "get_xdg_surface") {
        const std::string xdgSurface = ObjectAfter(args, "xdg_surface@");
        const std::string surface = ObjectAfter(args, "wl_surface@");
        if (!xdgSurface.empty() && !surface.empty()) {
            client.surfaceOfXdgSurface[xdgSurface] = surface;
        }
    } else if (request == "get_toplevel") {
        if (const auto found = client.surfaceOfXdgSurface.find(target);
            found != client.surfaceOfXdgSurface.end()) {
            client.toplevels.insert(found->second);
        }
    } else if (target.rfind("wl_surface@", 0) == 0) {
        if (request == "attach") {
            if (args.substr(0, 11) == "(wl_buffer@") {
                client.withBuffer.insert(target);
            } else {
                client.withBuffer.erase(target); // attach(nil, ...) unmaps
            }
        } else if (request == "commit") {
            const bool hasBuffer = client.withBuffer.erase(target) > 0;
            return hasBuffer && client.toplevels.count(target) > 0;
        }
    }
    return false;
}

} // namespace tavimo::test
