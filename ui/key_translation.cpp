// Qt key events to the virtual-key codes the game acts on.
#include "key_translation.h"

#include "game/tables.h"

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

std::optional<QKeyCombination> keyCombination(int32_t modifiers, int32_t vk) {
  Qt::KeyboardModifiers qtModifiers;
  if (modifiers & mod::Shift) qtModifiers |= Qt::ShiftModifier;
  if (modifiers & mod::Ctrl) qtModifiers |= Qt::ControlModifier;
  if (modifiers & mod::Alt) qtModifiers |= Qt::AltModifier;
  int key = 0;
  // Letters and digits share their codes with Qt's keys; function keys run in order in both.
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) {
    key = vk;
  } else if (vk >= vk::F1 && vk < vk::F1 + 24) {
    key = Qt::Key_F1 + (vk - vk::F1);
  } else if (vk >= vk::Numpad1 && vk <= vk::Numpad9) {
    key = Qt::Key_1 + (vk - vk::Numpad1);
    qtModifiers |= Qt::KeypadModifier;
  } else {
    switch (vk) {
      case vk::Backspace: key = Qt::Key_Backspace; break;
      case vk::Tab: key = Qt::Key_Tab; break;
      case vk::End: key = Qt::Key_End; break;
      case vk::Home: key = Qt::Key_Home; break;
      case vk::Insert: key = Qt::Key_Insert; break;
      case vk::Delete: key = Qt::Key_Delete; break;
      default: return std::nullopt;
    }
  }
  return QKeyCombination(qtModifiers, static_cast<Qt::Key>(key));
}

}  // namespace retrax
