// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The task-list unit: its unit record and the global task list VGTask.

#include "framework/u_error/u_error.h"
#include "framework/u_taskl/task_list.h"

namespace tavimo {

// The unit record of the task-list unit ("U_TaskL"); every TCTaskList takes
// its UnitName and ProgramFile from it.
extern TErrorRec UnitErrorU_TaskL;

// The global task list; nullptr until the unit's start-up creates it. Lives
// until the process ends.
extern TCTaskList* VGTask;

// Installs the error channel's message hook. That operation lives with the
// error channel, which builds on this unit, so it is reached through this
// pointer, set by the messaging unit's start-up. A task list initialised with
// Err2File 0 calls it; while unset there is nothing to install.
extern void (*PInstallMsgHookFn)();

// The unit's start-up, run once in the unit order after the shared item
// buffer's unit and before the message manager's: initialises the unit
// record with "U_TaskL", then creates VGTask and initialises it with Trace 1,
// TraceAll 0 and Err2File 1.
TPError InitUnitU_TaskL();

} // namespace tavimo
