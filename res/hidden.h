// Which resources tests have made look absent (res::setHiddenForTesting).
#pragma once

#include "res/resources.h"

namespace res::detail {
bool isHidden(Kind kind, int id);
}
