// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/u_error/error_channel.h"

namespace tavimo {

ErrorChannelPort* ErrorChannel = nullptr;

} // namespace tavimo
