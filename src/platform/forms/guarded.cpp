// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/forms/guarded.h"

#include "platform/os/message_box.h"
#include "platform/text/exception.h"

#include <cstdio>
#include <exception>
#include <string>

namespace tavimo {
namespace {

void ShowUnhandled(const std::string& message) noexcept {
    try {
        Dialogs().ShowError(UnhandledErrorText(message));
    } catch (const std::exception& e) {
        // No box can be shown: say it where a developer will see it.
        std::fprintf(stderr, "tavimo: %s (%s)\n", message.c_str(), e.what());
    } catch (...) {
        std::fprintf(stderr, "tavimo: %s\n", message.c_str());
    }
}

} // namespace

bool RunHandler(const std::function<void()>& handler) noexcept {
    try {
        handler();
        return true;
    } catch (const Exception& e) {
        ShowUnhandled(e.Message());
    } catch (const std::exception& e) {
        ShowUnhandled(e.what());
    } catch (...) {
        ShowUnhandled("Unknown error");
    }
    return false;
}

} // namespace tavimo
