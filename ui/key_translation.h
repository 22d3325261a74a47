// Qt key events to the virtual-key codes the game acts on.
#pragma once

#include <Qt>
#include <cstdint>

namespace retrax {

// Keypad digits by key plus Qt::KeypadModifier; with Num Lock off the keypad's Home, End, Insert and
// Delete act as those keys. Everything else gives vk::None.
int32_t translateKey(int key, Qt::KeyboardModifiers modifiers);

}  // namespace retrax
