// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The start-up and finishing steps of the program's units, run by explicit
// calls in a fixed order (C++ fixes no order for static initialisers).

namespace tavimo {

// Runs every unit's start-up once, in unit order, before any window exists.
// An error thrown here ends the program (main reports it).
void StartUnits();

// Runs the units' finishing steps in reverse order.
void FinishUnits();

} // namespace tavimo
