// SPDX-License-Identifier: GPL-3.0-or-later
#include "first_window.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <poll.h>
#include <stdexcept>

namespace bench {
namespace {

int RemainingMs(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

} // namespace

XServer::XServer(const DisplaySession& session) : display_(session.Get("DISPLAY")) {
    if (display_.empty()) {
        throw std::runtime_error("the session has no X display");
    }
    connection_.reset(xcb_connect(display_.c_str(), nullptr));
    if (xcb_connection_has_error(connection_.get()) != 0) {
        throw std::runtime_error("cannot connect to Xvfb");
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_.get())).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_generic_error_t* error = xcb_request_check(
        connection_.get(), xcb_change_window_attributes_checked(connection_.get(), screen->root,
                                                                XCB_CW_EVENT_MASK, &mask));
    if (error != nullptr) {
        free(error);
        throw std::runtime_error("cannot watch the root window of Xvfb");
    }
}

void XServer::Disconnect::operator()(xcb_connection_t* connection) const {
    xcb_disconnect(connection);
}

XServer::~XServer() = default;

std::vector<std::string> XServer::ClientEnvironment() const {
    return {"DISPLAY=" + display_, "WAYLAND_DISPLAY", "QT_QPA_PLATFORM=xcb", "GDK_BACKEND=x11"};
}

void XServer::Drain() {
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_.get())) {
        free(event);
    }
}

std::optional<Clock::time_point> XServer::WaitForFirstWindow(int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    pollfd pfd{xcb_get_file_descriptor(connection_.get()), POLLIN, 0};
    for (;;) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_.get())) {
            const auto now = Clock::now();
            const bool mapped =
                (event->response_type & 0x7f) == XCB_MAP_NOTIFY &&
                reinterpret_cast<xcb_map_notify_event_t*>(event)->override_redirect == 0;
            free(event);
            if (mapped) {
                return now;
            }
        }
        if (xcb_connection_has_error(connection_.get()) != 0 || RemainingMs(deadline) == 0) {
            return std::nullopt;
        }
        poll(&pfd, 1, RemainingMs(deadline));
    }
}

WaylandServer::WaylandServer(const DisplaySession& session)
    : runtimeDir_(session.Get("XDG_RUNTIME_DIR")), socket_(session.Get("WAYLAND_DISPLAY")) {
    if (socket_.empty() || !streamPipe_.Ok()) {
        throw std::runtime_error("the session has no Wayland display");
    }
    Launch stream;
    stream.argv = {"weston-debug", "proto"};
    stream.env = {"XDG_RUNTIME_DIR=" + runtimeDir_, "WAYLAND_DISPLAY=" + socket_};
    stream.stdoutFd = streamPipe_.WriteEnd();
    stream.output = runtimeDir_ + "/weston-debug.log";
    stream_ = ChildProcess(stream);
    streamPipe_.CloseWrite();
    reader_ = std::make_unique<LineReader>(streamPipe_.ReadEnd());
    // The stream is live once it shows anything at all: the desktop shell's
    // own clients talk to the compositor now and then; wait a little for it.
    std::string line;
    reader_->Next(line, 1000);
}

std::vector<std::string> WaylandServer::ClientEnvironment() const {
    return {"WAYLAND_DISPLAY=" + socket_, "XDG_RUNTIME_DIR=" + runtimeDir_, "DISPLAY",
            "QT_QPA_PLATFORM=wayland", "GDK_BACKEND=wayland"};
}

void WaylandServer::Drain() {
    std::string line;
    while (reader_->Next(line, 0)) {
    }
    log_.Reset();
}

std::optional<Clock::time_point> WaylandServer::WaitForFirstWindow(int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string line;
    while (reader_->Next(line, RemainingMs(deadline))) {
        if (log_.Feed(line)) {
            return Clock::now();
        }
    }
    return std::nullopt;
}

} // namespace bench
