// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TComponent: the little of the class library's component that the message
// manager uses, a Name and an Owner. An owner releases the components it owns
// when it is released itself; a component without owner lives until its
// holder releases it.

#include "platform/text/short_string.h"

#include <algorithm>
#include <vector>

namespace tavimo {

class TComponent {
public:
    explicit TComponent(TComponent* owner = nullptr) : Owner_(owner) {
        if (Owner_ != nullptr) {
            Owner_->owned_.push_back(this);
        }
    }
    virtual ~TComponent() {
        // Owned components leave the list themselves as they go.
        while (!owned_.empty()) {
            delete owned_.back();
        }
        if (Owner_ != nullptr) {
            auto& list = Owner_->owned_;
            list.erase(std::remove(list.begin(), list.end(), this), list.end());
        }
    }
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const noexcept { return Owner_; }

    ShortString Name;

private:
    TComponent* Owner_;
    std::vector<TComponent*> owned_;
};

} // namespace tavimo
