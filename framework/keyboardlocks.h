// The state of the Caps, Num and Scroll Lock keys, read from the X server's keyboard extension
// where there is one.
#pragma once

#include <optional>

namespace fw {

enum class KeyboardLock { Caps, Num, Scroll };

// On or off; nothing where the state cannot be known (no X server, no keyboard extension).
std::optional<bool> keyboardLockState(KeyboardLock lock);

}  // namespace fw
