// SPDX-License-Identifier: GPL-3.0-or-later
// The INI text rules without any file: what a key reads as, and which bytes a
// write changes.

#include "platform/profile/ini_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tavimo::ini {
namespace {

using namespace std::string_literals;

struct FindCase {
    std::string text;
    std::optional<std::string> expected; // of [Param] FFTaux
};

TEST(IniFindValue, ReadsTheKeyOfItsSectionOnly) {
    const FindCase cases[] = {
        {"[Param]\nFFTaux=1,5\n", "1,5"},
        {"[pARAM]\nfftaux = 1,5 \n", "1,5"},                        // letter case, blanks
        {"[Param]\r\nFFTaux=\t1,5 \t\r\n", "1,5"},                  // CRLF, tabs
        {"  [ Param ]  \n  FFTaux=1,5", "1,5"},                     // indented, no last line end
        {"\xEF\xBB\xBF[Param]\nFFTaux=1,5\n", "1,5"},               // byte-order mark
        {"[Param]\nFFTaux=\n", ""},                                 // empty value
        {"[Param]\nFFTaux=   \r\n", ""},                            // blanks only
        {"[Param]\nFFTaux=a=b\n", "a=b"},                           // only the first "=" splits
        {"[Param]\nFFTaux=1\nFFTaux=2\n", "1"},                     // first line wins
        {"[Param]\nX=1\n[Other]\n[param]\nFFTaux=2\n", "2"},        // sections of one name merge
        {"[Param]\nLabel=\xC4\x80\nFFTaux=\x80\xFF\n", "\x80\xFF"}, // bytes as they are
        {"", std::nullopt},
        {"FFTaux=1\n[Param]\n", std::nullopt},               // before any section
        {"[Other]\nFFTaux=1\n[Param]\nX=2\n", std::nullopt}, // another section's key
        {"[Param]\n;FFTaux=1\n", std::nullopt},              // comment
        {"[Param]\nFFTaux\n", std::nullopt},                 // no "=": not a key
        {"[Param\nFFTaux=1\n", std::nullopt},                // no "]": not a section
        {"[Params]\nFFTaux=1\n", std::nullopt},
        {"[Param]\nFFTaux2=1\n", std::nullopt},
        {"\0\xFF[[[\n==\n]]\n"s, std::nullopt}, // not INI at all
        // One pair of matching quotes around the value is not part of it.
        {"[Param]\nFFTaux=\"1,5\"\n", "1,5"},
        {"[Param]\nFFTaux = ' 1,5 ' \r\n", " 1,5 "},
        {"[Param]\nFFTaux=\"\"\n", ""},
        {"[Param]\nFFTaux=\"\"x\"\"\n", "\"x\""},
        {"[Param]\nFFTaux=\"1,5'\n", "\"1,5'"},
        {"[Param]\nFFTaux=\"\n", "\""},
        {"[Param]\nFFTaux=\"a\" b\n", "\"a\" b"},
    };
    for (const FindCase& c : cases) {
        EXPECT_EQ(FindValue(c.text, "Param", "FFTaux"), c.expected) << c.text;
    }
}

struct SetCase {
    std::string before;
    std::string after; // after setting [Param] K=v
};

TEST(IniSetValue, ChangesOnlyTheBytesOfTheKey) {
    const SetCase cases[] = {
        // New file, new section.
        {"", "[Param]\nK=v\n"},
        {"[Other]\nB=2\n", "[Other]\nB=2\n\n[Param]\nK=v\n"},
        {"[Other]\nB=2", "[Other]\nB=2\n\n[Param]\nK=v\n"},
        {"[Other]\nB=2\n\n", "[Other]\nB=2\n\n[Param]\nK=v\n"},
        {"[Other]\r\nB=2\r\n", "[Other]\r\nB=2\r\n\r\n[Param]\r\nK=v\r\n"},
        {"not INI \x01\n", "not INI \x01\n\n[Param]\nK=v\n"},
        // Existing key, in place, spelling and surrounding bytes kept.
        {"; c\n[param]\n  k = old  \nX=1\n", "; c\n[param]\n  k = v  \nX=1\n"},
        {"[Param]\nK=\nX=1\n", "[Param]\nK=v\nX=1\n"},
        {"[Param]\r\nK=old\r\n", "[Param]\r\nK=v\r\n"},
        {"[Param]\r\nK=\r\n", "[Param]\r\nK=v\r\n"},
        {"[Param]\nK=old", "[Param]\nK=v"},
        {"[Param]\nA=1\n[Param]\nK=old\n", "[Param]\nA=1\n[Param]\nK=v\n"},
        {"[Param]\nK=1\nK=2\n", "[Param]\nK=v\nK=2\n"},
        // New key at the end of the first section of that name.
        {"[Param]\nA=1\n\n[Other]\nB=2\n", "[Param]\nA=1\nK=v\n\n[Other]\nB=2\n"},
        {"[Param]\nA=1\n; about Other\n[Other]\n", "[Param]\nA=1\nK=v\n; about Other\n[Other]\n"},
        {"[Param]\n[Other]\n", "[Param]\nK=v\n[Other]\n"},
        {"[Param]\nA=1", "[Param]\nA=1\nK=v\n"},
        {"[Param]\r\nA=1\r\n", "[Param]\r\nA=1\r\nK=v\r\n"},
        {"[Param]\nA=1\n[Other]\n[PARAM]\nB=2\n", "[Param]\nA=1\nK=v\n[Other]\n[PARAM]\nB=2\n"},
    };
    for (const SetCase& c : cases) {
        const std::string after = SetValue(c.before, "Param", "K", "v");
        EXPECT_EQ(after, c.after) << c.before;
        EXPECT_EQ(FindValue(after, "Param", "K"), "v") << c.before;
    }
}

TEST(IniSetValue, DropsTheBlanksAroundTheValue) {
    EXPECT_EQ(SetValue("", "Param", "K", " \tv w \t"), "[Param]\nK=v w\n");
    EXPECT_EQ(SetValue("[Param]\nK=   \n", "Param", "K", " v "), "[Param]\nK=v   \n");
}

TEST(IniSetValue, QuotesAValueThatIsItselfQuoted) {
    for (const std::string value : {"\"x\"", "'x'", "\"\"", "''", "\"'a'\""}) {
        const std::string after = SetValue("", "Param", "K", value);
        EXPECT_EQ(after, "[Param]\nK=\"" + value + "\"\n");
        EXPECT_EQ(FindValue(after, "Param", "K"), value);
    }
    for (const std::string value : {"\"", "'x\"", "a\"b\"", "\"a"}) {
        EXPECT_EQ(SetValue("", "Param", "K", value), "[Param]\nK=" + value + "\n");
    }
}

TEST(IniCanWrite, RefusesWhatWouldBreakTheLineStructure) {
    EXPECT_TRUE(CanWrite("Param", "LabelDevise", "Deutsche Mark"));
    EXPECT_TRUE(CanWrite("Param", "LabelDevise", ""));
    EXPECT_TRUE(CanWrite("Param", "LabelDevise", "a=b;[c]\x80\xFF"));
    EXPECT_FALSE(CanWrite("Param", "LabelDevise", "a\nb"));
    EXPECT_FALSE(CanWrite("Param", "LabelDevise", "a\rb"));
    EXPECT_FALSE(CanWrite("Param", "LabelDevise", "a\0b"s));
    EXPECT_FALSE(CanWrite("Param", "", "v"));
    EXPECT_FALSE(CanWrite("Param", "a=b", "v"));
    EXPECT_FALSE(CanWrite("Param", " K", "v"));
    EXPECT_FALSE(CanWrite("Param", ";K", "v"));
    EXPECT_FALSE(CanWrite("Param", "[K", "v"));
    EXPECT_FALSE(CanWrite("Pa]ram", "K", "v"));
    EXPECT_FALSE(CanWrite("Pa\nram", "K", "v"));
}

} // namespace
} // namespace tavimo::ini
