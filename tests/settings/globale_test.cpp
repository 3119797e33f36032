// The settings file of the converter: what a save writes, what a load gives,
// and what happens to bad files, failed writes and killed savers.

#include "converter/globale/globale.h"

#include "converter/state/conversion_state.h"
#include "numtext/decimal_char.h"
#include "numtext/number_text.h"
#include "numtext/real48.h"
#include "platform/profile/ini_text.h"
#include "platform/profile/private_profile.h"
#include "temp_config.h"

#include <csignal>
#include <random>
#include <set>
#include <sys/resource.h>

namespace tavimo {
namespace {

using testing::ReadFile;
using testing::RunInChild;
namespace fs = std::filesystem;
using namespace std::string_literals;

Real48 R48(std::array<std::uint8_t, 6> bytes) {
    return Real48{bytes};
}

const Real48 DeutscheMark = R48({0x81, 0x45, 0x2F, 0xA3, 0x58, 0x7A});
const Real48 FrancFrancais = R48({0x83, 0x3A, 0x58, 0xFF, 0xE7, 0x51});
const Real48 Zero{};

class Settings : public testing::TempConfigDir {
protected:
    void SetUp() override {
        TempConfigDir::SetUp();
        oldDecimal_ = DecimalChar;
        oldState_ = ConversionState;
        DecimalChar = ',';
        TakeSettingsNotices();
    }
    void TearDown() override {
        DecimalChar = oldDecimal_;
        ConversionState = oldState_;
        TempConfigDir::TearDown();
    }

