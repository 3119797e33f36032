// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// U_BUFFER: TOBuffer, a pool of fixed-size item slots whose header, TGlobalMem,
// either stays in the process's heap (bmLocal) or lies in memory shared with
// other processes (bmShared for the receiver that lays it out, bmSubscriber for
// the senders that attach to it).
//
// TOBuffer extends the error record: TErrorRec is its first base, so the
// record is the first 720 bytes of the buffer's data and a TPError to the
// buffer is a TPError to its record. The buffer's method table is the C++
// virtual table; its operations are declared in the table's slot order
// (PReset ... PKillAll) and PKillAll calls FKillItem through it, so a derived
// buffer that overrides a slot is honoured.
// The constructor zero-fills the object, which is the state the buffer's owner
// relies on before Pinit.
//
// Sharing between processes:
// - Slot entries never hold addresses. In a shared block Item is the item's
//   byte offset from the block's start (8818 + i * ItemSize), and every process
//   derives the address from its own view; a local buffer keeps its item
//   blocks in the object and Item holds the slot's number plus one.
// - Reserving, sending and freeing a slot change the slot's InUse and Sent
//   bytes together by one atomic compare-and-exchange on those two bytes;
//   UsedCount and Subscribers change by atomic read-modify-write. Every other
//   header access is an atomic load or store of the field, so nothing reads a
//   value twice and gets two answers. No two processes ever hold one slot.
// - A header laid out by another process is untrusted. FAlloc and FSubscribe
//   take the size of the view besides its address, FSubscribe checks the
//   announced slot count and item size against it, and every later operation
//   bounds slot ids by what was checked then, whatever the header says later.
//   A bad header gives a code, never an access outside the view.
// - The block's address must be 4-byte aligned (a view or a heap block is).
// - A shared block can be truncated by a peer. FAlloc and FSubscribe guard
//   their view (ViewGuard): an access behind the object's new end no longer
//   ends the process, and every traced operation from then on reports code 8,
//   sub-code 5, "shared block lost"; FFindFree gives nothing and FIsSent is
//   false. The view then holds zeros.
// - A sender that joined its block's owner table (PUseOwnerTable,
//   block_locks.h) holds each slot it reserved in that table until the item
//   was announced to the receiver (or taken back). FFindFree then reserves
//   only slots nobody else holds, without a system call; when none is left it
//   takes over a reserved slot whose holder has died, instead of leaving it
//   reserved for ever. A sent slot whose holder died before announcing it is
//   the receiver's: FClaimOrphanedSent finds it, so that it can be announced
//   on the dead sender's behalf.

#include "framework/u_buffer/block_locks.h"
#include "framework/u_buffer/global_mem.h"
#include "framework/u_error/error_codes.h"
#include "framework/u_error/error_record.h"
#include "platform/filemap/view_guard.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace tavimo {

// The buffer unit's own record; Pinit derives each buffer's record from it.
extern TErrorRec VGBufferUnitError;

// The text of ErrBlockLost records: the outcome of any traced operation on a
// shared block that was truncated under the buffer.
inline constexpr const char* TextBlockLost = "shared block lost";

// Start-up of the buffer unit: initialises its unit record (label "", module
// "U_BUFFER"). Called once from the program's unit start-up order.
void InitUnitU_BUFFER();

class TOBuffer : public TErrorRec {
public:
    TOBuffer() noexcept;
    TOBuffer(const TOBuffer&) = delete;
    TOBuffer& operator=(const TOBuffer&) = delete;

    // --- Method table, in slot order -------------------------------------
    // 0: Mode bmLocal, no header, sizes 0, Err2FileCopy 1.
    virtual void PReset();
    // 1: does nothing.
    virtual void PAfterInit();
    // 2: ends the buffer; releases a header the buffer allocated itself.
    virtual void PDoneVirt();
    // 3: lays the header out in the caller's block Pt of ViewSize bytes.
    virtual TPError FAlloc(void* Pt, std::size_t ViewSize);
    // 4: reserves the first free slot with an item and gives its address in
    // Item; nullptr in Item (and 0) when none is free. Not traced.
    virtual UWord FFindFree(std::byte*& Item);
    // 5: frees a reserved or sent slot.
    virtual TPError FKillItem(UWord Id);
    // 6: back to the state right after layout.
    virtual TPError FRestorBootState();
    // 7: FKillItem on every slot in use.
    virtual void PKillAll();

    virtual ~TOBuffer();

