// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/automation/automation.h"

#include "platform/automation/name_server.h"

#include <charconv>
#include <map>
#include <vector>

namespace tavimo {
namespace {

std::map<std::string, DispatchFactory, std::less<>>& Registry() {
    // Built on first use, with the classes that come with the platform.
    static std::map<std::string, DispatchFactory, std::less<>> registry{
        {std::string(PalixondProgId), [] { return MakePalixond(); }},
    };
    return registry;
}

} // namespace

OleValue OleVariant::Call(std::string_view method, std::initializer_list<OleArg> args) const {
    if (object_ == nullptr) {
        throw EOleError("Variant does not reference an automation object");
    }
    return object_->Invoke(method, std::span<const OleArg>(args.begin(), args.size()));
}

void RegisterProgId(std::string progId, DispatchFactory factory) {
    Registry()[std::move(progId)] = std::move(factory);
}

void UnregisterProgId(std::string_view progId) {
    auto& registry = Registry();
    if (auto it = registry.find(progId); it != registry.end()) {
        registry.erase(it);
    }
}

OleVariant CreateOleObject(std::string_view progId) {
    auto& registry = Registry();
    const auto it = registry.find(progId);
    if (it == registry.end()) {
        throw EOleSysError("Invalid class string");
    }
    std::shared_ptr<DispatchObject> object;
    try {
        object = it->second();
    } catch (const EOleSysError&) {
        throw;
    } catch (const std::exception& error) {
        throw EOleSysError(std::string("Server execution failed: ") + error.what());
    }
    if (object == nullptr) {
        throw EOleSysError("Server execution failed");
    }
    return OleVariant(std::move(object));
}

std::int32_t OleToInt(const OleValue& value) {
    if (const auto* number = std::get_if<std::int32_t>(&value)) {
        return *number;
    }
    if (const auto* text = std::get_if<std::string>(&value)) {
        std::int32_t number = 0;
        const char* end = text->data() + text->size();
        const auto [ptr, ec] = std::from_chars(text->data(), end, number);
        if (ec == std::errc() && ptr == end && !text->empty()) {
            return number;
        }
    }
    throw EOleError("Could not convert variant to an integer");
}

std::string OleToStr(const OleValue& value) {
    if (const auto* text = std::get_if<std::string>(&value)) {
        return *text;
    }
    if (const auto* number = std::get_if<std::int32_t>(&value)) {
        return std::to_string(*number);
    }
    return std::string();
}

} // namespace tavimo
