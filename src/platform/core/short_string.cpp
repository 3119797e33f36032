#include "platform/core/short_string.h"
