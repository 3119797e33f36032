// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A MessageBoxes for tests: records every box it is asked to show and answers
// confirmations from a queue. A confirmation without a queued answer throws,
// so a test that did not expect a prompt fails at once instead of hanging.

#include "platform/os/message_box.h"

#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

namespace tavimo {

class ScriptedDialogs : public MessageBoxes {
public:
    struct Shown {
        enum class Kind { Message, Confirm, Error } kind;
        std::string text;
        friend bool operator==(const Shown&, const Shown&) = default;
    };

    ScriptedDialogs() : previous_(SetDialogs(this)) {}
    ~ScriptedDialogs() override { SetDialogs(previous_); }
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    void AnswerNextConfirm(ConfirmAnswer answer) { answers_.push_back(answer); }

    void ShowMessage(std::string_view text) override {
        shown.push_back({Shown::Kind::Message, std::string(text)});
    }
    ConfirmAnswer ConfirmYesNoCancel(std::string_view text) override {
        shown.push_back({Shown::Kind::Confirm, std::string(text)});
        if (answers_.empty()) {
            throw std::logic_error("unexpected confirmation: " + std::string(text));
        }
        ConfirmAnswer answer = answers_.front();
        answers_.pop_front();
        return answer;
    }
    void ShowError(std::string_view text) override {
        shown.push_back({Shown::Kind::Error, std::string(text)});
    }

    // Texts of the plain boxes shown so far, in order.
    std::vector<std::string> Messages() const {
        std::vector<std::string> texts;
        for (const Shown& s : shown) {
            if (s.kind == Shown::Kind::Message) {
                texts.push_back(s.text);
            }
        }
        return texts;
    }

    std::vector<Shown> shown;

private:
    MessageBoxes* previous_;
    std::deque<ConfirmAnswer> answers_;
};

} // namespace tavimo
