// The layout fonts, re-made at every layout computation.
#include "draw/resources.h"

#include <memory>

namespace retrax {

// Each old font is released before its replacement is made. With a client height of 704, the fonts
// get heights 20, 16, 16 and 22. A client height under 32 gives the name font height 0, which asks
// for the front end's default size.
void GdiResources::recreateLayoutFonts(int clientHeight) {
  const int unit = clientHeight / 32;
  countBoxFont.reset();
  countBoxFont = std::make_unique<Font>("Arial Bold", clientHeight / 34);
  instructionFont.reset();
  instructionFont = std::make_unique<Font>("Century Gothic", clientHeight / 44);
  scoresFont.reset();
  scoresFont = std::make_unique<Font>("Microsoft Sans Serif", clientHeight / 44);
  playerNameFont.reset();
  playerNameFont = std::make_unique<Font>("Arial Bold", unit);
}

}  // namespace retrax
