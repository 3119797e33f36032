// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Observers of the moment a program's first window appears, one for each
// display server of a session (support/display_session.h) that the start-up
// benchmark starts for itself.

#include "support/child_process.h"
#include "support/display_session.h"
#include "support/weston_protocol_log.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct xcb_connection_t;

namespace bench {

using Clock = std::chrono::steady_clock;
using tavimo::test::ChildProcess;
using tavimo::test::DisplaySession;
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

// The session's Xvfb, no window manager. The moment is the MapNotify of a
// new top-level window (a child of the root that is not override-redirect),
// seen through SubstructureNotify on the root window.
class XServer : public DisplayServer {
public:
    explicit XServer(const DisplaySession& session);
    ~XServer() override;
    std::vector<std::string> ClientEnvironment() const override;
    void Drain() override;
    std::optional<Clock::time_point> WaitForFirstWindow(int timeoutMs) override;

private:
    struct Disconnect {
        void operator()(xcb_connection_t* connection) const;
    };
    std::string display_;
    std::unique_ptr<xcb_connection_t, Disconnect> connection_;
};

// The session's weston (headless backend, desktop shell). The moment is the
// first buffer commit on a top-level surface (see WestonProtocolLog), read
// from the compositor's protocol stream, which weston-debug writes straight
// into our pipe.
class WaylandServer : public DisplayServer {
public:
    explicit WaylandServer(const DisplaySession& session);
    std::vector<std::string> ClientEnvironment() const override;
    void Drain() override;
    std::optional<Clock::time_point> WaitForFirstWindow(int timeoutMs) override;

private:
    std::string runtimeDir_;
    std::string socket_;
    tavimo::test::ChildPipe streamPipe_;
    ChildProcess stream_;
    std::unique_ptr<LineReader> reader_;
    tavimo::test::WestonProtocolLog log_;
};

} // namespace bench
