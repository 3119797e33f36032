#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End-to-end run of the real program in a real X server (Xvfb) with a small
# window manager (openbox), driven with xdotool as a user would:
# start with an empty settings directory, find the window activated (German
# caption) before any click, type an amount, pick a destination currency,
# close with Alt+F4 and answer the prompt.
#
#   close_prompt.sh <tavimo binary> yes        "&Yes": the settings file is written
#   close_prompt.sh <tavimo binary> cancel-no  "Cancel" keeps the window open,
#                                              "&No" shows "Bye Bye" and saves nothing
#   close_prompt.sh <tavimo binary> yes no     the same, the window manager
#                                              giving new windows no focus
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../support/session.sh"

tavimo=$1
answer=$2
focus_new=${3:-yes}

session_begin
start_xvfb
start_openbox "$focus_new"
settings="$XDG_CONFIG_HOME/Tavimo.ini"
start_tavimo "$tavimo" LC_ALL=C.UTF-8

# The window is activated when it is shown, whatever the window manager does
# with the focus: the German caption is there before anyone clicks.
window=$(wait_window '^Tavimo f.*r Windows 95 V2\.0$')
caption=$(xdotool getwindowname "$window")
[ "$caption" = "Tavimo für Windows 95 V2.0" ] || session_fail "caption is '$caption'"
if [ "$focus_new" = no ]; then
    active=$(xdotool getactivewindow 2>/dev/null || true)
    echo "e2e: focus-stealing prevention; active window '$active', ours '$window'"
fi
# The user gives the window the focus (a no-op where it has it already).
xdotool windowactivate --sync "$window"
wait_active "$window"

# The caret is in the main-currency field after activation.
xdotool type --delay 60 "100"
# Tab to the destination list (EdEuros, EdDevDest, ComboDevDest) and move to
# its first item: "Francs FRANCAIS".
xdotool key --delay 80 Tab Tab Tab Down

# close_and_confirm: Alt+F4, then waits until the prompt has the focus.
close_and_confirm() {
    xdotool key alt+F4
    local confirm
    confirm=$(wait_window '^Confirm$')
    wait_active "$confirm"
}

case "$answer" in
yes)
    close_and_confirm
    xdotool key Return # "&Yes" is the default button
    ;;
cancel-no)
    close_and_confirm
    xdotool key Escape # Escape answers "Cancel"
    wait_gone '^Confirm$'
    wait_active "$window"
    kill -0 "$TAVIMO_PID" 2>/dev/null || session_fail "Cancel closed the window"
    close_and_confirm
    xdotool key n # "&No"
    bye=$(wait_window '^Tavimo for Windows 3\.x or Win 95$') # "Bye Bye"
    wait_active "$bye"
    xdotool key Return
    ;;
*)
    session_fail "unknown answer '$answer'"
    ;;
esac

wait_exit

case "$answer" in
yes)
    [ -f "$settings" ] || session_fail "no settings file written"
    for line in '[Param]' 'LabelDevise=Deutsche Mark' 'LabelDevDest=Francs FRANCAIS' \
        'FFTaux=1.95583000000079' 'DevDestTaux=6.55956999999762'; do
        grep -qxF "$line" "$settings" ||
            session_fail "settings file lacks '$line': $(cat "$settings")"
    done
    ;;
cancel-no)
    [ ! -e "$settings" ] || session_fail "No wrote the settings file"
    ;;
esac
echo "e2e: $answer passed"
