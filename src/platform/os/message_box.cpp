// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/os/message_box.h"

#include "platform/os/application.h"
#include "platform/text/win1252.h"

#include <cstdio>

namespace tavimo {
namespace {

class ConsoleDialogs final : public MessageBoxes {
public:
    void ShowMessage(std::string_view text) override { Print(App().Title.view(), text); }
    ConfirmAnswer ConfirmYesNoCancel(std::string_view text) override {
        Print("Confirm", text);
        return ConfirmAnswer::Cancel;
    }
    void ShowError(std::string_view text) override { Print(App().Title.view(), text); }

private:
    static void Print(std::string_view caption, std::string_view text) {
        const std::string line =
            Win1252ToUtf8(caption) + (caption.empty() ? "" : ": ") + Win1252ToUtf8(text) + "\n";
        std::fputs(line.c_str(), stderr);
    }
};

ConsoleDialogs g_console;
MessageBoxes* g_boxes = nullptr;

} // namespace

MessageBoxes& Dialogs() {
    return g_boxes != nullptr ? *g_boxes : static_cast<MessageBoxes&>(g_console);
}

MessageBoxes* SetDialogs(MessageBoxes* boxes) {
    MessageBoxes* previous = g_boxes;
    g_boxes = boxes;
    return previous;
}

std::string UnhandledErrorText(std::string_view message) {
    std::string text(message);
    if (!text.empty() &&
        static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.')) {
        text.push_back('.');
    }
    return text;
}

} // namespace tavimo
