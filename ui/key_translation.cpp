// Qt key events to the virtual-key codes the game acts on.
#include "key_translation.h"

#include "game/types.h"

namespace retrax {

int32_t translateKey(int key, Qt::KeyboardModifiers modifiers) {
  const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
  if (keypad && key >= Qt::Key_1 && key <= Qt::Key_9) return vk::Numpad1 + (key - Qt::Key_1);
  // The keypad's navigation keys (Num Lock off) arrive with the keypad modifier and act like the others.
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