    // --- Operations outside the method table -----------------------------
    void Pinit(std::uint8_t Trace, std::uint8_t TraceAll, std::uint8_t Err2File, UWord BuffNumber_,
               UWord BuffSize_, TOBufferMode Share_, TPError& PErr);
    // Attaches the buffer to the header another process laid out in the
    // block Pt of ViewSize bytes (this process's view of it).
    TPError FSubscribe(void* Pt, std::size_t ViewSize);
    TPError FSendItem(UWord Id);
    bool FAddSubscriber();
    // Undoes one FAddSubscriber (a sender that leaves the block).
    void PRemoveSubscriber();

    // Sender: from now on reserve slots in the owner table beside the block
    // (block_locks.h), taking a sender number through `fd`, this process's
    // descriptor of the shared block (kept open by the caller for as long as
    // the buffer is attached). A view too small to hold the table (a block
    // laid out without one) keeps no owners. False when the table has no
    // free sender number.
    bool PUseOwnerTable(int fd);
    // Sender: gives slot Id back in the owner table, once its item was
    // announced to the receiver or the slot freed.
    void PReleaseSlot(UWord Id);
    // Sender: the sent slots whose holders died before announcing them; each
    // is now held by this sender, which announces it and then releases it.
    std::vector<UWord> FClaimOrphanedSent();
    // Forgets a shared block (its view may go away next): gives up the owner
    // locks, the guard and the header reference. A local header stays.
    void PLeave() noexcept;
    // True when the shared block was truncated under this buffer.
    bool FBlockLost() const noexcept { return Guard_ != nullptr && Guard_->Lost(); }
    // True while the header is there and ready. It reads the ready mark,
    // so a block truncated since the last access shows as lost from now on.
    bool FBlockIntact() const;

    // For the receiver that takes sent items: the address of slot Id's item
    // in this process, or nullptr when Id is not a slot with an item.
    std::byte* FItemAddress(UWord Id) const;
    // True when slot Id is in use and marked sent (its item is complete).
    bool FIsSent(UWord Id) const;

    // --- Fields -----------------------------------------------------------
    std::uint8_t Err2FileCopy = 0; // copy of Pinit's Err2File; never read here
    TOBufferMode Mode = TOBufferMode::bmSubscriber;
    TGlobalMem* PtGlobalMem_ = nullptr; // the header block, or nothing
    UWord Count = 0;                    // slots asked for or taken over
    UWord ItemSize = 0;                 // bytes of one item
    std::int32_t TotalSize = 0;         // Count * ItemSize + 8819

private:
    std::byte* Base() const noexcept { return reinterpret_cast<std::byte*>(PtGlobalMem_); }
    bool HeaderUsable() const noexcept { return PtGlobalMem_ != nullptr && ViewSize_ != 0; }
    bool OwnsHeader() const noexcept;
    UWord Bound(std::size_t countOffset) const noexcept;
    std::byte* ItemAt(UWord id) const noexcept;
    void ReleaseLocal() noexcept;
    static UWord NoSlot(std::byte*& Item) noexcept;
    bool HasItem(UWord id) const noexcept;
    // Reserves slot id for this sender: a free slot nobody else holds, or,
    // with `fromTheDead`, a free or reserved slot whose holder has died.
    bool Reserve(UWord id, bool fromTheDead) noexcept;
    void Detach() noexcept;
    TPError Report(TErrorCode outcome, const char* text = "");
    // Writes a fresh header for Count items of ItemSize at `base`: the mode,
    // no subscribers, the counts and sizes, every slot free. The item
    // offsets and the ready mark are the caller's.
    void LayOutHeader(std::byte* base) const noexcept;
    // Moves slot Id's state word from `seen` to `next(seen)` in one atomic
    // step, once the header is usable, Id lies below the count stored at
    // countOffset, the slot is in use and `refusal(seen)` gives no outcome.
    // Gives ErrSuccess or the outcome that stopped it.
    template <class Refusal, class Next>
    TErrorCode ChangeSlotState(UWord Id, std::size_t countOffset, Refusal refusal, Next next);

    // Bytes of the attached block that the buffer may touch; 0 until a
    // header has been laid out, allocated or checked.
    std::size_t ViewSize_ = 0;
    // Slots whose entry and item lie inside those bytes.
    UWord Capacity_ = 0;
    std::unique_ptr<TGlobalMem> LocalHeader_;
    std::vector<std::unique_ptr<std::byte[]>> LocalItems_;
    std::unique_ptr<ViewGuard> Guard_;
    std::unique_ptr<BlockOwner> Owners_;
};

} // namespace tavimo