    // Loads as a fresh start of the program would: whatever the state held
    // before must not show through.
    static void LoadFresh() {
        ConversionState.MainLabel = "stale main";
        ConversionState.DestLabel = "stale dest";
        ConversionState.MainRate = R48({0x90, 1, 2, 3, 4, 5});
        ConversionState.DestRate = R48({0x70, 5, 4, 3, 2, 1});
        InitGlobale();
    }

private:
    char oldDecimal_ = '.';
    TConversionState oldState_;
};

// A 255-character label with every byte that one line can hold: all of
// Windows-1252 from 0x01 to 0xFF except CR and LF, with "Ä" (C4) and the
// euro sign (80) among them, and no blank at either end.
std::string AllBytesLabel(int shift) {
    std::string label = "\x80\xC4";
    for (int i = 0; label.size() < 254; ++i) {
        const auto byte = static_cast<char>(1 + (i + shift) % 255);
        if (byte != '\n' && byte != '\r') {
            label.push_back(byte);
        }
    }
    label.push_back('\x80');
    return label;
}

TEST_F(Settings, SaveThenLoadGivesTheSameLabelsAndRateBytes) {
    std::vector<Real48> rates = {Zero, R48({0x01, 0, 0, 0, 0, 0}),          // smallest
                                 R48({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}), // largest
                                 R48({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), // most negative
                                 R48({0x81, 0, 0, 0, 0, 0x80})};            // -1
    for (const CurrencyRow& row : FoundingCurrencies()) {
        rates.push_back(row.Rate);
    }
    std::mt19937 random(48);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int i = 0; i < 10; ++i) {
        Real48 r;
        r.bytes[0] = static_cast<std::uint8_t>(1 + byte(random) % 255);
        for (std::size_t b = 1; b < 6; ++b) {
            r.bytes[b] = static_cast<std::uint8_t>(byte(random));
        }
        rates.push_back(r);
    }

    for (const char decimal : {',', '.'}) {
        DecimalChar = decimal;
        for (std::size_t i = 0; i + 1 < rates.size(); ++i) {
            const std::string main = AllBytesLabel(static_cast<int>(i));
            const std::string dest = i % 2 ? "Francs FRANCAIS" : "ZIEL - W\xC4HRUNG \x80 ;=[x]";
            ConversionState.MainLabel = ShortString(main);
            ConversionState.DestLabel = ShortString(dest);
            ConversionState.MainRate = rates[i];
            ConversionState.DestRate = rates[i + 1];
            SaveSettings();

            LoadFresh();
            SCOPED_TRACE(std::string("DecimalChar ") + decimal + ", rate " + std::to_string(i));
            ASSERT_EQ(ConversionState.MainLabel.str(), main);
            ASSERT_EQ(ConversionState.DestLabel.str(), dest);
            ASSERT_EQ(ConversionState.MainRate, rates[i]);
            ASSERT_EQ(ConversionState.DestRate, rates[i + 1]);
            ASSERT_TRUE(TakeSettingsNotices().empty());
        }
    }
}

TEST_F(Settings, SaveWritesTheFourKeysInOrder) {
    SetConversionDefaults();
    SaveSettings();
    EXPECT_EQ(ReadFile(IniPath()), "[Param]\n"
                                   "LabelDevise=Deutsche Mark\n"
                                   "LabelDevDest=ZIEL - W\xC4HRUNG\n"
                                   "FFTaux=1,95583000000079\n"
                                   "DevDestTaux=0\n");

    ConversionState.DestLabel = "Francs FRANCAIS";
    ConversionState.DestRate = FoundingCurrencies()[0].Rate;
    SaveSettings();
    EXPECT_EQ(ReadFile(IniPath()), "[Param]\n"
                                   "LabelDevise=Deutsche Mark\n"
                                   "LabelDevDest=Francs FRANCAIS\n"
                                   "FFTaux=1,95583000000079\n"
                                   "DevDestTaux=6,55956999999762\n");

    // A label longer than a short string was already cut when it was stored.
    ConversionState.MainLabel = ShortString(std::string(300, 'x'));
    SaveSettings();
    LoadFresh();
    EXPECT_EQ(ConversionState.MainLabel.str(), std::string(255, 'x'));
}

TEST_F(Settings, SaveKeepsEverythingElseOfTheFile) {
    WriteIni("; Tavimo settings\r\n"
             "[Window]\r\n"
             "Left=10\r\n"
             "\r\n"
             "[PARAM]\r\n"
             "labeldevise = Old label \r\n"
             "Extra=keep me\r\n"
             "\r\n"
             "[Other]\r\n"
             "FFTaux=not mine\r\n");
    SetConversionDefaults();
    SaveSettings();
    EXPECT_EQ(ReadFile(IniPath()), "; Tavimo settings\r\n"
                                   "[Window]\r\n"
                                   "Left=10\r\n"
                                   "\r\n"
                                   "[PARAM]\r\n"
                                   "labeldevise = Deutsche Mark \r\n"
                                   "Extra=keep me\r\n"
                                   "LabelDevDest=ZIEL - W\xC4HRUNG\r\n"
                                   "FFTaux=1,95583000000079\r\n"
                                   "DevDestTaux=0\r\n"
                                   "\r\n"
                                   "[Other]\r\n"
                                   "FFTaux=not mine\r\n");
}

struct LoadCase {
    const char* what;
    std::optional<std::string> file;
    char decimal;
    std::string mainLabel;
    std::string destLabel;
    Real48 mainRate;
    Real48 destRate;
    std::vector<std::string> notices;
};

TEST_F(Settings, LoadGivesValuesOrDefaultsAndNeverStops) {
    const std::string dest = "ZIEL - W\xC4HRUNG";
    const std::string one1023 = "1," + std::string(1021, '0'); // 1023 characters
    const LoadCase cases[] = {
        {"no file", std::nullopt, ',', "Deutsche Mark", dest, DeutscheMark, Zero, {}},
        {"not INI",
         "\0\xFF garbage\n=== \n[[[\n"s,
         ',',
         "Deutsche Mark",
         dest,
         DeutscheMark,
         Zero,
         {}},
        {"only LabelDevise",
         "[Param]\nLabelDevise=Lira\n",
         ',',
         "Lira",
         dest,
         DeutscheMark,
         Zero,
         {}},
        {"all keys, other case, blanks",
         "[param]\nfftaux = 6,55956999999762 \nDEVDESTTAUX=0\n",
         ',',
         "Deutsche Mark",
         dest,
         FrancFrancais,
         Zero,
         {}},
        {"written under '.', read under '.'",
         "[Param]\nFFTaux=6.55956999999762\n",
         '.',
         "Deutsche Mark",
         dest,
         FrancFrancais,
         Zero,
         {}},
        {"empty values",
         "[Param]\nLabelDevise=\nLabelDevDest=\nFFTaux=\nDevDestTaux=\n",
         ',',
         "",
         "",
         DeutscheMark,
         Zero,
         {"Tavimo.ini, key FFTaux: '' is not a valid floating point value. The default rate "
          "1,95583 is used.",
          "Tavimo.ini, key DevDestTaux: '' is not a valid floating point value. The default "
          "rate 0 is used."}},
        {"written under '.', read under ','",
         "[Param]\nFFTaux=6.55956999999762\nDevDestTaux=6,55956999999762\n",
         ',',
         "Deutsche Mark",
         dest,
         DeutscheMark,
         FrancFrancais,
         {"Tavimo.ini, key FFTaux: '6.55956999999762' is not a valid floating point value. The "
          "default rate 1,95583 is used."}},
        {"written under ',', read under '.'",
         "[Param]\nFFTaux=6,55956999999762\n",
         '.',
         "Deutsche Mark",
         dest,
         DeutscheMark,
         Zero,
         {"Tavimo.ini, key FFTaux: '6,55956999999762' is not a valid floating point value. The "
          "default rate 1.95583 is used."}},
        {"too large for a Real48",
         "[Param]\nDevDestTaux=1E39\nFFTaux=1E-39\n",
         ',',
         "Deutsche Mark",
         dest,
         Zero,
         Zero,
         {"Tavimo.ini, key DevDestTaux: '1E39': Floating point overflow. The default rate 0 is "
          "used."}},
        {"main rate too large for a Real48",
         "[Param]\nFFTaux=1E39\n",
         ',',
         "Deutsche Mark",
         dest,
         DeutscheMark,
         Zero,
         {"Tavimo.ini, key FFTaux: '1E39': Floating point overflow. The default rate 1,95583 is "
          "used."}},
        {"overlong values cut at 1023 characters",
         "[Param]\nLabelDevise=" + std::string(1100, 'L') + "\nFFTaux=" + one1023 + "5x\n",
         ',',
         std::string(255, 'L'),
         dest,
         R48({0x81, 0, 0, 0, 0, 0}),
         Zero,
         {}},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(ConfigDir());
        if (c.file) {
            WriteIni(*c.file);
        }
        DecimalChar = c.decimal;
        LoadFresh();
        EXPECT_EQ(ConversionState.MainLabel.str(), c.mainLabel);
        EXPECT_EQ(ConversionState.DestLabel.str(), c.destLabel);
        EXPECT_EQ(ConversionState.MainRate, c.mainRate);
        EXPECT_EQ(ConversionState.DestRate, c.destRate);
        EXPECT_EQ(TakeSettingsNotices(), c.notices);
        EXPECT_TRUE(TakeSettingsNotices().empty()) << "notices are handed out once";
        if (c.file) {
            EXPECT_EQ(ReadFile(IniPath()), *c.file) << "loading leaves the file as it is";
        } else {
            EXPECT_FALSE(fs::exists(ConfigDir())) << "loading creates nothing";
        }
    }
}

// The file size limit makes the third write fail half way, as a full disk
// would: the first two keys are in the file, the last two are the old ones.
TEST_F(Settings, FailedSaveKeepsEarlierWritesAndStops) {
    const std::string old = "[Param]\nLabelDevise=Old main\nLabelDevDest=Old dest\n"
                            "FFTaux=2\nDevDestTaux=3\n";
    // Each of the first two writes stays within the limit (the file shrinks,
    // then grows by one byte); the third one would grow it by 14 bytes.
    const std::string afterTwo = "[Param]\nLabelDevise=M\nLabelDevDest=Old dest2\n"
                                 "FFTaux=2\nDevDestTaux=3\n";
    WriteIni(old);
    const int code = RunInChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{afterTwo.size(), afterTwo.size()};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ConversionState.MainLabel = "M";
        ConversionState.DestLabel = "Old dest2";
        ConversionState.MainRate = DeutscheMark;
        ConversionState.DestRate = Zero;
        try {
            SaveSettings();
        } catch (const EIniFileException& e) {
            return e.Message() == "Unable to write to Tavimo.ini" ? 0 : 2;
        }
        return 1;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ReadFile(IniPath()), afterTwo);
    EXPECT_EQ(std::distance(fs::directory_iterator(ConfigDir()), {}), 1);
}

TEST_F(Settings, SaveThatCannotWriteRaisesTheError) {
    // The configuration directory's path runs through a regular file.
    testing::WriteFile(Root() / "plainfile", "x");
    ::setenv("XDG_CONFIG_HOME", (Root() / "plainfile" / "config").c_str(), 1);
    SetConversionDefaults();
    try {
        SaveSettings();
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Unable to write to Tavimo.ini");
    }

    // A label that would break the file's lines is refused the same way and
    // the file stays as it is.
    ::setenv("XDG_CONFIG_HOME", ConfigDir().c_str(), 1);
    SaveSettings();
    const std::string saved = ReadFile(IniPath());
    ConversionState.DestLabel = "two\n[lines]";
    EXPECT_THROW(SaveSettings(), EIniFileException);
    EXPECT_EQ(ReadFile(IniPath()), saved)
        << "the first key is written with its same value, the second is refused";
}

// A program killed at any moment of its saves leaves one of the files its
// writes produce, never a mix of two.
TEST_F(Settings, KilledSaverLeavesAWholeFile) {
    TConversionState states[2];
    states[0].MainLabel = ShortString(AllBytesLabel(0));
    states[0].DestLabel = "Francs FRANCAIS";
    states[0].MainRate = DeutscheMark;
    states[0].DestRate = FrancFrancais;
    states[1].MainLabel = "Lire ITALIE";
    states[1].DestLabel = ShortString(std::string(255, 'd'));
    states[1].MainRate = FoundingCurrencies()[5].Rate;
    states[1].DestRate = Zero;
    auto values = [](const TConversionState& s) {
        return std::array<std::string, 4>{s.MainLabel.str(), s.DestLabel.str(),
                                          FormatGeneral(Real48ToExtended(s.MainRate)),
                                          FormatGeneral(Real48ToExtended(s.DestRate))};
    };
    const std::array<const char*, 4> keys = {"LabelDevise", "LabelDevDest", "FFTaux",
                                             "DevDestTaux"};

    const std::string initial = "; comment\n[Window]\nLeft=1\n";
    WriteIni(initial);
    ConversionState = states[0];
    SaveSettings();
    const std::string start = ReadFile(IniPath());
    // Every file the endless loop below can leave: one per single write.
    std::set<std::string> valid{start};
    std::string text = start;
    for (int round = 1; round <= 2; ++round) {
        const auto v = values(states[round % 2]);
        for (std::size_t k = 0; k < 4; ++k) {
            text = ini::SetValue(text, "Param", keys[k], v[k]);
            valid.insert(text);
        }
    }
    ASSERT_EQ(valid.size(), 8u);

    std::mt19937 random(20260101);
    std::uniform_int_distribution<int> delayUs(0, 6000);
    for (int run = 0; run < 25; ++run) {
        testing::WriteFile(IniPath(), start);
        const pid_t child = ::fork();
        if (child == 0) {
            for (int round = 1;; ++round) {
                ConversionState = states[round % 2];
                SaveSettings();
            }
        }
        ::usleep(static_cast<useconds_t>(delayUs(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        ASSERT_TRUE(valid.contains(ReadFile(IniPath()))) << "run " << run;
    }
    SaveSettings();
    EXPECT_EQ(std::distance(fs::directory_iterator(ConfigDir()), {}), 1)
        << "a killed saver's temporary file is replaced by the next save";
}

} // namespace
} // namespace tavimo
