// Qt key events to the virtual-key codes the game acts on, and the accelerator table's keys to Qt's.
#pragma once

#include <Qt>
#include <cstdint>
#include <optional>

namespace retrax {

// X keysyms of the numeric keypad, as Qt reports them in nativeVirtualKey() on X11 and on Wayland.
namespace keysym {
inline constexpr uint32_t KP_Home = 0xff95;
inline constexpr uint32_t KP_End = 0xff9c;
inline constexpr uint32_t KP_Insert = 0xff9e;
inline constexpr uint32_t KP_Delete = 0xff9f;
inline constexpr uint32_t KP_0 = 0xffb0;
inline constexpr uint32_t KP_1 = 0xffb1;
inline constexpr uint32_t KP_9 = 0xffb9;
}  // namespace keysym

// Keypad digits by their keysym where the platform gives one (Qt on Wayland sets no keypad modifier), else
// by key plus Qt::KeypadModifier. With Num Lock off the keypad's Home, End, Insert and Delete act as those
// keys. A key pressed with Alt held is the system's (menus, Alt+F4), never the game's. Everything else
// gives vk::None.
int32_t translateKey(int key, Qt::KeyboardModifiers modifiers, uint32_t nativeKeysym = 0);

// The Qt key combination of a virtual-key code with mod:: flags, as the accelerator tables give them: letters,
// digits, F1 to F24, the keypad digits and the keys of vk::. Nothing for a key Qt has no name for here.
std::optional<QKeyCombination> keyCombination(int32_t modifiers, int32_t vk);

}  // namespace retrax
