#include "framework/u_error/error_channel.h"

namespace tavimo {

ErrorChannelPort* ErrorChannel = nullptr;

} // namespace tavimo
