// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/u_taskl/u_taskl.h"

#include <memory>

namespace tavimo {
namespace {

// Owns the global list for the life of the process; VGTask refers to it.
std::unique_ptr<TCTaskList>& VGTaskOwner() {
    static std::unique_ptr<TCTaskList> owner;
    return owner;
}

// The unit's "FInit" step.
TPError FInitUnit(std::uint8_t trace, std::uint8_t traceAll, std::uint8_t err2File) {
    InitUnitError(UnitErrorU_TaskL, "", "U_TaskL");
    UnitErrorU_TaskL.Trace = trace;
    UnitErrorU_TaskL.TraceAll = traceAll;
    UnitErrorU_TaskL.Err2File = err2File;
    if (err2File == 0 && PInstallMsgHookFn != nullptr) {
        PInstallMsgHookFn();
    }
    const std::uint8_t prev = EnterProc(UnitErrorU_TaskL, "FInit");
    if (VGTask == nullptr) {
        try {
            VGTaskOwner() = std::make_unique<TCTaskList>();
            VGTask = VGTaskOwner().get();
            VGTask->FInit(trace, traceAll, err2File);
        } catch (...) {
            return ReportError(prev, UnitErrorU_TaskL, ErrNotCreated,
                               "VGTask := TCTaskList.Create");
        }
    }
    return ReportError(prev, UnitErrorU_TaskL, ErrSuccess);
}

} // namespace

TErrorRec UnitErrorU_TaskL{};
TCTaskList* VGTask = nullptr;
void (*PInstallMsgHookFn)() = nullptr;

TPError InitUnitU_TaskL() {
    VGTask = nullptr;
    return FInitUnit(1, 0, 1);
}

} // namespace tavimo
