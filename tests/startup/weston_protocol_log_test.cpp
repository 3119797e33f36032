// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/weston_protocol_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Rq(const std::string& client, const std::string& request) {
    return "[2026-12-17 05:31:58.478][proto] client " + client + " rq " + request;
}

// The first line at which the log reports a top-level window's first frame;
// -1 when none does.
int FirstFrameAt(const std::vector<std::string>& lines) {
    tavimo::test::WestonProtocolLog log;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (log.Feed(lines[i])) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

const std::string A = "0x55d0c1";
const std::string B = "0x55d0c2";
const std::string kToplevel[] = {
    Rq(A, "xdg_wm_base@6.get_xdg_surface(new id xdg_surface@7, wl_surface@3)"),
    Rq(A, "xdg_surface@7.get_toplevel(new id xdg_toplevel@8)"),
    Rq(A, "wl_surface@3.commit()"), // the first commit carries no buffer
};

struct Case {
    const char* what;
    std::vector<std::string> lines;
    int expected;
};

TEST(WestonProtocolLog, FindsTheFirstBufferCommitOfATopLevelSurface) {
    const std::vector<Case> cases = {
        {"buffer attached and committed on the top-level surface",
         {kToplevel[0], kToplevel[1], kToplevel[2],
          "[2026-12-17 05:31:58.478][proto] client " + A + " ev xdg_surface@7.configure(1)",
          Rq(A, "xdg_surface@7.ack_configure(1)"), Rq(A, "wl_surface@3.attach(wl_buffer@10, 0, 0)"),
          Rq(A, "wl_surface@3.commit()")},
         6},
        {"a surface without the top-level role (a cursor, a subsurface)",
         {kToplevel[0], kToplevel[1], Rq(A, "wl_surface@9.attach(wl_buffer@11, 0, 0)"),
          Rq(A, "wl_surface@9.commit()")},
         -1},
        {"a nil buffer takes the attached one back",
         {kToplevel[0], kToplevel[1], Rq(A, "wl_surface@3.attach(wl_buffer@10, 0, 0)"),
          Rq(A, "wl_surface@3.attach(nil, 0, 0)"), Rq(A, "wl_surface@3.commit()")},
         -1},
        {"another client's surface with the same id",
         {kToplevel[0], kToplevel[1], Rq(B, "wl_surface@3.attach(wl_buffer@10, 0, 0)"),
          Rq(B, "wl_surface@3.commit()")},
         -1},
        {"lines that are not requests",
         {"[2026-12-17 05:31:58.478][log] something else", kToplevel[0], kToplevel[1],
          "[2026-12-17 05:31:58.478][proto] client " + A +
              " ev wl_surface@3.attach(wl_buffer@10, 0, 0)",
          Rq(A, "wl_surface@3.commit()")},
         -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FirstFrameAt(c.lines), c.expected) << c.what;
    }
}

TEST(WestonProtocolLog, ResetForgetsTheSurfacesSeen) {
    tavimo::test::WestonProtocolLog log;
    for (const std::string& line : kToplevel) {
        log.Feed(line);
    }
    log.Reset();
    EXPECT_FALSE(log.Feed(Rq(A, "wl_surface@3.attach(wl_buffer@10, 0, 0)")));
    EXPECT_FALSE(log.Feed(Rq(A, "wl_surface@3.commit()")));
}

} // namespace
