#pragma once
// The messaging tests' child processes come from the shared helper.

#include "tests/support/child_process.h"
