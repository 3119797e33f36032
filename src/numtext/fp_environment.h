// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The arithmetic environment of the converter: the x87 unit computes with a
// 64-bit significand and rounds to nearest, and every floating-point
// exception is masked, so that errors are found from the flags
// (CheckedDivide, CheckedMultiply, ParseReal) and never trap.

namespace tavimo {

// Sets that environment and clears the flags. Part of the number settings at
// start-up, before any arithmetic; Linux starts a process this way already,
// so this only undoes what a library may have changed.
void SetArithmeticEnvironment();

} // namespace tavimo
