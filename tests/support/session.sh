# SPDX-License-Identifier: GPL-3.0-or-later
# Shell library of the end-to-end tests: private X and Wayland sessions for
# the real program, and waits on conditions (a window mapped, a file present,
# an accessible object present) instead of fixed pauses. The benchmarks start
# their sessions through it too (serve_session.sh), so that a session is
# started one way.
#
#   . tests/support/session.sh
#   session_begin                 # private folder $SESSION_DIR, cleanup on exit
#   start_bus                     # a private session bus
#   start_xvfb                    # a free display, picked by the server
#   start_openbox [no]            # "no": focus-stealing prevention (focusNew off)
#   start_weston                  # headless Wayland compositor, unique socket
#   start_a11y                    # the AT-SPI registry (after start_bus)
#   start_tavimo BINARY [ENV=VALUE...]
#   wait_until SECONDS WHAT COMMAND...
#   wait_window NAME-REGEX        # prints the X id of the visible window
#
# Everything a session starts is stopped when the script ends.

SESSION_PIDS=()

session_fail() {
    echo "e2e: $*" >&2
    exit 1
}

session_end() {
    local i
    for ((i = ${#SESSION_PIDS[@]} - 1; i >= 0; i--)); do
        kill "${SESSION_PIDS[i]}" 2>/dev/null || true
        wait "${SESSION_PIDS[i]}" 2>/dev/null || true
    done
    if [ "${SESSION_OWNED:-0}" = 1 ]; then
        rm -rf "$SESSION_DIR"
    fi
}

# session_begin: a private folder for the session (home, runtime and
# configuration folders inside it), removed when the script ends. With
# SESSION_DIR naming a folder that exists, the session uses it and leaves it
# to its owner.
session_begin() {
    if [ -n "${SESSION_DIR:-}" ] && [ -d "$SESSION_DIR" ]; then
        SESSION_OWNED=0
    else
        SESSION_DIR=$(mktemp -d "${TMPDIR:-/tmp}/tavimo-e2e.XXXXXX")
        SESSION_OWNED=1
        export SESSION_DIR
    fi
    trap session_end EXIT
    export HOME=$SESSION_DIR/home
    export XDG_RUNTIME_DIR=$SESSION_DIR/runtime
    export XDG_CONFIG_HOME=$SESSION_DIR/config
    mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME"
    chmod 700 "$XDG_RUNTIME_DIR"
}

# wait_until SECONDS WHAT COMMAND...: runs COMMAND until it succeeds; fails
# the test with WHAT after SECONDS.
wait_until() {
    local deadline=$((SECONDS + $1)) what=$2
    shift 2
    until "$@" >/dev/null 2>&1; do
        ((SECONDS < deadline)) || session_fail "timed out waiting for $what"
        if [ -n "${TAVIMO_PID:-}" ] && ! kill -0 "$TAVIMO_PID" 2>/dev/null; then
            session_fail "tavimo ended while waiting for $what: $(cat "$SESSION_DIR/tavimo.log")"
        fi
        sleep 0.05
    done
}

# start_bus: a private session bus in the session's runtime folder, as every
# desktop has one (toolkits and Qt's accessibility bridge look for it at
# start-up). The services it starts (the accessibility bus) live in the
# session's own folders and never meet those of a test running beside it.
start_bus() {
    dbus-daemon --session --nofork --nopidfile --address="unix:path=$XDG_RUNTIME_DIR/bus" \
        --print-address=5 5>"$SESSION_DIR/bus" >"$SESSION_DIR/dbus.log" 2>&1 &
    SESSION_PIDS+=($!)
    wait_until 30 "the session bus" test -s "$SESSION_DIR/bus"
    DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$SESSION_DIR/bus")
    export DBUS_SESSION_BUS_ADDRESS
}

start_xvfb() {
    # The server picks a free display and writes its number to fd 5.
    Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp 5>"$SESSION_DIR/display" \
        2>"$SESSION_DIR/xvfb.log" &
    SESSION_PIDS+=($!)
    wait_until 30 "Xvfb to start" test -s "$SESSION_DIR/display"
    export DISPLAY=":$(head -n1 "$SESSION_DIR/display")"
    export QT_QPA_PLATFORM=xcb
    unset WAYLAND_DISPLAY
}

_wm_running() {
    xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'
}

# start_openbox [no]: with "no", new windows get no focus (focus-stealing
# prevention), as on desktops that keep the focus where the user put it.
start_openbox() {
    local focus_new=${1:-yes}
    cat >"$SESSION_DIR/rc.xml" <<RC
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>$focus_new</focusNew></focus>
</openbox_config>
RC
    openbox --sm-disable --config-file "$SESSION_DIR/rc.xml" >"$SESSION_DIR/openbox.log" 2>&1 &
    SESSION_PIDS+=($!)
    wait_until 30 "openbox to manage the screen" _wm_running
}

start_weston() {
    # A socket name of our own in our own runtime folder: sessions in
    # parallel never meet. Screenshots need --debug.
    local socket="tavimo-$$-$RANDOM"
    weston --backend=headless-backend.so --use-pixman --socket="$socket" --idle-time=0 \
        --width=640 --height=480 --debug >"$SESSION_DIR/weston.log" 2>&1 &
    SESSION_PIDS+=($!)
    wait_until 30 "weston's socket" test -S "$XDG_RUNTIME_DIR/$socket"
    export WAYLAND_DISPLAY=$socket
    export QT_QPA_PLATFORM=wayland
    unset DISPLAY
}

# The AT-SPI registry, up before the program starts, so that the program
# registers with it. Needs the session's bus (start_bus).
start_a11y() {
    [ -S "$XDG_RUNTIME_DIR/bus" ] || session_fail "start_a11y needs start_bus"
    wait_until 30 "the AT-SPI registry" /usr/bin/python3 -c \
        'import pyatspi; pyatspi.Registry.getDesktop(0).childCount'
    # Qt exposes its tree without asking the desktop's settings.
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
}

# start_tavimo BINARY [ENV=VALUE...]: the program, started from the session's
# folder (its error log goes to the current folder); its pid is TAVIMO_PID.
start_tavimo() {
    local binary=$1
    shift
    (cd "$SESSION_DIR" && exec env "$@" "$binary" >"$SESSION_DIR/tavimo.log" 2>&1) &
    TAVIMO_PID=$!
    SESSION_PIDS+=($TAVIMO_PID)
}

_visible_window() {
    xdotool search --onlyvisible --name "$1" | head -n1 | grep .
}

# wait_window NAME-REGEX: prints the id of the first visible X window so named.
wait_window() {
    wait_until 30 "a window named '$1'" _visible_window "$1"
    _visible_window "$1"
}

# wait_gone NAME-REGEX: until no visible X window is so named.
wait_gone() {
    wait_until 30 "the window '$1' to go" bash -c '! xdotool search --onlyvisible --name "$1"' _ "$1"
}

# wait_exit: until the program has ended; fails when it ended with an error.
wait_exit() {
    local pid=$TAVIMO_PID
    TAVIMO_PID=
    wait_until 30 "tavimo to end" bash -c '! kill -0 "$1"' _ "$pid"
    wait "$pid" || session_fail "tavimo exited with $?: $(cat "$SESSION_DIR/tavimo.log")"
}

_is_active() {
    [ "$(xdotool getactivewindow)" = "$1" ]
}

# wait_active ID: until the X window ID has the focus, so that keys go to it.
wait_active() {
    wait_until 30 "window $1 to get the focus" _is_active "$1"
}
