#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The user unit of tavimo-errmon as `cmake --install` writes it under a user's
# prefix: where the user's service manager looks, starting the installed
# monitor with --journal and a periodic re-offer, and valid for systemd.
#
# Usage: user_unit_test.sh BUILD_DIR SCRATCH_DIR
# Exit status 77 (a skip) only when systemd-analyze is not installed.
set -euo pipefail

build=$1
scratch=$2
command -v systemd-analyze >/dev/null || { echo "SKIPPED: systemd-analyze is not installed"; exit 77; }

rm -rf "$scratch"
mkdir -p "$scratch"
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/home/.local
cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1 || {
    cat "$scratch/install.log"
    exit 1
}

unit=$prefix/share/systemd/user/tavimo-errmon.service
[ -f "$unit" ] || { echo "FAILED: no unit at $unit"; exit 1; }
exec_line=$(grep '^ExecStart=' "$unit")
expected="ExecStart=$prefix/bin/tavimo-errmon --journal --reoffer 5"
[ "$exec_line" = "$expected" ] || { echo "FAILED: $exec_line, expected $expected"; exit 1; }
grep -qx 'WantedBy=default.target' "$unit" || { echo "FAILED: not enabled for the user's session"; exit 1; }
systemd-analyze verify --man=no "$unit"
echo "ok: $unit"
