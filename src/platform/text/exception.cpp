#include "platform/text/exception.h"
