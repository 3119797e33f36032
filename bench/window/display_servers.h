// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The display servers that the start-up benchmark starts for itself, each
// with an observer of the moment a program's first window appears.

#include "support/child_process.h"
#include "support/weston_protocol_log.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

struct xcb_connection_t;

namespace bench {

using Clock = std::chrono::steady_clock;
using tavimo::test::ChildProcess;
using tavimo::test::Launch;
using tavimo::test::LineReader;

class DisplayServer {
public:
    virtual ~DisplayServer() = default;
    // What a client needs in its environment to reach this server.
    virtual std::vector<std::string> ClientEnvironment() const = 0;
    // Forgets whatever the server reported so far (called before a start).
    virtual void Drain() = 0;
    // The moment the first window of a program started after Drain() appeared;
    // nothing after `timeoutMs`.
    virtual std::optional<Clock::time_point> WaitForFirstWindow(int timeoutMs) = 0;
};

// Xvfb on a display number it picks itself, no window manager. The moment is
// the MapNotify of a new top-level window (a child of the root that is not
// override-redirect), seen through SubstructureNotify on the root window.
class XServer : public DisplayServer {
public:
    explicit XServer(const std::string& logDir);
    ~XServer() override;
    std::vector<std::string> ClientEnvironment() const override;
    void Drain() override;
    std::optional<Clock::time_point> WaitForFirstWindow(int timeoutMs) override;

private:
    struct Disconnect {
        void operator()(xcb_connection_t* connection) const;
    };
    ChildProcess server_;
    std::string display_;
    std::unique_ptr<xcb_connection_t, Disconnect> connection_;
};

// weston with its headless backend and desktop shell, on a socket of its own
// in a private runtime directory. The moment is the first buffer commit on a
// top-level surface (see WestonProtocolLog), read from the compositor's
// protocol stream, which weston writes straight into our pipe.
class WaylandServer : public DisplayServer {
public:
    explicit WaylandServer(const std::string& runtimeDir);
    ~WaylandServer() override;
    std::vector<std::string> ClientEnvironment() const override;
    void Drain() override;
    std::optional<Clock::time_point> WaitForFirstWindow(int timeoutMs) override;

private:
    std::string runtimeDir_;
    std::string socket_;
    ChildProcess server_;
    ChildProcess stream_;
    int streamFd_ = -1;
    std::unique_ptr<LineReader> reader_;
    tavimo::test::WestonProtocolLog log_;
};

// A private D-Bus session bus, as every desktop has one (toolkits and Qt's
// accessibility bridge look for it at start-up).
class SessionBus {
public:
    explicit SessionBus(const std::string& dir);
    ~SessionBus();
    const std::string& address() const { return address_; }

private:
    ChildProcess daemon_;
    std::string address_;
};

} // namespace bench
