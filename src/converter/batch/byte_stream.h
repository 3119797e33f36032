// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the batch jobs read from and write to: files, pipes, or memory in
// the tests and the fuzz target.

#include <cstddef>

namespace tavimo::batch {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Reads up to `size` bytes: the number read, 0 at the end, -1 on an error.
    virtual long Read(char* buffer, std::size_t size) = 0;
};

class ByteSink {
public:
    virtual ~ByteSink() = default;
    // Writes every byte; false when they could not all be written.
    virtual bool Write(const char* data, std::size_t size) = 0;
};

} // namespace tavimo::batch
