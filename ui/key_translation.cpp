// Qt key events to the virtual-key codes the game acts on.
#include "key_translation.h"

#include "game/types.h"

namespace retrax {

int32_t translateKey(int key, Qt::KeyboardModifiers modifiers, uint32_t nativeKeysym) {
  if (modifiers.testFlag(Qt::AltModifier)) return vk::None;
  if (nativeKeysym >= keysym::KP_1 && nativeKeysym <= keysym::KP_9) {
    return vk::Numpad1 + static_cast<int32_t>(nativeKeysym - keysym::KP_1);
  }
  switch (nativeKeysym) {
    case keysym::KP_Home: return vk::Home;
    case keysym::KP_End: return vk::End;
    case keysym::KP_Insert: return vk::Insert;
    case keysym::KP_Delete: return vk::Delete;
    default: break;
  }
  // No keysym (synthesised events, other platforms): the keypad modifier tells the keypad's digits apart.
  const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
  if (nativeKeysym == 0 && keypad && key >= Qt::Key_1 && key <= Qt::Key_9) {
    return vk::Numpad1 + (key - Qt::Key_1);
  }
  // A keypad key whose keysym is another one (KP_0, a keypad arrow) is not a digit key, whatever Qt says.
  if (nativeKeysym >= keysym::KP_0 && nativeKeysym <= keysym::KP_9) return vk::None;
  switch (key) {
    // Shift+Tab is still the Tab key to the game; Qt reports it as Backtab.
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return vk::Tab;
    case Qt::Key_F1: return vk::F1;
    case Qt::Key_End: return vk::End;
    case Qt::Key_Home: return vk::Home;
    case Qt::Key_Insert: return vk::Insert;
    case Qt::Key_Delete: return vk::Delete;
    default: return vk::None;
  }
}

}  // namespace retrax
