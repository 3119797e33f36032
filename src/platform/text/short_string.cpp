// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/text/short_string.h"
