#include "platform/text/short_string.h"
