// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The error unit: record initialisation, the trace path and the reporting
// decision. Traced operations store their outcome in a TErrorRec and return
// TPError; they never raise.

#include "framework/u_error/error_codes.h"
#include "framework/u_error/error_record.h"

#include <cstdint>
#include <string_view>

namespace tavimo {

// The three byte settings of the error unit, fixed for the life of the program.
inline constexpr std::uint8_t ChannelTrace = 0;
inline constexpr std::uint8_t ChannelTraceAll = 0;
inline constexpr std::uint8_t LogToFile = 1;

void InitUnitError(TErrorRec& unitRec, std::string_view unitLabel, std::string_view unitName);

void InitObjectError(const TErrorRec& unitRec, TErrorRec& objRec, std::string_view className,
                     std::string_view objLabel, std::uint8_t err2File);

// Appends "\" + name to the trace path; returns the length to restore.
std::uint8_t EnterProc(TErrorRec& rec, std::string_view name);

void RestoreTrace(TErrorRec& rec, std::uint8_t length);

// Stores the outcome, reports the record when its switches say so (log file or
// error channel), restores the trace path to `restoreLength`.
TPError ReportError(std::uint8_t restoreLength, TErrorRec& rec, std::uint8_t code,
                    std::uint16_t subCode, std::string_view text);

// The same with a named outcome (error_codes.h).
inline TPError ReportError(std::uint8_t restoreLength, TErrorRec& rec, TErrorCode outcome,
                           std::string_view text = {}) {
    return ReportError(restoreLength, rec, outcome.Code, outcome.SubCode, text);
}

} // namespace tavimo
