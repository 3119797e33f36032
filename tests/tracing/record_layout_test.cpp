// SPDX-License-Identifier: GPL-3.0-or-later
// A record filled only through the error unit's operations, written to the log
// and read back: every field must sit at its offset, and the bytes behind a
// shortened trace path must go into the file as they stood in memory.

#include "framework/u_error/error_log.h"
#include "framework/u_error/u_error.h"
#include "platform/os/application.h"
#include "scratch_dir.h"
#include "support/scripted_dialogs.h"

#include <array>
#include <cstring>

namespace tavimo {
namespace {

using Bytes = std::vector<unsigned char>;

void Put(Bytes& image, std::size_t offset, std::string_view chars) {
    std::memcpy(image.data() + offset, chars.data(), chars.size());
}

void PutString(Bytes& image, std::size_t offset, std::string_view text) {
    image[offset] = static_cast<unsigned char>(text.size());
    Put(image, offset + 1, text);
}

class RecordLayoutTest : public test::ScratchDirTest {};

TEST_F(RecordLayoutTest, NestedStepsWriteEveryFieldAtItsOffsetWithStaleTraceBytes) {
    ScriptedDialogs dialogs;
    static TErrorRec unit{}; // records live in zero-filled memory
    static TErrorRec list{};
    InitUnitError(unit, "", "U_TaskL");
    InitObjectError(unit, list, "TCTaskList", "", LogToFile);
    list.Trace = 1;
    list.TraceAll = 0;

    const std::uint8_t outer = EnterProc(list, "FInit");
    EXPECT_EQ(outer, 0);
    const std::uint8_t inner = EnterProc(list, "_PListTask");
    EXPECT_EQ(inner, 6);
    ReportError(inner, list, 0, 0, ""); // success, not reported with TraceAll 0
    EXPECT_FALSE(std::filesystem::exists(ErrorLogName(list)));
    ReportError(outer, list, 8, 2, "_TaskNameList := TStringList.Create");
    EXPECT_EQ(list.TracePath.Length, 0);

    const std::string program = ExeFileName();
    ASSERT_FALSE(program.empty());
    ASSERT_EQ(ErrorLogName(list), program + ".LOG");
    const Bytes file = ReadBytes(program + ".LOG");
    ASSERT_EQ(file.size(), 720U);

    Bytes expected(720, 0);
    expected[0] = 1; // Trace
    expected[1] = 0; // TraceAll
    expected[2] = 1; // Err2File
    expected[3] = 8; // Code
    expected[4] = 2; // SubCode, little-endian
    expected[5] = 0;
    const std::uint32_t tag = list.SubCodeRef; // the record's tag, little-endian
    for (std::size_t i = 0; i < 4; ++i) {
        expected[8 + i] = static_cast<unsigned char>(tag >> (8 * i));
    }
    PutString(expected, 12, "");                // UnitLabel
    PutString(expected, 113, program);          // ProgramFile
    PutString(expected, 214, "U_TaskL");        // UnitName
    PutString(expected, 315, "\\FInit");        // TracePath as the outer step ended
    Put(expected, 315 + 1 + 6, "\\_PListTask"); // left behind by the nested step
    PutString(expected, 416, "TCTaskList");     // ObjClass
    PutString(expected, 517, "");               // ObjLabel
    PutString(expected, 618, "_TaskNameList := TStringList.Create"); // Text

    for (std::size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(file[i], expected[i]) << "byte at offset " << i;
    }
    // The file is the record's own image as it stood before the path was cut back.
    TErrorRec asReported = list;
    asReported.TracePath.Length = 6;
    EXPECT_EQ(std::memcmp(file.data(), &asReported, 720), 0);
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST(RecordInit, UnitAndObjectInitialisationSetWhatTheyOwnAndNothingElse) {
    TErrorRec unit{};
    unit.SubCode = 77;
    unit.Text.Assign("old text");
    InitUnitError(unit, "label", "U_BUFFER");
    EXPECT_EQ(unit.Trace, 1);
    EXPECT_EQ(unit.TraceAll, 0);
    EXPECT_EQ(unit.Err2File, LogToFile);
    EXPECT_EQ(unit.Code, 1);
    EXPECT_EQ(unit.SubCode, 77); // not touched
    EXPECT_EQ(unit.UnitLabel.view(), "label");
    EXPECT_EQ(unit.ProgramFile.view(), ExeFileName());
    EXPECT_EQ(unit.UnitName.view(), "U_BUFFER");
    EXPECT_EQ(unit.Text.Length, 0);
    EXPECT_EQ(std::string_view(unit.Text.Chars, 8), "old text"); // bytes stay

    TErrorRec obj{};
    obj.Trace = 0;
    obj.TraceAll = 1;
    obj.SubCode = 9;
    obj.TracePath.Assign("\\Old");
    InitObjectError(unit, obj, "TOBuffer", "", 2);
    EXPECT_EQ(obj.Trace, 0);
    EXPECT_EQ(obj.TraceAll, 1);
    EXPECT_EQ(obj.SubCode, 9);
    EXPECT_EQ(obj.Err2File, 2);
    EXPECT_EQ(obj.Code, 1);
    EXPECT_EQ(obj.UnitLabel.view(), "label");
    EXPECT_EQ(obj.ProgramFile.view(), unit.ProgramFile.view());
    EXPECT_EQ(obj.UnitName.view(), "U_BUFFER");
    EXPECT_EQ(obj.TracePath.Length, 0);
    EXPECT_EQ(obj.ObjClass.view(), "TOBuffer");
    // The tag tells records apart and nothing about where they are.
    const auto lowBits = [](const void* p) {
        return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p));
    };
    EXPECT_NE(unit.SubCodeRef, 0u);
    EXPECT_EQ(obj.SubCodeRef, unit.SubCodeRef + 1);
    for (const TErrorRec* rec : {&unit, &obj}) {
        EXPECT_NE(rec->SubCodeRef, lowBits(&rec->SubCode));
        EXPECT_NE(rec->SubCodeRef, lowBits(rec));
    }
}

TEST(RecordString, KeepsTheFirstHundredCharactersAndTheBytesBehindShorterValues) {
    RecordString s{};
    s.Assign(std::string(140, 'x'));
    EXPECT_EQ(s.Length, 100);
    EXPECT_EQ(s.view(), std::string(100, 'x'));
    s.Assign("ab");
    EXPECT_EQ(s.view(), "ab");
    EXPECT_EQ(s.Chars[2], 'x');
    EXPECT_EQ(s.Chars[99], 'x');
}

} // namespace
} // namespace tavimo
