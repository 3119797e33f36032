// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What tavimo-convert prints on its standard streams, and its exit statuses.

#include <cstdio>
#include <string_view>

namespace tavimo::convert {

inline constexpr std::string_view Program = "tavimo-convert";

// Exit statuses.
inline constexpr int Converted = 0;
inline constexpr int ConversionFailed = 1; // an amount, a row or a check failed
inline constexpr int UsageWrong = 2;
inline constexpr int FileFailed = 3; // the input could not be read or the output written

// A line of Windows-1252 text, written as UTF-8.
void PrintLine(std::FILE* stream, std::string_view win1252);

// "tavimo-convert: MESSAGE" and the hint to --help; gives UsageWrong.
int UsageError(std::string_view message);

// "tavimo-convert: MESSAGE" for a UTF-8 message.
void Complain(std::string_view message);

} // namespace tavimo::convert
