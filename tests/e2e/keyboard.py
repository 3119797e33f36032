# SPDX-License-Identifier: GPL-3.0-or-later
"""From the keyboard alone: the error box of "100,5," closed with the given
key (Return or Escape) stays closed, typing goes on, and F1 opens the help.
Argument: the key that closes the box."""

import subprocess
import sys

import pyatspi

import atspi

CAPTION = "Tavimo für Windows 95 V2.0"
TITLE = "Tavimo for Windows 3.x or Win 95"
HELP_TITLE = "Tavimo – Hilfe"


def help_window_shown():
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{HELP_TITLE}$"],
                           capture_output=True, text=True)
    return found.returncode == 0 and found.stdout.strip()


def main():
    closing_key = sys.argv[1]
    app = atspi.application("tavimo")
    frame = atspi.window(app, CAPTION)
    amount = atspi.find(frame, pyatspi.ROLE_TEXT, "Betrag in Hauptwährung")
    euros = atspi.find(frame, pyatspi.ROLE_TEXT, "Betrag in Euro")
    atspi.wait_for("the caret in the amount field",
                   lambda: atspi.has_state(amount, pyatspi.STATE_FOCUSED))

    subprocess.run(["xdotool", "type", "--delay", "60", "100,5,"], check=True)
    box = atspi.window(app, TITLE, roles=(pyatspi.ROLE_ALERT, pyatspi.ROLE_DIALOG))
    said = [atspi.text(acc) for acc in atspi.walk(box)]
    if not any("'100.5.' is not a valid floating point value." in s for s in said):
        atspi.fail(f"the box says {said}")
    atspi.keys(closing_key)
    atspi.window_gone(app, TITLE)
    # Had the key's release brought the box back, it would take the next
    # key: Backspace converts only when the box is gone for good.
    atspi.keys("BackSpace")
    atspi.wait_for("the conversion of 100.5",
                   lambda: atspi.text(amount) == "100.5" and atspi.text(euros) == "51.38")
    if TITLE in atspi.windows(app):
        atspi.fail("the error box came back")

    atspi.keys("F1")
    atspi.wait_for(f"the help window '{HELP_TITLE}'", help_window_shown)


atspi.run(main)
