// The view's pens, brushes and fonts, made once (pens, brushes) or per layout (fonts) and shared by painters.
#pragma once

#include <memory>

#include "draw/colour.h"
#include "draw/font.h"

namespace retrax {

struct GdiResources {
  // Pens, solid and 1 pixel wide.
  Colour blackPen{0, 0, 0};
  Colour redPen{255, 0, 0};
  Colour bluePen{0, 0, 255};
  // Solid brushes.
  Colour whiteBrush{255, 255, 255};
  Colour blackBrush{0, 0, 0};
  Colour keypadBrush{0, 201, 255};
  Colour greenBrush{0, 255, 0};
  Colour yellowBrush{255, 255, 0};
  Colour palePinkBrush{255, 222, 255};
  Colour beigeBrush{248, 232, 212};
  // Made at each layout computation (heights from the client height), except homeTextFont, which the
  // Home page painter fits at each of its paints.
  std::unique_ptr<Font> countBoxFont;
  std::unique_ptr<Font> instructionFont;
  std::unique_ptr<Font> scoresFont;
  std::unique_ptr<Font> playerNameFont;
  std::unique_ptr<Font> homeTextFont;

  // Releases and re-creates the four layout fonts for a client height, in the order the layout names them.
  void recreateLayoutFonts(int clientHeight);
};

}  // namespace retrax
