#include "platform/core/message_box.h"

#include <stdexcept>

namespace tavimo {
namespace {

MessageBoxes* g_boxes = nullptr;

} // namespace

MessageBoxes& Dialogs() {
    if (g_boxes == nullptr) {
        throw std::logic_error("no message-box implementation installed");
    }
    return *g_boxes;
}

MessageBoxes* SetDialogs(MessageBoxes* boxes) {
    MessageBoxes* previous = g_boxes;
    g_boxes = boxes;
    return previous;
}

std::string UnhandledErrorText(std::string_view message) {
    std::string text(message);
    if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.')) {
        text.push_back('.');
    }
    return text;
}

} // namespace tavimo
