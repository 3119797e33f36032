# SPDX-License-Identifier: GPL-3.0-or-later
"""The window comes up activated: its German caption, the main currency
"Deutsche Mark" in the list and the rate in the locale's form, read from the
running program. Argument: the rate as the locale writes it."""

import sys

import pyatspi

import atspi

CAPTION = "Tavimo für Windows 95 V2.0"


def main():
    rate = sys.argv[1]
    app = atspi.application("tavimo")
    frame = atspi.window(app, CAPTION)
    combo = atspi.wait_for(
        "the main currency 'Deutsche Mark'",
        lambda: atspi.find(frame, pyatspi.ROLE_COMBO_BOX, "Deutsche Mark"),
    )
    items = [item.name for item in atspi.walk(combo) if item.getRole() == pyatspi.ROLE_LIST_ITEM]
    if items[:3] != ["Francs FRANCAIS", "Francs BELGE", "Deutsche Mark"]:
        atspi.fail(f"the list reads {items}")
    rate_field = atspi.find(frame, pyatspi.ROLE_TEXT, "Wechselkurs")
    if rate_field is None or atspi.text(rate_field) != rate:
        atspi.fail(f"the rate field reads {rate_field and atspi.text(rate_field)!r}, not {rate!r}")


atspi.run(main)
