// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The texts of the records of an error log file, in file order, for tests that
// count where each record a program reported was kept.

#include "framework/u_error/error_record.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tavimo::test {

// The texts of the whole records of an error log file (none when it is missing).
inline std::vector<std::string> LogTexts(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<std::string> texts;
    for (std::size_t at = 0; at + sizeof(TErrorRec) <= bytes.size(); at += sizeof(TErrorRec)) {
        TErrorRec rec;
        std::memcpy(&rec, bytes.data() + at, sizeof rec);
        texts.emplace_back(rec.Text.view());
    }
    return texts;
}

} // namespace tavimo::test
