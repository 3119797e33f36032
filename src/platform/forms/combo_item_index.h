// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where a combo box keeps the position of its picked item as the handlers see
// it (ItemIndex): a dynamic property of the combo box, set when the user
// picks an item (its position) or edits the text (-1), never when the program
// sets the text.

namespace tavimo {

inline constexpr const char* kItemIndexProperty = "tavimoItemIndex";

} // namespace tavimo
