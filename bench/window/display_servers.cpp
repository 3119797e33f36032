// SPDX-License-Identifier: GPL-3.0-or-later
#include "display_servers.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <stdexcept>
#include <thread>
#include <unistd.h>

namespace bench {
namespace {

// A pipe whose write end goes to a child: returns {read, write}.
std::pair<int, int> MakePipe() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    return {fds[0], fds[1]};
}

int RemainingMs(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

} // namespace

XServer::XServer(const std::string& logDir) {
    const auto [readEnd, writeEnd] = MakePipe();
    Launch launch;
    launch.argv = {"Xvfb",      "-displayfd", std::to_string(writeEnd),
                   "-screen",   "0",          "1024x768x24",
                   "-nolisten", "tcp"};
    launch.output = logDir + "/xvfb.log";
    launch.inheritFd = writeEnd;
    // The child keeps the write end across exec: clear close-on-exec there.
    fcntl(writeEnd, F_SETFD, 0);
    server_ = ChildProcess(launch);
    close(writeEnd);
    LineReader reader(readEnd);
    std::string number;
    const bool started = reader.Next(number, 10000);
    close(readEnd);
    if (!started || number.empty()) {
        throw std::runtime_error("Xvfb did not start (package xvfb)");
    }
    display_ = ":" + number;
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

WaylandServer::WaylandServer(const std::string& runtimeDir) : runtimeDir_(runtimeDir) {
    socket_ = "tavimo-bench-" + std::to_string(getpid());
    Launch weston;
    weston.argv = {"weston", "--backend=headless-backend.so", "--socket=" + socket_, "--debug",
                   "--idle-time=0"};
    weston.env = {"XDG_RUNTIME_DIR=" + runtimeDir_, "WAYLAND_DISPLAY", "DISPLAY"};
    weston.output = runtimeDir_ + "/weston.log";
    server_ = ChildProcess(weston);
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (!std::filesystem::exists(runtimeDir_ + "/" + socket_)) {
        if (RemainingMs(deadline) == 0) {
            throw std::runtime_error(
                "weston did not start (package weston; it needs a private XDG_RUNTIME_DIR)");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const auto [readEnd, writeEnd] = MakePipe();
    Launch stream;
    stream.argv = {"weston-debug", "proto"};
    stream.env = {"XDG_RUNTIME_DIR=" + runtimeDir_, "WAYLAND_DISPLAY=" + socket_};
    stream.stdoutFd = writeEnd;
    stream.output = runtimeDir_ + "/weston-debug.log";
    stream_ = ChildProcess(stream);
    close(writeEnd);
    streamFd_ = readEnd;
    reader_ = std::make_unique<LineReader>(streamFd_);
    // The stream is live once it shows anything at all: the desktop shell's
    // own clients talk to the compositor now and then; wait a little for it.
    std::string line;
    reader_->Next(line, 1000);
}

WaylandServer::~WaylandServer() {
    if (streamFd_ >= 0) {
        close(streamFd_);
    }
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

SessionBus::SessionBus(const std::string& dir) {
    const auto [readEnd, writeEnd] = MakePipe();
    fcntl(writeEnd, F_SETFD, 0);
    Launch launch;
    launch.argv = {"dbus-daemon",
                   "--session",
                   "--nofork",
                   "--nopidfile",
                   "--address=unix:path=" + dir + "/bus",
                   "--print-address=" + std::to_string(writeEnd)};
    launch.inheritFd = writeEnd;
    launch.output = dir + "/dbus.log";
    daemon_ = ChildProcess(launch);
    close(writeEnd);
    LineReader reader(readEnd);
    const bool started = reader.Next(address_, 10000);
    close(readEnd);
    if (!started) {
        throw std::runtime_error("dbus-daemon did not start (package dbus-daemon)");
    }
}

SessionBus::~SessionBus() = default;

} // namespace bench
