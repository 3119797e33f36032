// SPDX-License-Identifier: GPL-3.0-or-later
// The buffer fed hostile headers: a block of random size (a heap block of that
// exact size, so the address sanitizer sees every byte read or written behind
// it) holds random bytes or a plausible layout with random damage; a sender
// subscribes to it, or a receiver lays it out, and then reserves, fills, sends
// and frees while a peer keeps changing header bytes between the steps.

#include "framework/u_buffer/u_buffer.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

using namespace tavimo;

namespace {

constexpr std::size_t MaxBlock = 80000;

void Put16(std::byte* block, std::size_t size, std::size_t off, std::uint16_t v) {
    if (off + 2 <= size) {
        std::memcpy(block + off, &v, 2);
    }
}

void Plausible(FuzzedDataProvider& fdp, std::byte* block, std::size_t size) {
    auto slots = fdp.ConsumeIntegralInRange<std::uint16_t>(0, 1200);
    auto itemSize = fdp.ConsumeIntegral<std::uint16_t>();
    if (size > 1) {
        block[0] = std::byte{1};
        block[1] = std::byte{0xA5};
    }
    Put16(block, size, 6, slots);
    Put16(block, size, 8, fdp.ConsumeBool() ? slots : fdp.ConsumeIntegral<std::uint16_t>());
    Put16(block, size, 10, itemSize);
    for (std::size_t i = 0; i < slots && i < 1100; ++i) {
        std::uint32_t offset = fdp.ConsumeBool() ? static_cast<std::uint32_t>(8818 + i * itemSize)
                                                 : fdp.ConsumeIntegral<std::uint32_t>();
        std::size_t at = 16 + 8 * i;
        if (at + 4 <= size) {
            std::memcpy(block + at, &offset, 4);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t length) {
    FuzzedDataProvider fdp(data, length);
    const auto size = fdp.ConsumeIntegralInRange<std::size_t>(0, MaxBlock);
    // new[] gives at least 16-byte alignment, as a view's page alignment would.
    std::unique_ptr<std::byte[]> block(new std::byte[size == 0 ? 1 : size]());
    const int role = fdp.ConsumeIntegralInRange(0, 2);
    if (role == 0) {
        Plausible(fdp, block.get(), size);
    } else if (role == 1) {
        auto raw = fdp.ConsumeBytes<std::uint8_t>(fdp.ConsumeIntegralInRange<std::size_t>(0, size));
        if (!raw.empty()) {
            std::memcpy(block.get(), raw.data(), raw.size());
        }
    }

    TOBuffer buf;
    TPError perr = nullptr;
    if (role == 2) {
        buf.Pinit(0, 0, 0, fdp.ConsumeIntegralInRange<std::uint16_t>(0, 1101),
                  fdp.ConsumeIntegral<std::uint16_t>(), TOBufferMode::bmShared, perr);
        buf.FAlloc(block.get(), size);
    } else {
        buf.Pinit(0, 0, 0, 0, 0, TOBufferMode::bmSubscriber, perr);
        buf.FSubscribe(block.get(), size);
        buf.FAddSubscriber();
    }

    while (fdp.remaining_bytes() > 0) {
        const auto id = fdp.ConsumeIntegralInRange<std::uint16_t>(0, 1200);
        switch (fdp.ConsumeIntegralInRange(0, 7)) {
        case 0: {
            std::byte* item = nullptr;
            buf.FFindFree(item);
            if (item != nullptr) {
                std::memset(item, 0x5A, buf.ItemSize);
            }
            break;
        }
        case 1:
            buf.FSendItem(id);
            break;
        case 2:
            buf.FKillItem(id);
            break;
        case 3:
            buf.PKillAll();
            break;
        case 4:
            buf.FRestorBootState();
            break;
        case 5: {
            // The peer changes a byte of the header behind the buffer's back.
            const auto at = fdp.ConsumeIntegralInRange<std::size_t>(0, 8818);
            if (at < size) {
                block[at] = std::byte{fdp.ConsumeIntegral<std::uint8_t>()};
            }
            break;
        }
        case 6:
            if (const std::byte* item = buf.FItemAddress(id)) {
                volatile std::uint8_t sum = 0;
                for (std::size_t i = 0; i < buf.ItemSize; ++i) {
                    sum = static_cast<std::uint8_t>(sum + static_cast<std::uint8_t>(item[i]));
                }
                (void)buf.FIsSent(id);
            }
            break;
        default:
            buf.FAddSubscriber();
            break;
        }
    }
    buf.PDoneVirt();
    return 0;
}
