#!/usr/bin/env bash
# End-to-end run of the real program in a real X server (Xvfb) with a small
# window manager (openbox), driven with xdotool as a user would:
# start with an empty settings directory, wait for the German caption, type an
# amount, pick a destination currency, close with Alt+F4 and answer the prompt.
#
#   close_prompt.sh <tavimo binary> yes        "&Yes": the settings file is written
#   close_prompt.sh <tavimo binary> cancel-no  "Cancel" keeps the window open,
#                                              "&No" shows "Bye Bye" and saves nothing
set -euo pipefail

tavimo=$1
answer=$2
work=$(mktemp -d)
pids=()
cleanup() {
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null || true
        wait "${pids[i]}" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "e2e: $*" >&2
    exit 1
}

# A free display: the X server picks the number and writes it to fd 5.
Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp 5>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 "$work/display")"

openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
done

export QT_QPA_PLATFORM=xcb
export LC_ALL=C.UTF-8
export XDG_CONFIG_HOME="$work/config"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
settings="$XDG_CONFIG_HOME/Tavimo.ini"

cd "$work" # the error log, if any, goes to the current directory
"$tavimo" >"$work/tavimo.log" 2>&1 &
tavimo_pid=$!
pids+=($tavimo_pid)

# Waits until a visible window whose name matches $1 exists; prints its id.
wait_window() {
    local id
    for _ in $(seq 150); do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1 || true)
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        kill -0 "$tavimo_pid" 2>/dev/null || fail "tavimo ended early: $(cat "$work/tavimo.log")"
        sleep 0.1
    done
    fail "no window named '$1'"
}

window=$(wait_window '^Tavimo f.*r Windows 95 V2\.0$')
caption=$(xdotool getwindowname "$window")
[ "$caption" = "Tavimo für Windows 95 V2.0" ] || fail "caption is '$caption'"
xdotool windowactivate --sync "$window"
sleep 0.3

# The caret is in the main-currency field after activation.
xdotool type --delay 60 "100"
# Tab to the destination list (EdEuros, EdDevDest, ComboDevDest) and move to
# its first item: "Francs FRANCAIS".
xdotool key --delay 80 Tab Tab Tab Down
sleep 0.3

close_and_confirm() {
    xdotool windowactivate --sync "$window" 2>/dev/null || true
    xdotool key alt+F4
    local confirm
    confirm=$(wait_window '^Confirm$')
    sleep 0.3
    echo "$confirm"
}

case "$answer" in
yes)
    close_and_confirm >/dev/null
    xdotool key Return # "&Yes" is the default button
    ;;
cancel-no)
    close_and_confirm >/dev/null
    xdotool key Escape # Escape answers "Cancel"
    sleep 0.5
    kill -0 "$tavimo_pid" 2>/dev/null || fail "Cancel closed the window"
    xdotool search --onlyvisible --name '^Confirm$' >/dev/null 2>&1 && fail "prompt still open"
    close_and_confirm >/dev/null
    xdotool key n # "&No"
    wait_window '^Tavimo for Windows 3\.x or Win 95$' >/dev/null # "Bye Bye"
    sleep 0.3
    xdotool key Return
    ;;
*)
    fail "unknown answer '$answer'"
    ;;
esac

for _ in $(seq 100); do
    kill -0 "$tavimo_pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$tavimo_pid" 2>/dev/null && fail "the window did not close"
wait "$tavimo_pid" || fail "tavimo exited with $?: $(cat "$work/tavimo.log")"

case "$answer" in
yes)
    [ -f "$settings" ] || fail "no settings file written"
    for line in '[Param]' 'LabelDevise=Deutsche Mark' 'LabelDevDest=Francs FRANCAIS' \
        'FFTaux=1.95583000000079' 'DevDestTaux=6.55956999999762'; do
        grep -qxF "$line" "$settings" || fail "settings file lacks '$line': $(cat "$settings")"
    done
    ;;
cancel-no)
    [ ! -e "$settings" ] || fail "No wrote the settings file"
    ;;
esac
echo "e2e: $answer passed"
