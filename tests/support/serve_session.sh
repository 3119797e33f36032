#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts a private session, as the end-to-end tests start theirs
# (session.sh), for a program that drives it from outside: the start-up
# benchmark, through support/display_session.h.
#
#   serve_session.sh DIR PART...    PART: bus, x (Xvfb) or wayland (weston)
#
# DIR is the session's folder; it must exist and is left to the caller. The
# parts start in the order given. Prints what a client needs in its
# environment, one NAME=VALUE a line, then "ready", and keeps the session
# until it is sent SIGTERM; then it stops everything it started. A part that
# does not start ends the script with its reason on standard error.
set -euo pipefail
. "$(cd "$(dirname "$0")" && pwd)/session.sh"

[ $# -ge 1 ] && [ -d "$1" ] || session_fail "usage: serve_session.sh DIR PART..."
SESSION_DIR=$(cd "$1" && pwd)
shift
session_begin
trap 'exit 0' TERM # the exit runs session_end

echo "XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR"
for part in "$@"; do
    case "$part" in
    bus) start_bus && echo "DBUS_SESSION_BUS_ADDRESS=$DBUS_SESSION_BUS_ADDRESS" ;;
    x) start_xvfb && echo "DISPLAY=$DISPLAY" ;;
    wayland) start_weston && echo "WAYLAND_DISPLAY=$WAYLAND_DISPLAY" ;;
    *) session_fail "unknown part '$part'" ;;
    esac
done
echo ready

sleep infinity &
SESSION_PIDS+=($!)
wait $!
