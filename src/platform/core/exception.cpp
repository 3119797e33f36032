#include "platform/core/exception.h"
