// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The name server "TPalixond": turns the names of shared mappings into small
// handles that fit into a 16-bit message field, and gives back a handle's
// name and size. Its table is a file in the user's private runtime directory,
// so every process of the user sees the same table; each access holds an
// exclusive (register) or shared (read) lock on the file, so two processes
// that register at once get distinct handles and never a torn record.
//
// Late-bound methods:
//   FNewFMapHandle(name: text by value, size: integer by reference) -> handle
//   FReadFMapName(handle: integer by reference) -> the registered name
//   FReadFMapSize(handle: integer by reference) -> the registered size
// Handles run from 1 to 65535. Registering a name again gives its handle back
// with the new size, so a receiver that restarts under the same name does not
// use up the table. An unknown handle, a full table or an unknown method raises
// EOleError.
//
// Each name belongs to the process that registered it (its id, start time and
// process-id namespace are kept beside the table, in "palixond.own"). While
// that process runs, registering its name again from another process gives
// the same handle and changes nothing: a second receiver of a name that is
// already served never takes the entry over. A registration removes the names
// of processes that have gone, and takes the lowest free handle, so the table
// holds the names of running receivers only and never fills up with those of
// receivers that were killed or ended. A name whose owner runs in another
// process-id namespace (a container sharing the runtime directory) is never
// removed: from here it cannot be told whether that process still runs.
// A table or owners' file larger than a full table is refused (EOleError); the
// files are read a batch of records at a time, never whole.

#include "platform/automation/automation.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace tavimo {

inline constexpr std::string_view PalixondProgId = "TPalixond";

class Palixond : public DispatchObject {
public:
    static constexpr std::int32_t MaxHandle = 65535;
    static constexpr std::size_t MaxName = 255;

    // Uses the table at `tablePath`, created (mode 0600) on first registration.
    explicit Palixond(std::string tablePath);

    std::int32_t FNewFMapHandle(std::string_view name, std::int32_t size);
    std::string FReadFMapName(std::int32_t handle);
    std::int32_t FReadFMapSize(std::int32_t handle);

    OleValue Invoke(std::string_view method, std::span<const OleArg> args) override;

private:
    std::string tablePath_;
};

// The table of this user: "palixond.tab" in the private runtime directory.
// Empty when there is no such directory.
std::string PalixondTablePath();

// The factory registered under "TPalixond"; raises EOleSysError when the
// user's runtime directory cannot be used.
std::shared_ptr<DispatchObject> MakePalixond();

} // namespace tavimo
