// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/buffer_block.h"

#include "framework/u_buffer/u_buffer.h"
#include "framework/u_error/error_channel.h"
#include "framework/u_error/u_error.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tavimo {
namespace {

using test::Block;
using namespace tavimo::test;

constexpr auto Local = TOBufferMode::bmLocal;
constexpr auto Shared = TOBufferMode::bmShared;
constexpr auto Subscriber = TOBufferMode::bmSubscriber;

class BufferTest : public ::testing::Test {
protected:
    void SetUp() override { InitUnitU_BUFFER(); }
};

// FAlloc on a fresh zero-filled block: every byte of the block, computed here
// from the layout independently of the implementation.
TEST_F(BufferTest, FAllocLaysOutTheHeaderToTheByte) {
    constexpr std::uint16_t count = 78, itemSize = 720;
    const std::size_t size = SharedBlockSize(count, itemSize);
    Block block(size);
    TOBuffer buf;
    TPError perr = nullptr;
    buf.Pinit(0, 0, 0, count, itemSize, Shared, perr);
    ASSERT_EQ(buf.Code, 0);
    ASSERT_EQ(buf.TotalSize, 64979);
    ASSERT_EQ(buf.FAlloc(block.Data(), size)->Code, 0);

    std::vector<std::uint8_t> expected(size, 0);
    auto put = [&](std::size_t off, std::uint32_t v, int width) {
        for (int i = 0; i < width; ++i) {
            expected[off + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
        }
    };
    put(0, 1, 1);    // Mode bmShared
    put(1, 0xA5, 1); // ReadyMark
    // Subscribers, the reserved byte and BootCount stay 0.
    put(6, count, 2);
    put(8, count, 2);
    put(10, itemSize, 2);
    put(12, 64979, 4);
    for (std::uint32_t i = 0; i < count; ++i) {
        put(16 + 8 * i, 8818 + i * itemSize, 4); // the item's offset in the block
    }
    // UsedCount at 8816 is 0; the items from 8818 are untouched.
    EXPECT_EQ(std::memcmp(block.Data(), expected.data(), size), 0);
    for (std::size_t off = 0; off < size; ++off) {
        if (block.U8(off) != expected[off]) {
            ADD_FAILURE() << "first differing byte at offset " << off;
            break;
        }
    }

    // The items an owner of this view is handed are where the layout puts them.
    std::byte* item = nullptr;
    EXPECT_EQ(buf.FFindFree(item), 0);
    EXPECT_EQ(item, block.Data() + 8818);
    EXPECT_EQ(buf.FFindFree(item), 1);
    EXPECT_EQ(item, block.Data() + 8818 + 720);
    EXPECT_EQ(block.U16(HdrUsedCount), 2);
    EXPECT_EQ(block.U8(SlotInUse(1)), 1);
}

// The worked examples, one table per operation: each row builds a buffer,
// acts, and names the outcome of the last traced step (when it has one) and
// what must hold afterwards.
struct Env {
    TOBuffer buf;
    Block block{SharedBlockSize(64, 16)};
    TPError perr = nullptr;

    void Shared(std::uint16_t count, std::uint16_t itemSize) {
        block = Block(SharedBlockSize(count, itemSize));
        buf.Pinit(0, 0, 0, count, itemSize, TOBufferMode::bmShared, perr);
        ASSERT_EQ(buf.FAlloc(block.Data(), block.Size())->Code, 0);
    }
    std::uint16_t Reserve() {
        std::byte* item = nullptr;
        std::uint16_t id = buf.FFindFree(item);
        EXPECT_NE(item, nullptr);
        return id;
    }
};

struct Row {
    const char* name;
    std::function<TPError(Env&)> act;
    std::optional<std::array<int, 2>> outcome; // Code, SubCode
    std::function<void(Env&)> check;
};

// Runs the rows of one operation's table.
void RunRows(const std::vector<Row>& rows) {
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Env env;
        TPError result = row.act(env);
        if (row.outcome) {
            ASSERT_NE(result, nullptr);
            EXPECT_EQ(result, static_cast<TPError>(&env.buf));
            EXPECT_EQ(result->Code, (*row.outcome)[0]);
            EXPECT_EQ(result->SubCode, (*row.outcome)[1]);
            EXPECT_EQ(env.buf.TracePath.Length, 0); // emptied by every report
        }
        if (row.check) {
            row.check(env);
        }
    }
}

TEST_F(BufferTest, PinitBoundsAndModes) {
    RunRows({
        {"1100 slots proceed",
         [](Env& e) {
             e.buf.Pinit(0, 0, 0, 1100, 8, Local, e.perr);
             return e.perr;
         },
         std::array{0, 0},
         [](Env& e) {
             EXPECT_EQ(e.buf.Count, 1100);
             ASSERT_NE(e.buf.PtGlobalMem_, nullptr);
             EXPECT_EQ(e.buf.PtGlobalMem_->ReadyMark, 0xA5);
             EXPECT_EQ(e.buf.PtGlobalMem_->BootCount, 1100);
             EXPECT_NE(e.buf.FItemAddress(1099), nullptr);
         }},
        {"1101 slots are refused",
         [](Env& e) {
             e.buf.Pinit(0, 0, 0, 1101, 8, Local, e.perr);
             return e.perr;
         },
         std::array{10, 4},
         [](Env& e) {
             EXPECT_EQ(e.buf.Mode, Local);
             EXPECT_EQ(e.buf.Count, 0);
             EXPECT_EQ(e.buf.PtGlobalMem_, nullptr);
         }},
        {"28 slots of 2000 bytes fit 64 KiB",
         [](Env& e) {
             e.buf.Pinit(0, 0, 0, 28, 2000, Shared, e.perr);
             return e.perr;
         },
         std::array{0, 0}, [](Env& e) { EXPECT_EQ(e.buf.TotalSize, 64819); }},
        {"29 slots of 2000 bytes do not",
         [](Env& e) {
             e.buf.Pinit(0, 0, 0, 29, 2000, Shared, e.perr);
             return e.perr;
         },
         std::array{8, 1},
         [](Env& e) {
             EXPECT_EQ(e.buf.Mode, Shared);
             EXPECT_EQ(e.buf.Count, 29);
             EXPECT_EQ(e.buf.ItemSize, 2000);
             EXPECT_EQ(e.buf.TotalSize, 66819);
         }},
        {"78 slots of 720 bytes fit",
         [](Env& e) {
             e.buf.Pinit(0, 0, 0, 78, 720, Shared, e.perr);
             return e.perr;
         },
         std::array{0, 0}, [](Env& e) { EXPECT_EQ(e.buf.TotalSize, 64979); }},
        {"79 slots of 720 bytes do not",
         [](Env& e) {
             e.buf.Pinit(0, 0, 0, 79, 720, Shared, e.perr);
             return e.perr;
         },
         std::array{8, 1}, [](Env& e) { EXPECT_EQ(e.buf.TotalSize, 65699); }},
        {"a local buffer has no 64 KiB limit",
         [](Env& e) {
             e.buf.Pinit(0, 0, 0, 1000, 2000, Local, e.perr);
             return e.perr;
         },
         std::array{0, 0}, [](Env& e) { EXPECT_EQ(e.buf.TotalSize, 2008819); }},
        {"Pinit as subscriber writes only the report",
         [](Env& e) {
             TPError untouched = reinterpret_cast<TPError>(&e);
             e.perr = untouched;
             e.buf.Pinit(1, 1, 1, 5, 5, Subscriber, e.perr);
             EXPECT_EQ(e.perr, untouched);
             return static_cast<TPError>(&e.buf);
         },
         std::array{0, 0},
         [](Env& e) {
             EXPECT_EQ(e.buf.Trace, 0);
             EXPECT_EQ(e.buf.Count, 0);
             EXPECT_EQ(e.buf.Mode, Subscriber);
             EXPECT_EQ(e.buf.ObjClass.Length, 0);
         }},
    });
}

TEST_F(BufferTest, FAddSubscriberStopsAt200) {
    RunRows({
        {"subscriber limit 200",
         [](Env& e) {
             e.Shared(4, 16);
             for (int i = 0; i < 200; ++i) {
                 EXPECT_TRUE(e.buf.FAddSubscriber()) << i;
             }
             EXPECT_FALSE(e.buf.FAddSubscriber());
             return static_cast<TPError>(nullptr);
         },
         std::nullopt, [](Env& e) { EXPECT_EQ(e.block.U8(HdrSubscribers), 200); }},
    });
}

TEST_F(BufferTest, FFindFreeHandsOutTheFirstFreeSlot) {
    RunRows({
        {"FFindFree hands out 0, 1, then 0 again after FKillItem(0)",
         [](Env& e) {
             e.Shared(4, 16);
             EXPECT_EQ(e.Reserve(), 0);
             EXPECT_EQ(e.Reserve(), 1);
             TPError p = e.buf.FKillItem(0);
             EXPECT_EQ(e.Reserve(), 0);
             return p;
         },
         std::array{0, 0}, [](Env& e) { EXPECT_EQ(e.block.U16(HdrUsedCount), 2); }},
        {"a full buffer hands out nothing",
         [](Env& e) {
             e.Shared(2, 16);
             e.Reserve();
             e.Reserve();
             std::byte* item = e.block.Data();
             EXPECT_EQ(e.buf.FFindFree(item), 0);
             EXPECT_EQ(item, nullptr);
             return static_cast<TPError>(nullptr);
         },
         std::nullopt, [](Env& e) { EXPECT_EQ(e.block.U16(HdrUsedCount), 2); }},
        {"FFindFree passes over a slot that has no item",
         [](Env& e) {
             e.Shared(4, 16);
             for (std::size_t b = 0; b < 4; ++b) {
                 e.block.Put8(SlotItem(0) + b, 0);
             }
             std::byte* item = nullptr;
             EXPECT_EQ(e.buf.FFindFree(item), 1);
             EXPECT_EQ(item, e.buf.FItemAddress(1));
             return static_cast<TPError>(nullptr);
         },
         std::nullopt,
         [](Env& e) {
             EXPECT_EQ(e.block.U8(SlotInUse(0)), 0);
             EXPECT_EQ(e.block.U16(HdrUsedCount), 1);
         }},
    });
}

TEST_F(BufferTest, FSendItemAcceptsOnlyReservedSlots) {
    RunRows({
        {"FSendItem twice",
         [](Env& e) {
             e.Shared(4, 16);
             std::uint16_t id = e.Reserve();
             EXPECT_EQ(e.buf.FSendItem(id)->Code, 0);
             EXPECT_TRUE(e.buf.FIsSent(id));
             return e.buf.FSendItem(id);
         },
         std::array{10, 6}, [](Env& e) { EXPECT_EQ(e.block.U8(SlotSent(0)), 1); }},
        {"FSendItem on a free slot",
         [](Env& e) {
             e.Shared(4, 16);
             return e.buf.FSendItem(2);
         },
         std::array{10, 5}, [](Env& e) { EXPECT_EQ(e.block.U8(SlotSent(2)), 0); }},
        {"FSendItem beyond the slots",
         [](Env& e) {
             e.Shared(4, 16);
             return e.buf.FSendItem(4);
         },
         std::array{10, 8}, nullptr},
        {"FSendItem on a slot without an item",
         [](Env& e) {
             e.Shared(4, 16);
             e.block.Put8(SlotInUse(3), 1);
             for (std::size_t b = 0; b < 4; ++b) {
                 e.block.Put8(SlotItem(3) + b, 0);
             }
             return e.buf.FSendItem(3);
         },
         std::array{6, 5}, nullptr},
    });
}

TEST_F(BufferTest, FKillItemFreesOnlySlotsInUse) {
    RunRows({
        {"FKillItem on a free slot",
         [](Env& e) {
             e.Shared(4, 16);
             e.Reserve();
             return e.buf.FKillItem(1);
         },
         std::array{10, 5}, [](Env& e) { EXPECT_EQ(e.block.U16(HdrUsedCount), 1); }},
        {"FKillItem beyond the slots",
         [](Env& e) {
             e.Shared(4, 16);
             return e.buf.FKillItem(4);
         },
         std::array{10, 8}, nullptr},
        {"FKillItem frees a sent slot and keeps its item",
         [](Env& e) {
             e.Shared(4, 16);
             e.buf.FSendItem(e.Reserve());
             return e.buf.FKillItem(0);
         },
         std::array{0, 0},
         [](Env& e) {
             EXPECT_EQ(e.block.U8(SlotInUse(0)), 0);
             EXPECT_EQ(e.block.U8(SlotSent(0)), 0);
             EXPECT_EQ(e.block.U32(SlotItem(0)), 8818U);
             EXPECT_EQ(e.block.U16(HdrUsedCount), 0);
         }},
    });
}

TEST_F(BufferTest, FRestorBootStateClearsTheSlots) {
    RunRows({
        {"FRestorBootState after three reservations",
         [](Env& e) {
             e.Shared(8, 16);
             e.buf.FAddSubscriber();
             e.buf.FAddSubscriber();
             e.Reserve();
             e.buf.FSendItem(e.Reserve());
             e.Reserve();
             return e.buf.FRestorBootState();
         },
         std::array{0, 0},
         [](Env& e) {
             EXPECT_EQ(e.block.U16(HdrUsedCount), 0);
             EXPECT_EQ(e.block.U8(HdrSubscribers), 0);
             EXPECT_EQ(e.block.U16(HdrBootCount), 8);
             EXPECT_EQ(e.block.U8(HdrReady), 0xA5);
             for (std::size_t i = 0; i < 1100; ++i) {
                 EXPECT_EQ(e.block.U16(SlotInUse(i)), 0) << i; // InUse and Sent
             }
             EXPECT_EQ(e.block.U32(SlotItem(7)), 8818U + 7 * 16);
         }},
        {"FRestorBootState without a header",
         [](Env& e) {
             e.buf.Pinit(0, 0, 0, 4, 16, Shared, e.perr);
             return e.buf.FRestorBootState();
         },
         std::array{8, 2}, [](Env& e) { EXPECT_EQ(e.buf.Text.view(), "_PtGlobalMem"); }},
    });
}

TEST_F(BufferTest, FAllocRefusesWhatItCannotLayOut) {
    RunRows({
        {"FAlloc on a local buffer",
         [](Env& e) {
             e.buf.Pinit(0, 0, 0, 4, 16, Local, e.perr);
             return e.buf.FAlloc(e.block.Data(), e.block.Size());
         },
         std::array{10, 3}, [](Env& e) { EXPECT_EQ(e.block.U8(HdrReady), 0); }},
        {"FAlloc without memory",
         [](Env& e) {
             e.buf.Pinit(0, 0, 0, 4, 16, Shared, e.perr);
             return e.buf.FAlloc(nullptr, 0);
         },
         std::array{6, 5}, [](Env& e) { EXPECT_EQ(e.buf.PtGlobalMem_, nullptr); }},
        {"FAlloc on a block too small for its items",
         [](Env& e) {
             e.buf.Pinit(0, 0, 0, 64, 16, Shared, e.perr);
             return e.buf.FAlloc(e.block.Data(), 8818 + 63 * 16);
         },
         std::array{6, 5}, [](Env& e) { EXPECT_EQ(e.block.U8(HdrReady), 0); }},
    });
}

TEST_F(BufferTest, FSubscribeRefusesWhatItCannotUse) {
    RunRows({
        {"FSubscribe without memory",
         [](Env& e) {
             e.buf.Pinit(0, 0, 0, 0, 0, Subscriber, e.perr);
             return e.buf.FSubscribe(nullptr, 0);
         },
         std::array{6, 5}, [](Env& e) { EXPECT_EQ(e.buf.PtGlobalMem_, nullptr); }},
        {"FSubscribe on a block off its alignment",
         [](Env& e) {
             e.buf.Pinit(0, 0, 0, 0, 0, Subscriber, e.perr);
             return e.buf.FSubscribe(e.block.Data() + 2, e.block.Size() - 2);
         },
         std::array{6, 5}, [](Env& e) { EXPECT_EQ(e.buf.PtGlobalMem_, nullptr); }},
    });
}

TEST_F(BufferTest, PDoneVirtReleasesOnlyItsOwnHeader) {
    RunRows({
        {"PDoneVirt on a local buffer releases its header",
         [](Env& e) {
             e.buf.Pinit(0, 0, 0, 4, 16, Local, e.perr);
             std::byte* item = nullptr;
             e.buf.FFindFree(item);
             e.buf.PDoneVirt();
             return static_cast<TPError>(&e.buf);
         },
         std::array{0, 0},
         [](Env& e) {
             EXPECT_EQ(e.buf.PtGlobalMem_, nullptr);
             EXPECT_EQ(e.buf.FItemAddress(0), nullptr);
         }},
        {"PDoneVirt on a receiver leaves the shared header",
         [](Env& e) {
             e.Shared(4, 16);
             e.Reserve();
             e.buf.PDoneVirt();
             return static_cast<TPError>(&e.buf);
         },
         std::array{0, 0},
         [](Env& e) {
             EXPECT_EQ(e.buf.PtGlobalMem_, reinterpret_cast<TGlobalMem*>(e.block.Data()));
             EXPECT_EQ(e.block.U8(SlotInUse(0)), 1);
             EXPECT_EQ(e.block.U16(HdrUsedCount), 1);
         }},
        {"PDoneVirt on a sender leaves the shared header, whatever its Mode byte says",
         [](Env& e) {
             e.Shared(4, 16);
             e.Reserve();
             e.block.Put8(HdrMode, 2);
             TOBuffer sender;
             sender.Pinit(0, 0, 0, 0, 0, Subscriber, e.perr);
             EXPECT_EQ(sender.FSubscribe(e.block.Data(), e.block.Size())->Code, 0);
             sender.PDoneVirt();
             EXPECT_EQ(sender.Code, 0);
             return static_cast<TPError>(nullptr);
         },
         std::nullopt,
         [](Env& e) {
             EXPECT_EQ(e.block.U8(SlotInUse(0)), 1);
             EXPECT_EQ(e.block.U8(HdrReady), 0xA5);
         }},
        {"PDoneVirt without a header reports nothing",
         [](Env& e) {
             e.buf.Pinit(0, 0, 0, 4, 16, Shared, e.perr);
             e.buf.Code = 77;
             e.buf.PDoneVirt();
             return static_cast<TPError>(&e.buf);
         },
         std::array{77, 0}, nullptr},
    });
}

// A header laid out by someone else: the subscriber takes counts and sizes
// over only when they fit its view, and never touches memory outside it,
// whatever the header says later.
TEST_F(BufferTest, SubscribeChecksTheHeaderAgainstTheView) {
    struct Case {
        const char* name;
        std::size_t view;
        std::function<void(Block&)> damage;
        int code, subCode;
    };
    const std::vector<Case> cases = {
        {"intact", 0, nullptr, 0, 0},
        {"not ready", 0, [](Block& b) { b.Put8(HdrReady, 0xA4); }, 10, 10},
        {"1101 slots", 0, [](Block& b) { b.Put16(HdrSlotCount, 1101); }, 10, 11},
        {"items past the view", 0, [](Block& b) { b.Put16(HdrItemSize, 721); }, 10, 11},
        {"view shorter than the items", 8818 + 77 * 720, nullptr, 10, 11},
        {"view shorter than the header", 8817, nullptr, 10, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Env receiver;
        receiver.Shared(78, 720);
        if (c.damage) {
            c.damage(receiver.block);
        }
        TOBuffer sender;
        TPError perr = nullptr;
        sender.Pinit(0, 0, 0, 0, 0, Subscriber, perr);
        const std::size_t view = c.view != 0 ? c.view : receiver.block.Size();
        TPError result = sender.FSubscribe(receiver.block.Data(), view);
        EXPECT_EQ(result->Code, c.code);
        EXPECT_EQ(result->SubCode, c.subCode);
        EXPECT_EQ(sender.PtGlobalMem_, reinterpret_cast<TGlobalMem*>(receiver.block.Data()));
        if (c.code == 0) {
            EXPECT_EQ(sender.Count, 78);
            EXPECT_EQ(sender.ItemSize, 720);
            EXPECT_EQ(sender.TotalSize, 64979);
            EXPECT_EQ(sender.Mode, Shared);
        } else {
            // Nothing taken over, and nothing behind the reference is used.
            EXPECT_EQ(sender.Count, 0);
            EXPECT_EQ(sender.ItemSize, 0);
            std::byte* item = nullptr;
            EXPECT_EQ(sender.FFindFree(item), 0);
            EXPECT_EQ(item, nullptr);
            EXPECT_FALSE(sender.FAddSubscriber());
            EXPECT_EQ(sender.FSendItem(0)->Code, 6);
            EXPECT_EQ(sender.FKillItem(0)->Code, 6);
            EXPECT_EQ(sender.FRestorBootState()->Code, 8);
            EXPECT_EQ(receiver.block.U16(HdrUsedCount), 0);
        }
    }
}

TEST_F(BufferTest, LaterHeaderChangesCannotWidenTheBounds) {
    Env receiver;
    receiver.Shared(4, 16);
    Block& block = receiver.block;
    TOBuffer sender;
    TPError perr = nullptr;
    sender.Pinit(0, 0, 0, 0, 0, Subscriber, perr);
    ASSERT_EQ(sender.FSubscribe(block.Data(), block.Size())->Code, 0);

    // A hostile peer announces the full table and a huge item size, and
    // offers slots beyond the four that fit.
    block.Put16(HdrSlotCount, 1100);
    block.Put16(HdrScanCount, 1100);
    block.Put16(HdrItemSize, 65535);
    for (std::size_t i = 0; i < 4; ++i) {
        block.Put8(SlotInUse(i), 1);
    }
    block.Put8(SlotItem(10), 1);

    std::byte* item = nullptr;
    EXPECT_EQ(sender.FFindFree(item), 0);
    EXPECT_EQ(item, nullptr);
    EXPECT_EQ(sender.FSendItem(10)->SubCode, 8);
    EXPECT_EQ(sender.FKillItem(10)->SubCode, 8);
    EXPECT_EQ(sender.FItemAddress(10), nullptr);
    // Items stay where this view's check put them.
    EXPECT_EQ(sender.FItemAddress(3), block.Data() + 8818 + 3 * 16);
    sender.PKillAll();
    EXPECT_EQ(block.U8(SlotInUse(3)), 0);
}

// Every traced operation stores its declaration as the trace path of the copy
// it reports, and empties the path again.
class CapturingChannel : public ErrorChannelPort {
public:
    bool Linked() const override { return true; }
    std::byte* FGetErrorSlot() override { return slot_.data(); }
    bool FSendSlot() override {
        TErrorRec rec;
        std::memcpy(&rec, slot_.data(), sizeof rec);
        records.push_back(rec);
        return true;
    }
    std::vector<TErrorRec> records;

private:
    std::array<std::byte, 720> slot_{};
};

TEST_F(BufferTest, TraceTextsOfTheReportedRecords) {
    CapturingChannel channel;
    ErrorChannelPort* saved = ErrorChannel;
    ErrorChannel = &channel;

    Block block(SharedBlockSize(4, 16));
    TOBuffer receiver;
    TPError perr = nullptr;
    receiver.Pinit(1, 1, 0, 4, 16, Shared, perr);
    receiver.FAlloc(block.Data(), block.Size());
    std::byte* item = nullptr;
    std::uint16_t id = receiver.FFindFree(item);
    receiver.FSendItem(id);
    receiver.FKillItem(id);
    receiver.FRestorBootState();
    TOBuffer sender;
    sender.Pinit(1, 1, 0, 0, 0, Subscriber, perr);
    sender.Trace = 1; // a sender's record is blank; switch it on to see its reports
    sender.TraceAll = 1;
    sender.FSubscribe(block.Data(), block.Size());
    receiver.PDoneVirt();
    ErrorChannel = saved;

    const std::vector<std::string> expected = {
        "Pinit ( _BuffNumber , _BuffSize : UWord ; __Share : TOBufferMode ;  VAR PErr : "
        "TPError; Err2File : B",
        "$TOBuffer.FAlloc ( Pt : Pointer ) : TPError;$",
        "$TOBuffer.FSendItem ( Id : UWord ) : TPError;$",
        "$TOBuffer.FKillItem ( Id : UWord ) : TPError;$",
        "$TOBuffer.FRestorBootState : TPError$",
        "$TOBuffer.FSubscribe ( Pt : Pointer ) : TPError;$",
        "$TOBuffer.PDoneVirt$",
    };
    ASSERT_EQ(channel.records.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const TErrorRec& rec = channel.records[i];
        EXPECT_EQ(rec.TracePath.view(), expected[i]) << i;
        EXPECT_EQ(rec.Code, 0) << i;
        EXPECT_EQ(rec.UnitName.view(), i == 5 ? "" : "U_BUFFER") << i;
        EXPECT_EQ(rec.ObjClass.view(), i == 5 ? "" : "TOBuffer") << i;
    }
    EXPECT_EQ(receiver.TracePath.Length, 0);
}

} // namespace
} // namespace tavimo
