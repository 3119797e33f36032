// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Late-bound automation: objects created by programmatic identifier and called
// by method name with positional arguments, each by value or by reference.
// Classes are registered in this process under their identifier; the name
// server "TPalixond" is registered here from the start.

#include "platform/text/exception.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace tavimo {

// An automation error: unknown method, wrong arguments, a call on an empty
// reference, a value that does not convert, or a failure inside the object.
class EOleError : public Exception {
public:
    using Exception::Exception;
};

// An error from the system's automation support itself, such as a
// programmatic identifier that names no class or a class that cannot start.
class EOleSysError : public EOleError {
public:
    using EOleError::EOleError;
};

// The values that travel in calls: nothing, a 32-bit integer, or a text
// (Windows-1252 bytes).
using OleValue = std::variant<std::monostate, std::int32_t, std::string>;

// One positional argument: a value, or a reference to the caller's value,
// which the method may change.
class OleArg {
public:
    static OleArg ByVal(OleValue value) {
        OleArg arg;
        arg.value_ = std::move(value);
        return arg;
    }
    static OleArg ByRef(OleValue& value) {
        OleArg arg;
        arg.ref_ = &value;
        return arg;
    }
    // The argument's value; a method may change it (a by-value argument is
    // the call's own copy, so a change to it stays in the call).
    OleValue& Value() const { return ref_ != nullptr ? *ref_ : value_; }
    bool IsByRef() const { return ref_ != nullptr; }

private:
    OleArg() = default;
    mutable OleValue value_;
    OleValue* ref_ = nullptr;
};

// What an automation class implements: one entry for every call by name.
// An unknown name raises EOleError.
class DispatchObject {
public:
    virtual ~DispatchObject() = default;
    virtual OleValue Invoke(std::string_view method, std::span<const OleArg> args) = 0;
};

// A late-bound reference, empty until an object is assigned. Copies share the
// object; the object is released with the last reference.
class OleVariant {
public:
    OleVariant() = default;
    explicit OleVariant(std::shared_ptr<DispatchObject> object) : object_(std::move(object)) {}

    bool Empty() const { return object_ == nullptr; }
    void Clear() { object_.reset(); }

    // Calls `method` with the arguments in order. Raises EOleError on an empty
    // reference and whatever the object raises.
    OleValue Call(std::string_view method, std::initializer_list<OleArg> args = {}) const;

private:
    std::shared_ptr<DispatchObject> object_;
};

using DispatchFactory = std::function<std::shared_ptr<DispatchObject>()>;

// Registers (or replaces) the class of a programmatic identifier in this process.
void RegisterProgId(std::string progId, DispatchFactory factory);
void UnregisterProgId(std::string_view progId);

// Creates an object of the class registered under `progId`. Raises
// EOleSysError when no class is registered under it or the class cannot start.
OleVariant CreateOleObject(std::string_view progId);

// Conversions of a call's result; EOleError when the value does not convert.
std::int32_t OleToInt(const OleValue& value);
std::string OleToStr(const OleValue& value);

} // namespace tavimo
