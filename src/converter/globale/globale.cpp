#include "converter/globale/globale.h"

#include "converter/state/conversion_state.h"
#include "numtext/errors.h"
#include "numtext/number_text.h"
#include "numtext/real48.h"
#include "platform/profile/private_profile.h"

#include <cstddef>
#include <string_view>
#include <utility>

namespace tavimo {
namespace {

// The caller's buffer of the private-profile read: a value longer than 1023
// characters is cut there.
constexpr std::size_t ProfileBufferSize = 1024;

constexpr const char* KeyMainLabel = "LabelDevise";
constexpr const char* KeyDestLabel = "LabelDevDest";
constexpr const char* KeyMainRate = "FFTaux";
constexpr const char* KeyDestRate = "DevDestTaux";

constexpr Extended DefaultMainRate = 1.95583L;
constexpr Extended DefaultDestRate = 0.0L;

std::vector<std::string>& Notices() {
    static std::vector<std::string> notices;
    return notices;
}

std::string ReadKey(const char* key, std::string_view defaultText) {
    return GetPrivateProfileString(SettingsSection, key, defaultText, SettingsFileName,
                                   ProfileBufferSize);
}

void WriteKey(const char* key, std::string_view value) {
    WritePrivateProfileString(SettingsSection, key, value, SettingsFileName);
}

// A rate read from the file. A text that cannot become a Real48 must not end
// the program's start-up: the rate then takes the value a missing key gives,
// and the user is told once the window is up. The file stays as it is.
Real48 ReadRate(const char* key, Extended defaultValue) {
    const std::string defaultText = FormatGeneral(defaultValue);
    const std::string text = ReadKey(key, defaultText);
    try {
        return ExtendedToReal48(ParseReal(text));
    } catch (const ConversionError& e) {
        Notices().push_back(std::string(SettingsFileName) + ", key " + key + ": " + e.Message() +
                            ". The default rate " + defaultText + " is used.");
    } catch (const FloatError& e) {
        Notices().push_back(std::string(SettingsFileName) + ", key " + key + ": '" + text + "': " +
                            e.Message() + ". The default rate " + defaultText + " is used.");
    }
    return ExtendedToReal48(ParseReal(defaultText));
}

} // namespace

void LoadSettings() {
    Notices().clear();
    TConversionState& state = ConversionState;
    state.MainLabel = ShortString(ReadKey(KeyMainLabel, "Deutsche Mark"));
    state.DestLabel = ShortString(ReadKey(KeyDestLabel, "ZIEL - W\xC4HRUNG"));
    state.MainRate = ReadRate(KeyMainRate, DefaultMainRate);
    state.DestRate = ReadRate(KeyDestRate, DefaultDestRate);
}

void SaveSettings() {
    const TConversionState& state = ConversionState;
    WriteKey(KeyMainLabel, state.MainLabel.view());
    WriteKey(KeyDestLabel, state.DestLabel.view());
    WriteKey(KeyMainRate, FormatGeneral(Real48ToExtended(state.MainRate)));
    WriteKey(KeyDestRate, FormatGeneral(Real48ToExtended(state.DestRate)));
}

void InitGlobale() {
    SetConversionDefaults();
    LoadSettings();
}

std::vector<std::string> TakeSettingsNotices() {
    return std::exchange(Notices(), {});
}

} // namespace tavimo
